#pragma once

#include <QDate>
#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class QCalendarWidget;

struct DateRange {
    QDate begin;
    QDate end;
};

// A modal dialog to pick a range of days between `first` and `last`, today marked; "取消" gives
// nothing. The end is never before the begin.
class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    DateRangeDialog(QDate first, QDate last, DateRange initial, QWidget *parent = nullptr);

    [[nodiscard]] DateRange range() const;

    // Opens the dialog over `parent` and waits for the user's choice.
    static QCoro::Task<std::optional<DateRange>> pick(QWidget *parent, QDate first, QDate last, DateRange initial);

private:
    QCalendarWidget *begin_;
    QCalendarWidget *end_;
};
