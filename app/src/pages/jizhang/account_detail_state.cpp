#include "pages/jizhang/account_detail_state.h"

#include <QJsonArray>
#include <span>

#include "pages/zhishu_records.h"
#include "registry.h"
#include "repository/account_view_storage.h"
#include "service/eastmoney_api.h"
#include "service/http_service.h"
#include "service/request_failed.h"
#include "utils/guarded.h"
#include "utils/show_toast.h"
#include "utils/theme.h"
#include "utils/utils.h"

namespace {


// The figures that the eye masks; each keeps its received value under its name and "_back". All
// but the last, the profit, come at the top of the summary.
const QLatin1String maskedFigures[] = {QLatin1String("jzc"), QLatin1String("total"), QLatin1String("zfz"),
                                       QLatin1String("fzl"), QLatin1String("yk")};
const auto receivedFigures = std::span(maskedFigures).first<4>();

QString backKey(QLatin1String figure) { return figure + QLatin1String("_back"); }

HttpService &http() { return Registry::find<HttpService>(); }

}  // namespace

JizhangAccountDetailState::JizhangAccountDetailState(QString accountId, QObject *parent)
    : QObject(parent), accountId_(std::move(accountId)) {}

void JizhangAccountDetailState::_loadData() { _loadAccountInfo(account_view_storage::currency(accountId_)); }

QCoro::Task<> JizhangAccountDetailState::_loadAccountInfo(QString currency) {
    const quint64 load = ++summaryLoads_;
    // Without a currency the backend wants the key alone ("?currency"): a null value sends no "=".
    const QVariantMap query{{QStringLiteral("currency"), currency.isEmpty() ? QVariant() : QVariant(currency)}};
    const QString path = QStringLiteral("/jizhang/accounts/get/") + accountId_;
    QJsonObject reply;
    try {
        reply = (co_await guarded(this, [&] { return http().get(path, query); })).toObject();
    } catch (const RequestFailed &) {
        // The dropdown still shows the currency asked for: it goes back to the one of the figures shown.
        if (load == summaryLoads_)
            Q_EMIT changed();
        throw;
    }
    if (load != summaryLoads_)
        co_return;  // a later load's figures are the ones to show
    // The figures' own currency, as the backend computed them.
    currency_ = reply.value(QStringLiteral("currency")).toString();
    assetsTotal_ = zhishu::valueText(reply.value(QStringLiteral("total")));
    for (const QLatin1String figure : receivedFigures)
        reply.insert(backKey(figure), reply.value(figure));
    const QJsonValue yk = reply.value(QStringLiteral("shouyi"))[QStringLiteral("shouyi")];
    reply.insert(QStringLiteral("yk_back"), yk.isUndefined() || yk.isNull() ? QJsonValue(QStringLiteral("0")) : yk);
    summary_ = reply;
    switchAccountMoney();
}

void JizhangAccountDetailState::switchAccountMoney() {
    for (const QLatin1String figure : maskedFigures)
        summary_.insert(figure, eyeShown_ ? summary_.value(backKey(figure)) : QJsonValue(mask));
    Q_EMIT changed();
}

void JizhangAccountDetailState::chooseCurrency(const QString &code) {
    account_view_storage::setCurrency(accountId_, code);
    _loadAccountInfo(code);
}

void JizhangAccountDetailState::toggleEye() {
    eyeShown_ = !eyeShown_;
    switchAccountMoney();
}

QCoro::Task<> JizhangAccountDetailState::updatePrices() {
    updating_ = true;
    progress_ = 0.0;
    Q_EMIT changed();
    bool stored = false;
    try {
        stored = co_await storeLatestPrices();
    } catch (const RequestFailed &) {
        // Its toast is shown; the button comes back for another try.
        updating_ = false;
        Q_EMIT changed();
        throw;
    }
    updating_ = false;
    if (!stored) {
        progress_ = 1.0;
        showToastForAllPlatform(QStringLiteral("该账户无金融类资产"), 2);
        Q_EMIT changed();
        co_return;
    }
    showToastForAllPlatform(QStringLiteral("更新金融类资产实时价格完成"), 2);
    Q_EMIT changed();
    co_await _loadAccountInfo(currency_);
}

QCoro::Task<bool> JizhangAccountDetailState::storeLatestPrices() {
    QJsonArray records = (co_await guarded(this, [this] {
                             return http().get(QStringLiteral("/jizhang/assets/all_secids/") + accountId_);
                         })).toArray();
    if (records.isEmpty())
        co_return false;
    // One security at a time: the market-data service is never asked in parallel.
    for (qsizetype i = 0; i < records.size(); ++i) {
        QJsonObject record = records.at(i).toObject();
        const QString secid = record.value(QStringLiteral("secid")).toString();
        const QString price = co_await guarded(this, [&] { return query_finance_item_price(secid); });
        progress_ = double(i + 1) / double(records.size());
        record.insert(QStringLiteral("price"), price);
        records.replace(i, record);
        Q_EMIT changed();
    }
    co_await guarded(this, [&] {
        return http().post(QStringLiteral("/jizhang/assets/update_all_price/") + accountId_, records);
    });
    co_return true;
}

void JizhangAccountDetailState::refreshAll() {
    _loadData();
    Q_EMIT refreshEnded();
}

void JizhangAccountDetailState::setDrawerMode(const QString &mode) {
    drawerMode_ = mode;
    Q_EMIT changed();
}

JizhangAccountDetailState::ProfitText JizhangAccountDetailState::getZykText(const QString &yk) {
    if (yk.startsWith(QLatin1Char('*')))
        return {yk, QColor()};
    const double value = yk.toDouble();
    return {value > 0 ? QLatin1Char('+') + yk : yk, theme::changeColor(value)};
}

QString JizhangAccountDetailState::shown(const QString &key) const {
    const QJsonValue value = summary_.value(key);
    return value.isUndefined() || value.isNull() ? QStringLiteral("0") : zhishu::valueText(value);
}

bool JizhangAccountDetailState::hasAssets() const { return getDoubleFrom(assetsTotal_) > 0; }
