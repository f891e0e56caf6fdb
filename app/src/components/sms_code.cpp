/*
 * Joins a mobile number input, a code input and a "get code" button that gives way to a countdown
 * ring. The texts belong to the shared SmsCodeController: typing updates it, and its changed()
 * comes back through redraw(), which brings the inputs in line. The button hands over to
 * SmsCodeState, whose countdown decides whether button or ring is shown. validate() checks the
 * controller's values and puts the messages under the inputs.
 */
#include "components/sms_code.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "components/form_field.h"
#include "components/sms_code_state.h"
#include "controller/sms_code_ctl.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/theme.h"
#include "widgets/countdown_ring.h"

SmsCode::SmsCode(const QString &event, QWidget *parent)
    : QWidget(parent), controller_(Registry::find<SmsCodeController>()), state_(new SmsCodeState(event, this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const FormField mobile = makeFormField(QStringLiteral("请输入手机号"), 11, QStringLiteral("smsMobile"));
    mobile_ = mobile.edit;
    mobileError_ = mobile.error;
    mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    mobile_->setText(controller_.mobile());
    mobile_->addAction(icon(IconKind::Phone, 20, Qt::gray), QLineEdit::LeadingPosition);
    layout->addWidget(mobile.box);

    auto *row = new QHBoxLayout;
    const FormField code = makeFormField(QStringLiteral("请输入短信验证码"), 6, QStringLiteral("smsCode"));
    code_ = code.edit;
    codeError_ = code.error;
    code_->setInputMethodHints(Qt::ImhDigitsOnly);
    code_->setText(controller_.code());
    code_->addAction(icon(IconKind::Sms, 20, Qt::gray), QLineEdit::LeadingPosition);
    row->addWidget(code.box, 1);

    control_ = new QStackedWidget(this);
    control_->setFixedHeight(35);
    getCode_ = new QPushButton(QStringLiteral("获取验证码"), control_);
    getCode_->setObjectName(QStringLiteral("getCode"));
    getCode_->setFixedHeight(35);
    ring_ = new CountdownRing(SmsCodeState::countdownSeconds, control_);
    ring_->setObjectName(QStringLiteral("countdownRing"));
    control_->addWidget(getCode_);
    control_->addWidget(ring_);
    // Fixed to the button's width plus 16, so the row does not shift when the ring takes its
    // place.
    control_->setFixedWidth(getCode_->sizeHint().width() + 16);
    row->addWidget(control_, 0, Qt::AlignTop);
    layout->addLayout(row);

    // textEdited fires for the user's typing but not for setText(), so the texts redraw() writes
    // are not sent back to the controller.
    connect(mobile_, &QLineEdit::textEdited, &controller_, &SmsCodeController::updateMobile);
    connect(code_, &QLineEdit::textEdited, &controller_, &SmsCodeController::updateCode);
    clearErrorOnceValid(mobile_, mobileError_, validatePhone);
    clearErrorOnceValid(code_, codeError_, validateSmsCode);
    connect(getCode_, &QPushButton::clicked, state_, [this] { state_->processGetCode(); });
    connect(&controller_, &SmsCodeController::changed, this, &SmsCode::redraw);
    connect(state_, &SmsCodeState::changed, this, &SmsCode::redraw);
    redraw();
}

bool SmsCode::validate() {
    // Both messages are worked out and shown before the result is formed, so two wrong inputs are
    // both marked at once.
    const QString mobileMessage = validatePhone(controller_.mobile());
    const QString codeMessage = validateSmsCode(controller_.code());
    showFieldError(mobileError_, mobileMessage);
    showFieldError(codeError_, codeMessage);
    return mobileMessage.isEmpty() && codeMessage.isEmpty();
}

// Blocks typing alone: redraw() can still put the controller's number in.
void SmsCode::setMobileReadOnly(bool readOnly) { mobile_->setReadOnly(readOnly); }

// The texts follow the controller too, which another input of it may have changed.
void SmsCode::redraw() {
    // Writes only a differing text, because setText() moves the cursor to the end and would
    // disturb typing in the middle.
    if (mobile_->text() != controller_.mobile())
        mobile_->setText(controller_.mobile());
    if (code_->text() != controller_.code())
        code_->setText(controller_.code());
    // The code input stays locked until the controller reports that a code was requested.
    code_->setReadOnly(!controller_.codeRequested());
    code_->setEnabled(controller_.codeRequested());
    const QColor background = controller_.mobile().isEmpty() ? QColor(Qt::gray) : theme::primary;
    getCode_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                           "border-radius: 4px; padding: 0 8px; }")
                                .arg(background.name()));
    ring_->setValue(state_->countdown());
    // The cast gives both branches of the conditional a common type, which two unrelated widget
    // pointers lack.
    control_->setCurrentWidget(state_->countdown() > 0 ? static_cast<QWidget *>(ring_) : getCode_);
}
