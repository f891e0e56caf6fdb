#pragma once

#include <QDate>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The pieces the bookkeeping forms (accounts, transfers, assets) are made of, so that they look
// and behave alike.

// A form row: the field's name at the start, level with the field's first line, then the field.
QWidget *formRow(const QString &label, QWidget *field, int labelWidth);

// The raised button of a form or a list: white text on the app's blue.
QPushButton *raisedButton(const QString &text, const QString &objectName);

// A date text with a calendar button at its end. The picker ranges from 1990-01-01 to today and
// opens on the day `shownFirst` gives; a picked day is written into the field and announced, a
// cancelled picker changes nothing. The day can also be typed as "yyyy-MM-dd": a day in the
// picker's range is announced as it is typed; a text that is none, once typing ends, is announced
// as it stands (so that what is sent is what shows) with a message under the field, which goes
// as soon as the text reads as a day again.
class DateField : public QWidget {
    Q_OBJECT
public:
    DateField(const QString &buttonName, std::function<QDate()> shownFirst, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *edit() const { return edit_; }
    [[nodiscard]] QLabel *error() const { return error_; }
    // Writes `text` when it is not the text last written or announced: a redraw with the same
    // day keeps what the user is typing, and a new day from the form replaces it.
    void setDate(const QString &text);
    // The message for `text` as a typed day: "" when it is a day from 1990-01-01 to today.
    static QString dateError(const QString &text);

    static inline const QDate earliest{1990, 1, 1};

Q_SIGNALS:
    void picked(const QString &text);

private:
    void pick();
    void announce(const QString &text);
    void onTyped(const QString &text);
    void onTypingEnded();

    QLineEdit *edit_;
    QLabel *error_;
    std::function<QDate()> shownFirst_;
    QString last_;  // the text last written or announced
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
