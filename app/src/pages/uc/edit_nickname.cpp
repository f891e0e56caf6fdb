/*
 * Edits the nickname in one field that starts with the current one. validateNickname serves twice:
 * while the user types, to clear a shown error, and in doSave, to stop a bad save before anything
 * is sent. A save that went through asks for a user refresh and goes back.
 */
#include "pages/uc/edit_nickname.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/form_field.h"
#include "controller/userinfo_ctl.h"
#include "navigator.h"
#include "pages/uc/edit_bar.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/icons.h"
#include "widgets/enter_confirms.h"

// The blank test trims, but the length counts the text as typed: 19 letters and two trailing
// spaces are 21 and refused. Twenty emoji of one code point each take 40 UTF-16 units in the
// QString, yet count as 20 and pass.
QString validateNickname(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入昵称");
    // Characters as the user sees them: a character outside the BMP is one, not two.
    if (text.toUcs4().size() > EditNickNamePage::maxLength)
        return QStringLiteral("昵称长度不能超过20");
    return {};
}

EditNickNamePage::EditNickNamePage(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const EditBar bar = createEditBar(QStringLiteral("修改昵称"));
    confirmOnEnter(this, bar.save);
    layout->addWidget(bar.bar);
    const FormField field = makeFormField(QStringLiteral("请输入昵称"), maxLength, QStringLiteral("nickname"));
    nickname_ = field.edit;
    error_ = field.error;
    nickname_->addAction(icon(IconKind::Person, 20, Qt::gray), QLineEdit::LeadingPosition);
    nickname_->setText(Registry::find<UserInfoController>().user().nickname);
    // Puts the cursor behind the name without selecting it, so typing appends instead of
    // replacing.
    nickname_->end(false);
    field.box->setContentsMargins(20, 10, 20, 0);
    layout->addWidget(field.box);
    layout->addStretch(1);
    clearErrorOnceValid(nickname_, error_, validateNickname);
    connect(bar.save, &QPushButton::clicked, this, &EditNickNamePage::doSave);
}

QCoro::Task<> EditNickNamePage::doSave() {
    if (saving_)
        co_return;
    // A copy, so the text that was checked is the text sent, even if the field is edited while the
    // request is out.
    const QString nickname = nickname_->text();
    const QString message = validateNickname(nickname);
    showFieldError(error_, message);
    if (!message.isEmpty())
        co_return;
    SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] {
        return Registry::find<HttpService>().post(QStringLiteral("/usercenter/update/info"),
                                                  QJsonObject{{QStringLiteral("nickname"), nickname}});
    });
    inFlight.succeeded();
    Registry::find<UserInfoController>().refreshUserInfo();
    Registry::find<Navigator>().back();
}
