/*
 * Loads the holdings, refreshes their changes from quotes on a timer, and keeps them sorted.
 * open() starts the load and the timer; the load stores the list and asks for quotes at once, and
 * a reply with quotes ends in _sort(), which emits changed(). Ticks that come before the holdings
 * do find an empty list and send nothing.
 */
#include "pages/jizhang/account_hold_state.h"

#include <QJsonArray>
#include <QStringList>
#include <algorithm>

#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/eastmoney_api.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/number_text.h"
#include "utils/utils.h"

namespace {

double zdfOf(const QJsonObject &holding) { return getDoubleFrom(holding.value(QStringLiteral("zdf"))); }

// The first quote for `code`, or none.
QJsonObject quoteOf(const QJsonArray &quotes, const QString &code) {
    for (const QJsonValue &quote : quotes)
        if (quote[QStringLiteral("f12")].toString() == code)
            return quote.toObject();
    // An empty object has no f3, so an unmatched holding keeps the change it had.
    return {};
}

}  // namespace

MyHoldViewState::MyHoldViewState(QObject *parent) : QObject(parent) {
    refreshHangqingTimer_.setInterval(refreshIntervalMs);
    connect(&refreshHangqingTimer_, &QTimer::timeout, this, [this] { refreshPrice(false); });
}

void MyHoldViewState::open() {
    _loadAssetsData();
    refreshHangqingTimer_.start();
}

QCoro::Task<> MyHoldViewState::_loadAssetsData() {
    const QJsonValue reply = co_await guarded(
        this, [] { return Registry::find<HttpService>().get(QStringLiteral("/jizhang/assets/all_fiance_assets")); });
    holdings_ = zhishu::objectsOf(reply);
    // Started before changed() but waits for its reply: the holdings normally show first in the
    // order received, then again sorted once the quotes arrive.
    refreshPrice(true);
    Q_EMIT changed();
}

QCoro::Task<> MyHoldViewState::refreshPrice(bool first) {
    // The timer runs while the view is open, so that a view left open into the next session
    // refreshes again; its ticks outside trading time send nothing.
    if ((!first && !inTradeTime()) || holdings_.isEmpty())
        co_return;
    QStringList secids;
    for (const QJsonObject &holding : std::as_const(holdings_))
        secids << holding.value(QStringLiteral("secid")).toString();
    const QJsonValue reply = co_await guarded(this, [&] { return getHangqingData(secids.join(QLatin1Char(','))); });
    const QJsonArray quotes = reply.toArray();
    if (quotes.isEmpty())
        co_return;
    // Matched by code, not by position, because toggleOrder() can reorder the list while the
    // quotes are on their way.
    for (QJsonObject &holding : holdings_) {
        const QJsonObject quote = quoteOf(quotes, holding.value(QStringLiteral("code")).toString());
        // A change the service sends as "-" (it has none) keeps the one shown, not a false 0 %.
        if (quote.value(QStringLiteral("f3")).isDouble())
            holding.insert(QStringLiteral("zdf"), quote.value(QStringLiteral("f3")));
    }
    _sort();
}

// The sort is stable and its comparison strict in both directions, so holdings with equal changes
// keep their order from one refresh to the next. changed() goes out even for one holding or none,
// as the arrow still has to turn.
void MyHoldViewState::_sort() {
    if (holdings_.size() > 1)
        std::stable_sort(holdings_.begin(), holdings_.end(), [this](const QJsonObject &a, const QJsonObject &b) {
            return ascending_ ? zdfOf(a) < zdfOf(b) : zdfOf(a) > zdfOf(b);
        });
    Q_EMIT changed();
}

void MyHoldViewState::toggleOrder() {
    ascending_ = !ascending_;
    _sort();
}

QString MyHoldViewState::zdfText(const QJsonObject &holding) { return numberText(zdfOf(holding)) + QLatin1Char('%'); }
