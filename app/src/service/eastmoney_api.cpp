/*
 * Fetches market data over HTTP and hands back the part of each reply that the app uses. Each
 * public coroutine builds its URL with a helper, awaits the shared HTTP service and passes the
 * reply to an extractor from `market_replies`. Base addresses come from that service's origins, so
 * the helpers add just path and query. Failures pass to the awaiting caller, except in the
 * single-price query, which turns them into an empty text.
 */
#include "service/eastmoney_api.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QUrl>
#include <chrono>

#include "build_settings.h"
#include "service/market_replies.h"
#include "service/out_netword_http_service.h"

// Every request ends with the present time, so that no cache on the way answers it.

namespace {

OutNetwordHttpService &http() { return OutNetwordHttpService::getHttp(); }

QString token() { return QString::fromUtf8(build_settings::marketToken); }

QString milliseconds() { return QString::number(QDateTime::currentMSecsSinceEpoch()); }

// Finer than `milliseconds`, so requests built within the same millisecond can still get different
// URLs.
QString microseconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return QString::number(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

// `secids` goes in unescaped, so it must be ready for a URL; several ids are joined by commas, as
// in the fixed pair of `chengjiaoUrl`.
QString hangqingUrl(const QString &secids) {
    return http().origins().quote + QStringLiteral("/api/qt/ulist.np/get?fltt=2&fields=f2,f3,f4,f12,f13,f14&secids=") +
           secids + QStringLiteral("&_=") + milliseconds();
}

// The two ids are fixed, so the request differs between calls in its time stamp alone.
QString chengjiaoUrl() {
    return http().origins().quote +
           QStringLiteral("/api/qt/ulist.np/get?fltt=2&secids=1.000001,0.399001"
                          "&fields=f1,f2,f3,f4,f6,f12,f13,f104,f105,f106&_=") +
           milliseconds();
}

QString zijinUrl() {
    return http().origins().quote +
           QStringLiteral("/api/qt/stock/fflow/kline/get?lmt=0&klt=1&secid=1.000001&secid2=0.399001"
                          "&fields1=f1,f2,f3,f7&fields2=f51,f52,f53,f54,f55,f56,f57,f58,f59,f60,f61,f62,f63&_=") +
           milliseconds();
}

// The pieces are joined with + because QString::arg would take the %2 in "%2C" for a place marker.
QString priceUrl(const QString &secid) {
    return http().origins().quote +
           QStringLiteral("/api/qt/stock/get?invt=2&fltt=1&fields=f59%2Cf58%2Cf57%2Cf43%2Cf600&ut=") + token() +
           QStringLiteral("&wbp2u=%7C0%7C0%7C0%7Cweb&secid=") + secid + QStringLiteral("&_") + microseconds();
}

// Uses the history origin, unlike the quote requests above. `begin`, `end` and `secid` are
// inserted as given, so the caller must pass them in the form the service expects.
QString dailyKlinesUrl(const QString &secid, const QString &begin, const QString &end, int limit) {
    return http().origins().history + QStringLiteral("/api/qt/stock/kline/get?secid=") + secid +
           QStringLiteral("&ut=") + token() +
           QStringLiteral("&fields1=f1%2Cf2%2Cf3%2Cf4%2Cf5%2Cf6"
                          "&fields2=f51%2Cf52%2Cf53%2Cf54%2Cf55%2Cf56%2Cf57%2Cf58%2Cf59%2Cf60%2Cf61"
                          "&klt=101&fqt=1&beg=") +
           begin + QStringLiteral("&end=") + end + QStringLiteral("&lmt=") + QString::number(limit) +
           QStringLiteral("&_=") + milliseconds();
}

// Asks for one page of at most 100 rows; further pages are not fetched. The filter is already
// escaped and reads (MUTUAL_TYPE="005").
QString northMoneyFlowUrl() {
    return http().origins().datacenter +
           QStringLiteral("/api/data/v1/get?sortColumns=TRADE_DATE&sortTypes=-1&pageSize=100&pageNumber=1"
                          "&reportName=RPT_MUTUAL_DEALHISTORY_NEW&columns=ALL&source=WEB&client=WEB"
                          "&filter=(MUTUAL_TYPE%3D%22005%22)&_") +
           milliseconds();
}

// The text as a URI component: its UTF-8 bytes, all but letters, digits and -_.!~*'() escaped.
QString uriComponent(const QString &text) {
    // The second argument lists what stays plain besides letters, digits and -._~, which Qt never
    // escapes. So "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

QString searchSuggestUrl(const QString &input) {
    return http().origins().search +
           QStringLiteral("/api/suggest/get?type=14&token=&markettype=&mktnum=&jys=&classify=&securitytype="
                          "&status=&count=100&input=") +
           uriComponent(input) + QStringLiteral("&_=") + microseconds();
}

void traceFailure(const QString &secid, const std::exception &error) {
    qDebug().noquote() << "query_finance_item_price" << secid << "failed:" << error.what();
}

}  // namespace

using namespace market_replies;

QCoro::Task<QJsonValue> getHangqingData(QString secids) {
    co_return quotesOf(co_await http().get(hangqingUrl(secids)));
}

// Takes `secid` by value because the handler reads it after the wait, when a reference to the
// caller's text might dangle.
QCoro::Task<QString> query_finance_item_price(QString secid) {
    try {
        co_return priceOf(co_await http().get(priceUrl(secid)));
    } catch (const std::exception &error) {
        traceFailure(secid, error);
    }
    // A failed request gives an empty price instead of an exception, so a caller asking for
    // several items can go on with the rest.
    co_return QString();
}

QCoro::Task<QString> getChengjiaoData() { co_return turnoverOf(co_await http().get(chengjiaoUrl())); }

QCoro::Task<QJsonArray> getZijinData() { co_return fundFlowKlinesOf(co_await http().get(zijinUrl())); }

// Errors are not caught here, so the caller must handle them. `limit` is sent to the service as
// lmt; the reply is not cut to it in this function.
QCoro::Task<QJsonArray> getDailyKlines(QString secid, QString begin, QString end, int limit) {
    co_return dailyKlinesOf(co_await http().get(dailyKlinesUrl(secid, begin, end, limit)));
}

QCoro::Task<QJsonArray> getNorthMoneyFlow() { co_return northboundOf(co_await http().get(northMoneyFlowUrl())); }

// Takes the text as typed; escaping happens in `searchSuggestUrl`, so text escaped beforehand
// would be escaped twice.
QCoro::Task<QJsonArray> searchSuggest(QString input) {
    co_return suggestionsOf(co_await http().get(searchSuggestUrl(input)));
}
