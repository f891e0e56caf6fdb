#include "pages/uc/edit_mobile.h"

#include <QJsonValue>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/sms_code.h"
#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "navigator.h"
#include "pages/uc/edit_bar.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/ordered_json.h"
#include "utils/show_toast.h"

namespace {

SmsCodeController &sms() { return Registry::find<SmsCodeController>(); }

bool maySave() { return sms().codeRequested() && !sms().code().isEmpty(); }

}  // namespace

EditMobilePage::EditMobilePage(QWidget *parent) : QWidget(parent) {
    // A new change starts from the current number, and no code counts as requested for it yet.
    sms().updateMobile(Registry::find<UserInfoController>().user().telephone);
    sms().setCodeRequested(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const EditBar bar = createEditBar(QStringLiteral("修改手机号"));
    save_ = bar.save;
    layout->addWidget(bar.bar);
    smsCode_ = new SmsCode(QStringLiteral("changeMobile"), this);
    smsCode_->setContentsMargins(20, 10, 20, 0);
    layout->addWidget(smsCode_);
    layout->addStretch(1);
    connect(save_, &QPushButton::clicked, this, &EditMobilePage::doSave);
    connect(&sms(), &SmsCodeController::changed, this, &EditMobilePage::updateSave);
    updateSave();
}

void EditMobilePage::updateSave() { save_->setEnabled(maySave()); }

QCoro::Task<> EditMobilePage::doSave() {
    if (saving_)
        co_return;
    if (!sms().codeRequested()) {
        showToastForAllPlatform(QStringLiteral("请先获取验证码"));
        co_return;
    }
    if (sms().code().isEmpty()) {
        showToastForAllPlatform(QStringLiteral("请输入验证码"));
        co_return;
    }
    SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] {
        return Registry::find<HttpService>().post(
            QStringLiteral("/usercenter/update/mobile"),
            QJsonValue(orderedJsonObject({{QStringLiteral("mobile"), sms().mobile()}, {QStringLiteral("code"), sms().code()}})));
    });
    inFlight.succeeded();
    Registry::find<UserInfoController>().refreshUserInfo();
    Registry::find<Navigator>().back();
}
