#include "widgets/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "utils/clock.h"
#include "utils/theme.h"
#include "widgets/dialog_answer.h"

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
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("pickerOk"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QDate DatePickerDialog::date() const { return calendar_->selectedDate(); }

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget *parent, QDate first, QDate last, QDate initial) {
    return dialogAnswer(new DatePickerDialog(first, last, initial, parent), &DatePickerDialog::date);
}
