/*
 * Sets a new password from two masked fields. validatePasswords judges the pair as a whole and
 * gives one message per field; the typing checks each pick their own half, while doSave shows both
 * and goes on when both are empty. An OwnerProofView is laid out above the fields and swaps places
 * with them, and OwnerProofState::load() decides after construction whether it is needed.
 */
#include "pages/uc/edit_pwd.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/form_field.h"
#include "navigator.h"
#include "pages/uc/edit_bar.h"
#include "pages/uc/owner_proof.h"
#include "pages/uc/owner_proof_state.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/icons.h"
#include "widgets/enter_confirms.h"

namespace {

// Spaces alone count as blank. Otherwise passwords are compared, measured and sent untrimmed.
bool blank(const QString &text) { return text.trimmed().isEmpty(); }

// Both fields are masked, and the hints ask the input method neither to store nor to predict what
// is typed. They are requests to the platform, so the echo mode does the hiding.
FormField passwordField(const QString &hint, const QString &name) {
    const FormField field = makeFormField(hint, EditPwdPage::maxLength, name);
    field.edit->setEchoMode(QLineEdit::Password);
    field.edit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    field.edit->addAction(icon(IconKind::Eye, 20, Qt::gray), QLineEdit::LeadingPosition);
    return field;
}

}  // namespace

// The order of the cases picks the message. With 31 letters typed twice, both fields report their
// length; with 31 letters and a different confirmation, the second reports the mismatch, which is
// tested before its length. An empty password with "abc" as confirmation gives the blank message
// and the mismatch. size() counts UTF-16 units, so an emoji outside the BMP counts as two here,
// unlike in a nickname.
PasswordMessages validatePasswords(const QString &password, const QString &confirmation) {
    PasswordMessages messages;
    if (blank(password))
        messages.password = QStringLiteral("请输入密码");
    else if (password.size() > EditPwdPage::maxLength)
        messages.password = QStringLiteral("密码长度不能超过30");
    if (blank(confirmation))
        messages.confirmation = QStringLiteral("请输入确认密码");
    else if (confirmation != password)
        messages.confirmation = QStringLiteral("两次密码不一致");
    else if (confirmation.size() > EditPwdPage::maxLength)
        messages.confirmation = QStringLiteral("确认密码长度不能超过30");
    return messages;
}

EditPwdPage::EditPwdPage(QWidget *parent) : QWidget(parent), proof_(new OwnerProofState(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const EditBar bar = createEditBar(QStringLiteral("修改密码"));
    confirmOnEnter(this, bar.save);
    layout->addWidget(bar.bar);
    // One parent for both fields, so that the proof view can hide or show them, errors included,
    // with a single widget.
    auto *fields = new QWidget(this);
    auto *fieldLayout = new QVBoxLayout(fields);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    const FormField password = passwordField(QStringLiteral("输入密码"), QStringLiteral("password"));
    const FormField confirmation = passwordField(QStringLiteral("确认密码"), QStringLiteral("passwordTwo"));
    password_ = password.edit;
    passwordError_ = password.error;
    confirmation_ = confirmation.edit;
    confirmationError_ = confirmation.error;
    for (QWidget *box : {password.box, confirmation.box}) {
        box->setContentsMargins(20, 10, 20, 0);
        fieldLayout->addWidget(box);
    }
    layout->addWidget(new OwnerProofView(*proof_, fields, bar.save, this));
    layout->addWidget(fields);
    layout->addStretch(1);
    // The confirmation is judged against the password as it stands.
    clearErrorOnceValid(password_, passwordError_, [this](const QString &text) {
        // The password's message does not depend on the confirmation, which is passed just to fill
        // the shared signature.
        return validatePasswords(text, confirmation_->text()).password;
    });
    clearErrorOnceValid(confirmation_, confirmationError_, [this](const QString &text) {
        return validatePasswords(password_->text(), text).confirmation;
    });
    connect(bar.save, &QPushButton::clicked, this, &EditPwdPage::doSave);
    proof_->load();
}

QCoro::Task<> EditPwdPage::doSave() {
    if (saving_)
        co_return;
    const QString password = password_->text();
    const QString confirmation = confirmation_->text();
    const PasswordMessages messages = validatePasswords(password, confirmation);
    // Both messages are set before the early return, so two wrong fields are reported at once.
    showFieldError(passwordError_, messages.password);
    showFieldError(confirmationError_, messages.confirmation);
    if (!messages.fine())
        co_return;
    SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] {
        return Registry::find<HttpService>().post(
            QStringLiteral("/usercenter/reset/password"),
            QJsonObject{{QStringLiteral("password"), password}, {QStringLiteral("password_two"), confirmation}});
    });
    inFlight.succeeded();
    Registry::find<Navigator>().back();
}
