/*
 * Shows two calendars side by side and gives back their selected days as a range. Choosing a begin
 * raises the end calendar's minimum, and Qt moves an earlier end selection up to it: with 1 to 5
 * May chosen, a begin of 8 May makes the end 8 May too. pick() hands a new dialog to dialogAnswer,
 * which opens it, reads range() once it is accepted and deletes it afterwards.
 */
#include "widgets/date_range_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "widgets/date_picker_dialog.h"
#include "widgets/dialog_answer.h"

namespace {

QString dialogTitle() { return QStringLiteral("选择日期范围"); }

}  // namespace

DateRangeDialog::DateRangeDialog(QDate first, QDate last, DateRange initial, QWidget *parent) : QDialog(parent) {
    setWindowTitle(dialogTitle());
    setModal(true);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("开始日期"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("结束日期"), this), 0, 1);
    begin_ = makeCalendar(first, last, initial.begin, QStringLiteral("rangeBegin"), this);
    // The handler below runs only on later changes, so the starting limit is set here; max keeps
    // it from falling before `first` when the initial begin is earlier or invalid.
    end_ = makeCalendar(std::max(first, initial.begin), last, initial.end, QStringLiteral("rangeEnd"), this);
    grid->addWidget(begin_, 1, 0);
    grid->addWidget(end_, 1, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("rangeCancel"));
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("rangeOk"));
    ok->setDefault(true);  // Enter anywhere in the dialog
    grid->addWidget(buttons, 2, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The end can never come before the begin.
    connect(begin_, &QCalendarWidget::selectionChanged, this,
            [this] { end_->setMinimumDate(begin_->selectedDate()); });
}

DateRange DateRangeDialog::range() const { return {begin_->selectedDate(), end_->selectedDate()}; }

QCoro::Task<std::optional<DateRange>> DateRangeDialog::pick(QWidget *parent, QDate first, QDate last,
                                                            DateRange initial) {
    return dialogAnswer(new DateRangeDialog(first, last, initial, parent), &DateRangeDialog::range);
}
