#include "pages/global_index_shouyili_state.h"

#include <QJsonArray>
#include <algorithm>
#include <optional>
#include <utility>

#include "confi.h"
#include "service/eastmoney_api.h"
#include "utils/clock.h"
#include "utils/guarded.h"
#include "utils/request_owner.h"

namespace {

// Ranges longer than this ask only for a short window at each end instead of every day.
constexpr qint64 longRangeDays = 365;

QString dayText(const QDateTime &time) { return time.toString(confi::intInputFormat); }

QString secidOf(const QJsonObject &asset) { return asset.value(QLatin1String("secid")).toString(); }

ItemShouyili flatItemOf(const QJsonObject &asset) {
    return ItemShouyili{asset.value(QLatin1String("name")).toString(), secidOf(asset), 0.0};
}

// Position 2 of a daily kline text is the day's close; nothing when it does not read as a number
// (the service sends "-" for a day it has no close for).
std::optional<double> closeOf(const QJsonValue &kline) {
    bool ok = false;
    const double close = kline.toString().split(QLatin1Char(',')).value(2).toDouble(&ok);
    return ok ? std::optional(close) : std::nullopt;
}

// A start value of 0 gives no meaningful ratio, and a close that did not read gives none either:
// both count as flat, like an asset without records, never as a fall to nothing.
double rateBetween(const QJsonValue &first, const QJsonValue &last) {
    const std::optional<double> a = closeOf(first);
    const std::optional<double> c = closeOf(last);
    return !a || !c || *a == 0.0 ? 0.0 : (*c - *a) / *a;
}

qint64 wholeDaysBetween(const QDateTime &begin, const QDateTime &end) { return begin.msecsTo(end) / 86400000; }

void sortBestFirst(QList<ItemShouyili> &items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const ItemShouyili &a, const ItemShouyili &b) { return a.rate > b.rate; });
}

QJsonObject asset(const char *name, const char *secid) {
    return {{QStringLiteral("name"), QString::fromUtf8(name)}, {QStringLiteral("secid"), QString::fromLatin1(secid)}};
}

}  // namespace

GlobalIndexShouyiliState::GlobalIndexShouyiliState(QObject *parent) : QObject(parent) {
    end_ = clock_now::now();
    begin_ = end_.addDays(-30);
}

QStringList GlobalIndexShouyiliState::rangeLabels() {
    return {QStringLiteral("近一月"), QStringLiteral("近一周"), QStringLiteral("今年"), QStringLiteral("近三年"),
            QStringLiteral("自定")};
}

QList<QJsonObject> GlobalIndexShouyiliState::assets() {
    return {asset("沪深300", "1.000300"),  asset("创业板", "0.399006"),   asset("恒生科技", "124.HSTECH"),
            asset("恒生指数", "100.HSI"),  asset("中证500", "1.000905"),  asset("中证红利", "1.000922"),
            asset("中证消费", "1.000932"), asset("全指医药", "1.000991"), asset("全指信息", "1.000993"),
            asset("中证新能", "0.399808"), asset("十年国债", "220.TM"),   asset("纳斯达克", "100.NDX"),
            asset("标普500", "100.SPX"),   asset("印度", "100.SENSEX"),   asset("越南", "100.VNINDEX"),
            asset("日本", "100.N225"),     asset("韩国", "100.KS11"),     asset("巴西", "100.BVSP"),
            asset("德国", "100.GDAXI"),    asset("黄金", "101.GC00Y"),    asset("原油", "102.CL00Y"),
            asset("十年美债", "103.TY00Y")};
}

QCoro::Task<> GlobalIndexShouyiliState::selectRange(int index) {
    const QDateTime now = clock_now::now();
    end_ = now;
    switch (index) {
    case 0: begin_ = now.addDays(-30); break;
    case 1: begin_ = now.addDays(-7); break;
    case 2: begin_ = QDateTime(QDate(now.date().year(), 1, 1), now.time()); break;
    default: begin_ = now.addDays(-1095); break;
    }
    selected_ = index;
    return getData();
}

QCoro::Task<> GlobalIndexShouyiliState::selectCustomRange(QDate begin, QDate end) {
    begin_ = begin.startOfDay();
    end_ = end.startOfDay();
    selected_ = customRange;
    return getData();
}

QCoro::Task<> GlobalIndexShouyiliState::getData() {
    const quint64 pass = ++generation_;
    const QDateTime begin = begin_;
    const QDateTime end = end_;
    // The range shows at once; the bars follow when the pass is done.
    Q_EMIT changed();
    QList<ItemShouyili> results;
    const QList<QJsonObject> all = assets();
    for (const QJsonObject &asset : all) {
        ItemShouyili item = co_await guarded(this, [&] { return getItemShouyili(asset, begin, end); });
        if (pass != generation_)
            co_return;
        results.append(std::move(item));
    }
    sortBestFirst(results);
    items_ = std::move(results);
    Q_EMIT changed();
}

QCoro::Task<ItemShouyili> GlobalIndexShouyiliState::getItemShouyili(QJsonObject asset, QDateTime begin,
                                                                    QDateTime end) {
    ItemShouyili item = flatItemOf(asset);
    const RequestOwner owner = RequestOwner::current();  // the later requests are the same screen's
    if (wholeDaysBetween(begin, end) > longRangeDays) {
        // The start value is the first close from the day before begin; the end value the last
        // close up to end. Two short windows find them without fetching years of days.
        const QJsonArray first = co_await RequestOwner::startFor(owner, [&] {
            return getDailyKlines(item.secid, dayText(begin.addDays(-1)), dayText(begin.addDays(5)), 100);
        });
        if (first.isEmpty())
            co_return item;
        const QJsonArray last = co_await RequestOwner::startFor(
            owner, [&] { return getDailyKlines(item.secid, dayText(end.addDays(-5)), dayText(end), 100); });
        if (!last.isEmpty())
            item.rate = rateBetween(first.first(), last.last());
        co_return item;
    }
    const QJsonArray all = co_await RequestOwner::startFor(
        owner, [&] { return getDailyKlines(item.secid, dayText(begin.addDays(-1)), dayText(end), 1000); });
    if (all.size() > 1)
        item.rate = rateBetween(all.first(), all.last());
    co_return item;
}
