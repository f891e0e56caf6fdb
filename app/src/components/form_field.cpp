/*
 * Builds text inputs with a validation message beneath and switches that message on and off.
 * makeFormField hands back a box that owns the edit and the label, and clearErrorOnceValid later
 * takes the message away through showFieldError.
 */
#include "components/form_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

FormField makeFormField(const QString &hint, int maxLength, const QString &objectName) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *edit = new QLineEdit(box);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    edit->setMaxLength(maxLength);
    edit->setMinimumHeight(35);
    QLabel *error = fieldErrorLabel(objectName + QStringLiteral("Error"), box);
    layout->addWidget(edit);
    layout->addWidget(error);
    return {box, edit, error};
}

QLabel *fieldErrorLabel(const QString &objectName, QWidget *parent) {
    auto *error = new QLabel(parent);
    error->setObjectName(objectName);
    error->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    error->setWordWrap(true);  // a long message stays within the field's width
    error->hide();
    return error;
}

void showFieldError(QLabel *error, const QString &message) {
    error->setText(message);
    // An empty message hides the label as well, so the layout gives it no room.
    error->setVisible(!message.isEmpty());
}

void clearErrorOnceValid(QLineEdit *edit, QLabel *error, std::function<QString(const QString &)> check) {
    QObject::connect(edit, &QLineEdit::textChanged, error, [error, check = std::move(check)](const QString &text) {
        // isHidden() tells of an explicit hide only, so this also works while the form itself is
        // not on screen.
        if (!error->isHidden() && check(text).isEmpty())
            showFieldError(error, {});
    });
}
