#include "widgets/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "utils/clock.h"
#include "utils/theme.h"
#include "widgets/dialog_answer.h"

namespace {

// The calendar's year box shows a typed year only once editing ends, and keeps the selected day
// where it was. Enter there moves the selected day into the typed year first, so that the Enter,
// going on to the dialog, confirms the day the user sees.
class YearBoxEnter : public QObject {
public:
    YearBoxEnter(QSpinBox *box, QCalendarWidget *calendar) : QObject(box), calendar_(calendar) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto *box = static_cast<QSpinBox *>(watched);
                box->interpretText();
                const QDate selected = calendar_->selectedDate();
                calendar_->setSelectedDate(selected.addYears(box->value() - selected.year()));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QCalendarWidget *calendar_;
};

}  // namespace

QCalendarWidget *makeCalendar(QDate first, QDate last, QDate selected, const QString &name, QWidget *parent) {
    auto *widget = new QCalendarWidget(parent);
    widget->setObjectName(name);
    widget->setDateRange(first, last);
    widget->setSelectedDate(selected);
    widget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    widget->setMinimumSize(300, 240);  // room for the month and year in the navigation bar
    QTextCharFormat today;
    today.setForeground(theme::primary);
    today.setFontWeight(QFont::Bold);
    widget->setDateTextFormat(clock_now::now().date(), today);
    if (auto *yearBox = widget->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit")))
        new YearBoxEnter(yearBox, widget);
    // The day grid takes Enter (and a double click) for itself: it confirms the dialog.
    if (auto *dialog = qobject_cast<QDialog *>(parent))
        QObject::connect(widget, &QCalendarWidget::activated, dialog, &QDialog::accept);
    return widget;
}

DatePickerDialog::DatePickerDialog(QDate first, QDate last, QDate initial, QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择日期"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    calendar_ = makeCalendar(first, last, initial.isValid() ? initial : last, QStringLiteral("pickerCalendar"), this);
    layout->addWidget(calendar_);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("pickerCancel"));
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("pickerOk"));
    ok->setDefault(true);  // Enter anywhere in the dialog
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QDate DatePickerDialog::date() const { return calendar_->selectedDate(); }

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, QDate first, QDate last, QDate initial) {
    return dialogAnswer(new DatePickerDialog(first, last, initial, parent), &DatePickerDialog::date);
}
