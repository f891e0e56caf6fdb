/*
 * Holds the dashboard's figures and refreshes them from the market-data service. The constructor
 * turns the constant tables into four groups of JSON items and sets up two timers, which stay idle
 * until open() forces a first load and starts them. Each tick then runs a coroutine that returns
 * early outside trading hours, and otherwise awaits its data, stores it and emits changed().
 * Quotes are merged into the existing items, whose order stays fixed, whereas fund-flow records
 * are replaced as a whole. The clock text depends on those records and on the time they were
 * loaded.
 */
#include "pages/hangqing_state.h"

#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <optional>
#include <utility>

#include "registry.h"
#include "service/eastmoney_api.h"
#include "service/http_service.h"
#include "utils/clock.h"
#include "utils/guarded.h"
#include "utils/utils.h"

namespace {

// One row of the built-in tables. Quotes are matched by the part of `secid` after its first ".",
// not by `code`: "220.TM" has no code and is still found as "TM". That part must therefore be
// distinct across all the tables.
struct ItemDefinition {
    const char *name;
    const char *secid;
    const char *code;      // "" when the item has none
    const char *provider;  // "" when the item cannot be tapped
    const char *type;
};

// The order of rows is the order on screen and the index by which the page finds an item's labels.
constexpr ItemDefinition chinaItems[] = {
    {"中证A50", "2.930050", "930050", "", ""},     {"沪深300", "1.000300", "000300", "zz", ""},
    {"创业板", "0.399006", "399006", "gz", ""},    {"恒生科技", "124.HSTECH", "HSTECH", "", "hk"},
    {"恒生指数", "100.HSI", "HSI", "", "hk"},      {"中证500", "1.000905", "000905", "zz", ""},
    {"国证2000", "0.399303", "399303", "gz", ""},  {"科创板", "1.000688", "000688", "zz", ""},
};

constexpr ItemDefinition keyItems[] = {
    {"创成长", "0.399296", "399296", "gz", ""},    {"科创板100", "1.000698", "000698", "zz", ""},
    {"中证红利", "1.000922", "000922", "zz", ""},  {"中证消费", "1.000932", "000932", "zz", ""},
    {"全指医药", "1.000991", "000991", "zz", ""},  {"全指信息", "1.000993", "000993", "zz", ""},
    {"国证芯片", "0.980017", "980017", "gz", ""},  {"中证新能", "0.399808", "399808", "zz", ""},
    {"中证军工", "0.399967", "399967", "zz", ""},  {"北证50", "0.899050", "899050", "", ""},
    {"养老产业", "0.399812", "399812", "zz", ""},  {"十年国债", "220.TM", "", "", ""},
};

// No row here or in the next table has a provider, so these items do not open a detail page.
constexpr ItemDefinition globalItems[] = {
    {"纳斯达克", "100.NDX", "NDX", "", ""},   {"标普500", "100.SPX", "SPX", "", ""},
    {"印度", "100.SENSEX", "SENSEX", "", ""}, {"越南", "100.VNINDEX", "VNINDEX", "", ""},
    {"日本", "100.N225", "N225", "", ""},     {"韩国", "100.KS11", "KS11", "", ""},
    {"巴西", "100.BVSP", "BVSP", "", ""},     {"德国", "100.GDAXI", "GDAXI", "", ""},
};

constexpr ItemDefinition windItems[] = {
    {"黄金", "101.GC00Y", "GC00Y", "", ""},       {"原油", "102.CL00Y", "CL00Y", "", ""},
    {"美元指数", "100.UDI", "UDI", "", ""},       {"美元人民币", "133.USDCNH", "USDCNYC", "", ""},
    {"十年美债", "103.TY00Y", "TY00Y", "", ""},   {"A50期指", "104.CN00Y", "CN00Y", "", ""},
};

// Price and change start at zero and are shown that way until a quote arrives. Empty texts leave
// their key out altogether, because the page tests for the presence of `provider` to decide
// whether an item can be tapped.
QJsonObject createItem(const ItemDefinition &definition) {
    QJsonObject item{{QStringLiteral("secid"), QString::fromUtf8(definition.secid)},
                     {QStringLiteral("name"), QString::fromUtf8(definition.name)},
                     {QStringLiteral("price"), 0},
                     {QStringLiteral("zdf"), 0.0}};
    if (*definition.code)
        item.insert(QStringLiteral("code"), QString::fromUtf8(definition.code));
    if (*definition.provider)
        item.insert(QStringLiteral("provider"), QString::fromUtf8(definition.provider));
    if (*definition.type)
        item.insert(QStringLiteral("type"), QString::fromUtf8(definition.type));
    return item;
}

// Taking the table by reference keeps its length in the type, so a row can be added without
// updating a count.
template <std::size_t N>
QJsonArray createGroup(const ItemDefinition (&definitions)[N]) {
    QJsonArray group;
    for (const ItemDefinition &definition : definitions)
        group.append(createItem(definition));
    return group;
}

// Gives one text such as "2.930050,1.000300,0.399006", so that a single call asks for all the
// instruments.
QString joinedSecids(const QJsonArray &items) {
    QStringList secids;
    for (const QJsonValue &item : items)
        secids.append(item[QStringLiteral("secid")].toString());
    return secids.join(QLatin1Char(','));
}

// The quote code of a security id: what follows its first ".".
QString codeOf(const QString &secid) { return secid.section(QLatin1Char('.'), 1); }

// An empty object means that no quote matched, and applyHangqing() then leaves the item alone.
QJsonObject firstQuoteOf(const QJsonArray &quotes, const QString &code) {
    for (const QJsonValue &quote : quotes)
        if (quote[QStringLiteral("f12")].toString() == code)
            return quote.toObject();
    return {};
}

// Yuan in 亿, whole, halves away from zero; nothing for a value that is not a number.
std::optional<double> yi(const QString &value) {
    bool ok = false;
    const double yuan = value.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // "150000000" is 1.5 and becomes 2; "-250000000" is -2.5 and becomes -3.
    return std::round(yuan / 100000000.0);
}

QString noticePath() { return QStringLiteral("/system/notice/query"); }

}  // namespace

// The groups must stand in the same order as the names in groupTitle(). The timers get their
// intervals here but are not started.
HangQingDashbordState::HangQingDashbordState(QObject *parent)
    : QObject(parent),
      groups_{createGroup(chinaItems), createGroup(keyItems), createGroup(globalItems), createGroup(windItems)} {
    refreshHangqingTimer_.setInterval(quoteIntervalMs);
    refreshAstcockZijinTimer_.setInterval(zijinIntervalMs);
    // The clock signal goes out first and does not depend on the refresh, which is unforced and so
    // fetches nothing outside trading hours.
    connect(&refreshHangqingTimer_, &QTimer::timeout, this, [this] {
        Q_EMIT ticked();
        refreshAstockHangqingData();
    });
    connect(&refreshAstcockZijinTimer_, &QTimer::timeout, this, [this] { refreshZijinData(); });
}

HangQingDashbordState::~HangQingDashbordState() {
    refreshHangqingTimer_.stop();
    refreshAstcockZijinTimer_.stop();
}

// The first loads are forced so that a dashboard opened while the market is closed still shows
// figures. None of the three loads is awaited here: they can overlap, and each redraws the page
// when it is done.
void HangQingDashbordState::open() {
    loadNotices();
    refreshAstockHangqingData(true);
    refreshHangqingTimer_.start();
    refreshZijinData(true);
    refreshAstcockZijinTimer_.start();
}

// Works before and after open(): a stopped timer stays stopped, and a running one goes on with the
// new interval.
void HangQingDashbordState::setTickIntervals(int quoteMs, int zijinMs) {
    refreshHangqingTimer_.setInterval(quoteMs);
    refreshAstcockZijinTimer_.setInterval(zijinMs);
}

// `group` must be from 0 to 3; it is not checked here.
QString HangQingDashbordState::groupTitle(int group) {
    static const QStringList titles{QStringLiteral("中国股指"), QStringLiteral("重点指数"),
                                    QStringLiteral("全球股指"), QStringLiteral("国际风向")};
    return titles[group];
}

// The order must match the lines that createLineBarDatas() returns.
const QStringList &HangQingDashbordState::seriesLabels() {
    static const QStringList labels{QStringLiteral("主力"), QStringLiteral("大单"), QStringLiteral("小单")};
    return labels;
}

QJsonArray HangQingDashbordState::allItems() const {
    QJsonArray items;
    for (const QJsonArray &group : groups_)
        for (const QJsonValue &item : group)
            items.append(item);
    return items;
}

QString HangQingDashbordState::clockText() const {
    const QDateTime now = clock_now::now();
    // A record reads "2024-06-14 09:31,...".
    const QString latest = zijinRecords_.isEmpty() ? QString() : zijinRecords_.last().toString();
    // Flows loaded before today's open still show the last session: they tell nothing yet.
    const bool afterOpen = zijinLoadedAt_.date() == now.date() && zijinLoadedAt_.time() >= QTime(9, 30);
    // Flows loaded at 08:55 give an invalid date, as do flows loaded on an earlier day. Flows
    // loaded at 10:05 give the date in the first ten characters of the last record, which is an
    // earlier day if there has been no session today. With no records the date is invalid too.
    const QDate session = afterOpen ? QDate::fromString(latest.left(10), Qt::ISODate) : QDate();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("  ") + marketSessionText(now, session);
}

// Just the first notice is kept. A reply that is not an array reads as an empty one, and the
// notice then stays as it was.
QCoro::Task<> HangQingDashbordState::loadNotices() {
    const QJsonValue reply = co_await guarded(this, [] { return Registry::find<HttpService>().get(noticePath()); });
    const QJsonArray notices = reply.toArray();
    if (!notices.isEmpty())
        notice_ = notices.first().toObject();
    Q_EMIT changed();
}

// The two requests run in sequence, and one changed() covers both, so new prices appear together
// with the turnover. Without any quotes the pass ends before the turnover is asked for, and
// nothing is redrawn.
QCoro::Task<> HangQingDashbordState::refreshAstockHangqingData(bool force) {
    if (!force && !inTradeTime()) {
        refreshAstcockZijinTimer_.stop();
        co_return;
    }
    const QJsonValue quotes = co_await guarded(this, [this] { return getHangqingData(joinedSecids(allItems())); });
    if (!applyHangqing(quotes.toArray()))
        co_return;
    turnover_ = co_await guarded(this, getChengjiaoData);
    Q_EMIT changed();
}

bool HangQingDashbordState::applyHangqing(const QJsonArray &quotes) {
    if (quotes.isEmpty())
        return false;
    for (QJsonArray &group : groups_) {
        for (qsizetype i = 0; i < group.size(); ++i) {
            QJsonObject item = group[i].toObject();
            // An item without a quote in this reply keeps its earlier figures.
            const QJsonObject quote = firstQuoteOf(quotes, codeOf(item[QStringLiteral("secid")].toString()));
            if (quote.isEmpty())
                continue;
            // The service sends "-" for a figure it has not got (a halted market, a bad feed): the
            // item keeps what it showed rather than showing a false 0.
            for (const auto &[key, field] : {std::pair{QStringLiteral("price"), QStringLiteral("f2")},
                                             std::pair{QStringLiteral("zdf"), QStringLiteral("f3")}}) {
                // Each figure is judged by itself: with "-" in f2 and 1.2 in f3 the old price
                // stays and the change becomes 1.2.
                if (quote[field].isDouble())
                    item.insert(key, quote[field]);
            }
            // `item` is a copy, so the new figures are lost unless it is written back. Using the
            // same position keeps the page's labels matched to their items.
            group[i] = item;
        }
    }
    return true;
}

QCoro::Task<> HangQingDashbordState::refreshZijinData(bool force) {
    if (!force && !inTradeTime()) {
        refreshAstcockZijinTimer_.stop();
        co_return;
    }
    zijinRecords_ = co_await guarded(this, getZijinData);
    // Set together with the records and before changed(), because clockText() reads both when the
    // page redraws.
    zijinLoadedAt_ = clock_now::now();
    Q_EMIT changed();
}

// A point's x is the position of its record and not a time, so a gap in one line does not shift
// the later points or the other lines.
QList<QList<QPointF>> HangQingDashbordState::createLineBarDatas(const QJsonArray &records) {
    // Positions of 主力, 大单 and 小单 in a record's text.
    static constexpr int positions[] = {1, 5, 2};
    // Three lines come back even without records, so a caller can index them at once.
    QList<QList<QPointF>> lines(3);
    for (qsizetype i = 0; i < records.size(); ++i) {
        // In record 3, "150000000" at position 1 becomes the point (3, 2) of the first line. A
        // record too short for a position yields an empty text there, which does not read as a
        // number and adds no point.
        const QStringList values = records[i].toString().split(QLatin1Char(','));
        for (int line = 0; line < 3; ++line) {
            // A missing or unreadable value leaves a gap in its line rather than a false zero.
            const auto value = yi(values.value(positions[line]));
            if (value)
                lines[line].append(QPointF(double(i), *value));
        }
    }
    return lines;
}
