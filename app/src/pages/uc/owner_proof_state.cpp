/*
 * Asks the server whether proof is needed and sends the typed code to the same path, by GET and
 * POST. Both end in changed(), with needed_ and the shared SmsCodeController already up to date
 * for the listeners.
 */
#include "pages/uc/owner_proof_state.h"

#include <QJsonObject>

#include "controller/sms_code_ctl.h"
#include "controller/userinfo_ctl.h"
#include "pages/uc/edit_bar.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/show_toast.h"

namespace {

QString path() { return QStringLiteral("/usercenter/verify_owner"); }

}  // namespace

QCoro::Task<> OwnerProofState::load() {
    const QJsonValue answer = co_await guarded(this, [] { return Registry::find<HttpService>().get(path()); });
    // A missing or non-boolean "needed" reads as false, so the fields stay shown.
    needed_ = answer.toObject().value(QLatin1String("needed")).toBool();
    // Without a need for proof the controller is left alone, keeping what the page has put there.
    if (needed_)
        Registry::find<SmsCodeController>().reset(Registry::find<UserInfoController>().user().telephone);
    Q_EMIT changed();
}

QCoro::Task<> OwnerProofState::verify() {
    if (verifying_)
        co_return;
    auto &sms = Registry::find<SmsCodeController>();
    if (const QString missing = sms.missingCode(); !missing.isEmpty()) {
        showErrorToast(missing);
        co_return;
    }
    SaveInFlight inFlight(this, verifying_);
    const QJsonObject body{{QStringLiteral("code"), sms.code()}};
    co_await guarded(this, [&body] { return Registry::find<HttpService>().post(path(), body); });
    // Reset before changed(), so the fields reappear on a controller that no longer holds the used
    // code.
    sms.reset(QString());
    needed_ = false;
    Q_EMIT changed();
}
