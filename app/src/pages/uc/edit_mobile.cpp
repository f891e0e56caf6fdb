/*
 * Changes the account's phone number using the code state in the app-wide SmsCodeController. The
 * constructor first resets that shared state, then builds the page and ties the save button to it:
 * each changed() from the controller runs updateSave. doSave repeats the check, posts number and
 * code, asks for a user refresh and goes back.
 */
#include "pages/uc/edit_mobile.h"

#include <QJsonValue>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/sms_code.h"
#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "navigator.h"
#include "pages/uc/edit_bar.h"
#include "pages/uc/owner_proof.h"
#include "pages/uc/owner_proof_state.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/ordered_json.h"
#include "utils/show_toast.h"
#include "widgets/enter_confirms.h"

namespace {

SmsCodeController &sms() { return Registry::find<SmsCodeController>(); }

// An empty missingCode() means nothing is lacking. doSave toasts the same text when it is not
// empty, so the button and the save follow one rule.
bool maySave() { return sms().missingCode().isEmpty(); }

}  // namespace

EditMobilePage::EditMobilePage(QWidget *parent) : QWidget(parent), proof_(new OwnerProofState(this)) {
    // A new change starts from the current number, and no code counts as requested for it yet.
    sms().updateMobile(Registry::find<UserInfoController>().user().telephone);
    sms().setCodeRequested(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const EditBar bar = createEditBar(QStringLiteral("修改手机号"));
    confirmOnEnter(this, bar.save);
    save_ = bar.save;
    layout->addWidget(bar.bar);
    smsCode_ = new SmsCode(QStringLiteral("changeMobile"), this);
    smsCode_->setContentsMargins(20, 10, 20, 0);
    layout->addWidget(new OwnerProofView(*proof_, smsCode_, save_, this));
    layout->addWidget(smsCode_);
    layout->addStretch(1);
    connect(save_, &QPushButton::clicked, this, &EditMobilePage::doSave);
    connect(&sms(), &SmsCodeController::changed, this, &EditMobilePage::updateSave);
    // The controller was set before the connection above existed, so the button's first state has
    // to be worked out by hand.
    updateSave();
    // The view built above already listens for changed(). Until the answer comes needed() is
    // false, and the fields show.
    proof_->load();
}

void EditMobilePage::updateSave() { save_->setEnabled(maySave()); }

QCoro::Task<> EditMobilePage::doSave() {
    if (saving_)
        co_return;
    if (const QString missing = sms().missingCode(); !missing.isEmpty()) {
        showErrorToast(missing);
        co_return;
    }
    // Taken after the checks, so a refused attempt does not leave saving_ set.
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
