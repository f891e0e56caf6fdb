#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// A text field with its validation message underneath, hidden while there is none.
struct FormField {
    QWidget *box;
    QLineEdit *edit;
    QLabel *error;
};

FormField makeFormField(const QString &hint, int maxLength, const QString &objectName);
void showFieldError(QLabel *error, const QString &message);
