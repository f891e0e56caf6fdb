/*
 * Builds the parts shared by the forms: labelled rows, a button, a date field and a remark field
 * that grows. A date reaches the owner by typing or through the calendar dialog, and both paths
 * store the text in last_ before emitting picked, so an owner that writes the same value back
 * disturbs nothing. The remark field uses a flag instead: text written by its owner is cut and
 * fitted like typed text, but not reported as edited.
 */
#include "pages/jizhang/form_parts.h"

#include "components/form_field.h"
#include "confi.h"
#include "utils/clock.h"
#include "utils/icons.h"
#include "utils/theme.h"
#include "widgets/date_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace {

constexpr int fieldHeight = 35;     // a one-line field's, as the shared form field has it
// Caps the label in formRow: a field that hints at 120 gets a label at least 50 high, not 120.
constexpr int tallestOneLine = 50;  // the tallest one-line field of these forms

// The field is held by a QPointer because it may be destroyed while the dialog is open, so it is
// tested again after the wait.
QCoro::Task<> pickInto(QPointer<DateField> field, QDate shownFirst) {
    const std::optional<QDate> day =
        co_await DatePickerDialog::pick(field, DateField::earliest, clock_now::now().date(), shownFirst);
    if (field && day) {
        const QString text = day->toString(confi::inputFormat);
        field->setDate(text);
        Q_EMIT field->picked(text);
    }
}

}  // namespace

QWidget *formRow(const QString &label, QWidget *field, int labelWidth) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *text = new QLabel(label, row);
    text->setFixedWidth(labelWidth);
    // As high as a one-line field, so the two are level; a field that grows keeps its name by its
    // first line.
    text->setMinimumHeight(std::min(tallestOneLine, std::max(field->minimumHeight(), field->sizeHint().height())));
    layout->addWidget(text, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(field, 1);
    return row;
}

QPushButton *raisedButton(const QString &text, const QString &objectName) {
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                                         " padding: 8px 24px; }")
                              .arg(theme::primary.name()));
    return button;
}

DateField::DateField(const QString &buttonName, std::function<QDate()> shownFirst, QWidget *parent)
    : QWidget(parent), edit_(new QLineEdit(this)), error_(fieldErrorLabel(buttonName + QStringLiteral("Error"), this)),
      shownFirst_(std::move(shownFirst)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    edit_->setFixedHeight(fieldHeight);
    edit_->setPlaceholderText(confi::inputFormat);
    row->addWidget(edit_, 1);
    auto *calendar = new QToolButton(this);
    calendar->setObjectName(buttonName);
    calendar->setIcon(icon(IconKind::Calendar, 22, theme::primary));
    calendar->setAutoRaise(true);
    calendar->setCursor(Qt::PointingHandCursor);
    connect(calendar, &QToolButton::clicked, this, &DateField::pick);
    row->addWidget(calendar);
    column->addLayout(row);
    column->addWidget(error_);
    // textEdited fires for typing but not for setText, so setDate does not come back through
    // onTyped.
    connect(edit_, &QLineEdit::textEdited, this, &DateField::onTyped);
    connect(edit_, &QLineEdit::editingFinished, this, &DateField::onTypingEnded);
}

void DateField::setDate(const QString &text) {
    if (text == last_)
        return;
    last_ = text;
    edit_->setText(text);
    showFieldError(error_, {});
}

QString DateField::dateError(const QString &text) {
    const QDate day = QDate::fromString(text.trimmed(), confi::inputFormat);
    // A day that does not exist, such as 2023-02-30, fails here and gets the format message;
    // 1989-12-31 parses and is turned down by the range below. Both ends of the range are allowed.
    if (!day.isValid())
        return QStringLiteral("请输入正确格式的日期");
    if (day < earliest || day > clock_now::now().date())
        return QStringLiteral("日期应在1990-01-01至今天之间");
    return {};
}

void DateField::announce(const QString &text) {
    last_ = text;
    Q_EMIT picked(text);
}

void DateField::onTyped(const QString &text) {
    if (!dateError(text).isEmpty())
        return;  // half typed, perhaps: judged when typing ends
    showFieldError(error_, {});
    announce(text.trimmed());
}

void DateField::onTypingEnded() {
    const QString text = edit_->text();
    const QString message = dateError(text);
    // A valid day was already announced by onTyped.
    if (message.isEmpty())
        return;
    showFieldError(error_, message);
    // Pressing Return and then leaving the field can end the same typing twice; the comparison
    // announces the bad text once.
    if (text != last_)
        announce(text);
}

void DateField::pick() { pickInto(this, shownFirst_()); }

RemarkField::RemarkField(int maxLines, int maxLength, QWidget *parent)
    : QPlainTextEdit(parent), maxLines_(maxLines), maxLength_(maxLength) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fitLines();
    connect(this, &QPlainTextEdit::textChanged, this, &RemarkField::onChanged);
}

void RemarkField::setText(const QString &text) {
    if (toPlainText() == text)
        return;
    // setPlainText emits textChanged before it returns, so onChanged runs while the flag is still
    // set.
    writing_ = true;
    setPlainText(text);
    writing_ = false;
}

void RemarkField::onChanged() {
    const QString text = toPlainText();
    // With a limit of 200, a paste that makes 250 is cut to the first 200. The nested call fits
    // the height and emits edited, so this outer call must return or the owner would hear twice.
    // setPlainText puts the cursor at the start, hence the move to the end.
    if (text.size() > maxLength_) {
        setPlainText(text.left(maxLength_));  // comes back here with the shortened text
        moveCursor(QTextCursor::End);
        return;
    }
    fitLines();
    if (!writing_)
        Q_EMIT edited(text);
}

void RemarkField::fitLines() {
    // A plain text edit's document gives its height in lines, not pixels. With a line spacing of
    // 16 and margins of 10, three lines make 58, while one line makes 26 and is raised to 35.
    // maxLines_ must be at least 1 for the clamp to be valid.
    const int lines = std::clamp(int(document()->size().height()), 1, maxLines_);
    const int margins = int(document()->documentMargin() * 2) + frameWidth() * 2;
    setFixedHeight(std::max(fieldHeight, fontMetrics().lineSpacing() * lines + margins));
}
