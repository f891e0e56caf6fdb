#pragma once

#include <QDate>
#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class QCalendarWidget;

// A calendar limited to `first`..`last`, showing `selected`, with the app's today marked: the
// calendar of both date dialogs. Enter in it, or a double click on a day, confirms the dialog.
QCalendarWidget *makeCalendar(QDate first, QDate last, QDate selected, const QString &name, QWidget *parent);

// A modal dialog to pick one day between `first` and `last`, today marked; "取消" gives nothing.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate first, QDate last, QDate initial, QWidget *parent = nullptr);

    [[nodiscard]] QDate date() const;

    // Opens the dialog over `parent` and waits for the user's choice. An invalid `initial` shows
    // the latest day.
    static QCoro::Task<std::optional<QDate>> pick(QWidget *parent, QDate first, QDate last, QDate initial);

private:
    QCalendarWidget *calendar_;
};
