/*
 * Declares a widget that keeps its data in PhoneLoginState and holds pointers to the parts that
 * change with it, set while the constructor builds the screen.
 */
#pragma once

#include <QWidget>

class PhoneLoginState;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SmsCode;

// The login screen, route "/login": mobile number with an SMS code or a password.
class PhoneLogin : public QWidget {
    Q_OBJECT
public:
    explicit PhoneLogin(QWidget *parent = nullptr);

    [[nodiscard]] PhoneLoginState &state() const { return *state_; }

private:
    QWidget *buildPasswordForm();
    QWidget *buildAgreementRow();
    QWidget *buildSubmitRow();
    void openAgreement(const QString &route);
    void redraw();

    PhoneLoginState *state_;
    QStackedWidget *modes_;
    // Replaced by a new object when the user leaves SMS mode, so a copy of this pointer must not
    // be kept.
    SmsCode *smsCode_ = nullptr;
    QWidget *passwordForm_ = nullptr;
    QLineEdit *mobile_ = nullptr;
    QLineEdit *password_ = nullptr;
    QLabel *mobileError_ = nullptr;
    QLabel *passwordError_ = nullptr;
    QCheckBox *agreement_ = nullptr;
    QPushButton *switchType_ = nullptr;
    QAction *eye_ = nullptr;
};
