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
    auto *error = new QLabel(box);
    error->setObjectName(objectName + QStringLiteral("Error"));
    error->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    error->hide();
    layout->addWidget(edit);
    layout->addWidget(error);
    return {box, edit, error};
}

void showFieldError(QLabel *error, const QString &message) {
    error->setText(message);
    error->setVisible(!message.isEmpty());
}
