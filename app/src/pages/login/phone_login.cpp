/*
 * Builds the login screen and binds it to PhoneLoginState. Edits, clicks and links call the state,
 * which emits changed, and redraw then copies the mode, the agreement, the masking and the errors
 * into the widgets. Typed text is not written back. The build methods fill the member pointers
 * that redraw uses, so the constructor runs them before its first redraw. Once the state reports
 * loggedIn, the navigator goes back.
 */
#include "pages/login/phone_login.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "components/form_field.h"
#include "components/layout/app_bar.h"
#include "components/sms_code.h"
#include "navigator.h"
#include "pages/login/phone_login_state.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/theme.h"
#include "widgets/enter_confirms.h"

namespace {

QWidget *logoBand() {
    auto *band = new QLabel;
    band->setFixedHeight(128);
    band->setAlignment(Qt::AlignCenter);
    band->setAutoFillBackground(true);
    band->setStyleSheet(QStringLiteral("background: white;"));
    band->setPixmap(QIcon(QStringLiteral(":/images/logo.svg")).pixmap(QSize(240, 72)));
    return band;
}

QFrame *thinRule() {
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(theme::rule.name()));
    return rule;
}

// The "#" leads nowhere: it makes the text a link, so that a click emits linkActivated, which the
// caller connects to open the page. QLabel opens no link by itself unless told to.
QLabel *link(const QString &text, const QString &name) {
    auto *label = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:%1; text-decoration:none\">%2</a>")
                                 .arg(theme::primary.name(), text));
    label->setObjectName(name);
    return label;
}

}  // namespace

PhoneLogin::PhoneLogin(QWidget *parent) : QWidget(parent), state_(new PhoneLoginState(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(QStringLiteral("登录")));
    layout->addWidget(logoBand());

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 16);
    body->setSpacing(12);
    modes_ = new QStackedWidget(this);
    // Made before the password form and added first, so it sits at index 0, the place where its
    // later replacement is inserted.
    smsCode_ = new SmsCode(QStringLiteral("loginOrReg"), modes_);
    passwordForm_ = buildPasswordForm();
    modes_->addWidget(smsCode_);
    modes_->addWidget(passwordForm_);
    body->addWidget(modes_);
    body->addWidget(thinRule());
    body->addWidget(buildAgreementRow());
    body->addWidget(buildSubmitRow());
    body->addStretch(1);
    layout->addLayout(body, 1);

    connect(state_, &PhoneLoginState::changed, this, &PhoneLogin::redraw);
    connect(state_, &PhoneLoginState::loggedIn, this, [] { Registry::find<Navigator>().back(); });
    // Sets the texts, the icon and the echo mode that the build methods left open, such as the
    // label of the switch button.
    redraw();
}

QWidget *PhoneLogin::buildPasswordForm() {
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    const FormField mobile = makeFormField(QStringLiteral("请输入手机号"), 11, QStringLiteral("loginMobile"));
    mobile_ = mobile.edit;
    mobileError_ = mobile.error;
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhNoPredictiveText);
    mobile_->addAction(icon(IconKind::Phone, 20, Qt::gray), QLineEdit::LeadingPosition);
    const FormField password = makeFormField(QStringLiteral("请输入密码"), 30, QStringLiteral("loginPassword"));
    password_ = password.edit;
    passwordError_ = password.error;
    password_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    // The icon stays empty here because it depends on the masking: redraw sets it.
    eye_ = password_->addAction(QIcon(), QLineEdit::TrailingPosition);
    QAction *eye = eye_;
    eye->setObjectName(QStringLiteral("togglePasswordMask"));
    eye->setText(QStringLiteral("显示密码"));
    layout->addWidget(mobile.box);
    layout->addWidget(password.box);

    // textEdited fires for the user's typing but not for setText, so filling a field from code
    // would not reach the state.
    connect(mobile_, &QLineEdit::textEdited, state_, &PhoneLoginState::setMobile);
    connect(password_, &QLineEdit::textEdited, state_, &PhoneLoginState::setPassword);
    connect(eye, &QAction::triggered, state_, &PhoneLoginState::flipMasking);
    return form;
}

QWidget *PhoneLogin::buildAgreementRow() {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    agreement_ = new QCheckBox(QStringLiteral("我已阅读并同意"), row);
    agreement_->setObjectName(QStringLiteral("agreement"));
    QLabel *userAgreement = link(QStringLiteral("《用户协议》"), QStringLiteral("userAgreementLink"));
    QLabel *privacy = link(QStringLiteral("《隐私政策》"), QStringLiteral("privacyLink"));
    layout->addWidget(agreement_);
    layout->addWidget(userAgreement);
    layout->addWidget(new QLabel(QStringLiteral("与"), row));
    layout->addWidget(privacy);
    layout->addStretch(1);

    // Setting the box in redraw can fire this too. When the agreement page returns true, setAgreed
    // leads to redraw, setChecked fires toggled, and setAgreed and redraw run once more. There
    // setChecked changes nothing and emits nothing, which ends the loop.
    connect(agreement_, &QCheckBox::toggled, state_, &PhoneLoginState::setAgreed);
    connect(userAgreement, &QLabel::linkActivated, this, [this] { openAgreement(QStringLiteral("/user_agreement")); });
    connect(privacy, &QLabel::linkActivated, this, [this] { openAgreement(QStringLiteral("/user_policy")); });
    return row;
}

QWidget *PhoneLogin::buildSubmitRow() {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *submit = new QPushButton(QStringLiteral("确定"), row);
    submit->setObjectName(QStringLiteral("loginSubmit"));
    submit->setMinimumHeight(36);
    submit->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                         "border-radius: 4px; padding: 0 24px; }")
                              .arg(theme::primary.name()));
    switchType_ = new QPushButton(row);
    switchType_->setObjectName(QStringLiteral("switchLoginType"));
    switchType_->setFlat(true);
    switchType_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::primary.name()));
    // Wide enough for the longer of its two texts, so switching never clips it.
    switchType_->setMinimumWidth(switchType_->fontMetrics().horizontalAdvance(QStringLiteral("使用手机验证码登录")) + 24);
    layout->addWidget(submit);
    layout->addStretch(1);
    layout->addWidget(switchType_);

    confirmOnEnter(this, submit);
    connect(submit, &QPushButton::clicked, state_, [this] {
        // In password mode the SMS input is not validated and this is false, which does no harm:
        // doLogin then ignores the argument and checks its own fields.
        const bool smsValid = state_->loginType == PhoneLoginState::LoginType::SmsCode && smsCode_->validate();
        state_->doLogin(smsValid);
    });
    connect(switchType_, &QPushButton::clicked, this, [this] {
        // Leaving SMS mode ends a running countdown: the input starts with its button again.
        if (state_->loginType == PhoneLoginState::LoginType::SmsCode) {
            // The new input is put in place and smsCode_ points to it before switchLoginType
            // below, whose changed signal makes redraw read that pointer. deleteLater keeps the
            // old one alive until control is back in the event loop.
            auto *fresh = new SmsCode(QStringLiteral("loginOrReg"), modes_);
            modes_->insertWidget(0, fresh);
            modes_->removeWidget(smsCode_);
            smsCode_->deleteLater();
            smsCode_ = fresh;
        }
        // Runs in both directions. Coming back from password mode replaces nothing and shows the
        // input made when SMS mode was left.
        state_->switchLoginType();
    });
    return row;
}

// The callback holds a QPointer because the login screen, and the state with it, may be destroyed
// before the agreement page returns. A result of true ticks the box; any other leaves it as it was
// and never unticks it.
void PhoneLogin::openAgreement(const QString &route) {
    QPointer<PhoneLoginState> state = state_;
    Registry::find<Navigator>().toNamed(route, {}, [state](const QVariant &result) {
        if (state && result.toBool())
            state->setAgreed(true);
    });
}

// Safe to call repeatedly, as it derives each value from the state and keeps none.
void PhoneLogin::redraw() {
    const bool sms = state_->loginType == PhoneLoginState::LoginType::SmsCode;
    modes_->setCurrentWidget(sms ? static_cast<QWidget *>(smsCode_) : passwordForm_);
    // The button names the mode it leads to, not the current one: in SMS mode it offers the
    // password.
    switchType_->setText(sms ? QStringLiteral("使用密码登录") : QStringLiteral("使用手机验证码登录"));
    agreement_->setChecked(state_->agreed);
    password_->setEchoMode(state_->masked ? QLineEdit::Password : QLineEdit::Normal);
    eye_->setIcon(icon(state_->masked ? IconKind::Eye : IconKind::EyeOff, 20, Qt::gray));
    // An empty string stands for a field without an error, so old messages are passed through here
    // to be cleared too.
    showFieldError(mobileError_, state_->mobileError);
    showFieldError(passwordError_, state_->passwordError);
}
