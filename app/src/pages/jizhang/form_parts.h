#pragma once

#include <QDate>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

// The pieces the bookkeeping forms (accounts, transfers, assets) are made of, so that they look
// and behave alike.

// A form row: the field's name at the start, level with the field's first line, then the field.
QWidget *formRow(const QString &label, QWidget *field, int labelWidth);

// The raised button of a form or a list: white text on the app's blue.
QPushButton *raisedButton(const QString &text, const QString &objectName);

// A read-only date text with a calendar button at its end. The picker ranges from 1990-01-01 to
// today and opens on the day `shownFirst` gives; a picked day is written into the field and
// announced, a cancelled picker changes nothing.
class DateField : public QWidget {
    Q_OBJECT
public:
    DateField(const QString &buttonName, std::function<QDate()> shownFirst, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *edit() const { return edit_; }
    // Writes the day `text` unless the field holds it already, so a redraw keeps the selection.
    void setDate(const QString &text);

    static inline const QDate earliest{1990, 1, 1};

Q_SIGNALS:
    void picked(const QString &text);

private:
    void pick();

    QLineEdit *edit_;
    std::function<QDate()> shownFirst_;
};

// A remark of at most `maxLength` characters that grows from one line to `maxLines` with its text,
// then scrolls.
class RemarkField : public QPlainTextEdit {
    Q_OBJECT
public:
    RemarkField(int maxLines, int maxLength, QWidget *parent = nullptr);

    // Writes `text` unless the field holds it already, so typing keeps its cursor.
    void setText(const QString &text);

Q_SIGNALS:
    // The user changed the text; not sent for setText.
    void edited(const QString &text);

private:
    void onChanged();
    void fitLines();

    int maxLines_;
    int maxLength_;
    bool writing_ = false;
};
