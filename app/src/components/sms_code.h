#pragma once

#include <QWidget>

class CountdownRing;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SmsCodeController;
class SmsCodeState;

// The mobile number and SMS code input. What is typed goes to the app-wide SmsCodeController; the
// view requests codes and counts down until the next one may be requested.
class SmsCode : public QWidget {
    Q_OBJECT
public:
    // `event`: "loginOrReg" on the login screen, "changeMobile" on the mobile change page,
    // "verifyOwner" in the step before a password or number change.
    explicit SmsCode(const QString &event, QWidget *parent = nullptr);

    // A code for the number shown, which cannot be edited (the user's own).
    void setMobileReadOnly(bool readOnly);

    // Checks both fields and shows the messages under them; true when both are fine.
    bool validate();

    [[nodiscard]] SmsCodeState &state() const { return *state_; }

private:
    void redraw();

    SmsCodeController &controller_;
    SmsCodeState *state_;
    QLineEdit *mobile_;
    QLineEdit *code_;
    QLabel *mobileError_;
    QLabel *codeError_;
    QStackedWidget *control_;
    QPushButton *getCode_;
    CountdownRing *ring_;
};
