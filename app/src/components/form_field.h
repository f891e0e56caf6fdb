#pragma once

#include <QString>
#include <functional>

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
// The red message line that goes under a field, hidden until it has something to say.
QLabel *fieldErrorLabel(const QString &objectName, QWidget *parent);
void showFieldError(QLabel *error, const QString &message);
// Hides the message under `edit` as soon as `check` finds its text fine (gives ""), so that a
// mended field stops saying what was wrong; messages still come only from the form's own check.
void clearErrorOnceValid(QLineEdit *edit, QLabel *error, std::function<QString(const QString &)> check);
