/*
 * Loads one index's detail, prepares it for display and keeps the sort order of its two tables.
 * _loadData fills all parts from a single reply, and loadShouyidata later replaces only the
 * returns. The returns request needs the bdid found in that reply, so a range chosen earlier waits
 * in pendingRange_ until _loadData takes it up. Sorting reorders the stored rows themselves, and
 * changed tells the page to read them again.
 */
#include "pages/zhishu_detail_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "confi.h"
#include "controller/shouyili_daterange_ctl.h"
#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/clock.h"
#include "utils/guarded.h"

namespace {

// The cell key doubles as the sort key. Passing false for sorts leaves the sort key empty, which
// the page and the sort methods test to tell that a column does not sort.
ZhishuColumn column(const char *heading, int width, const char *key, bool sorts = true) {
    const QString k = QString::fromLatin1(key);
    return {QString::fromUtf8(heading), width, k, sorts ? k : QString()};
}

// Industries: few of them keep every one above this; eleven or more only the larger ones.
constexpr qsizetype manyIndustries = 11;
constexpr double fewKeptAbove = 1.5;
constexpr double manyKeptFrom = 3.5;

}  // namespace

ZhishuDetailState::ZhishuDetailState(QString code, QString provider, QObject *parent)
    : QObject(parent), code_(std::move(code)), provider_(std::move(provider)), shouyiData_(zhishu::emptyShouyiData()) {}

const QList<ZhishuColumn> &ZhishuDetailState::chengfenguColumns() {
    // Positions here are the column numbers that _sort receives and chengfenguSortColumn_ stores,
    // so inserting or moving a column changes what its initial 3 points to.
    static const QList<ZhishuColumn> columns{
        column("名称", 0, "stock_name", false),  column("代码", 100, "stock_code", false),
        column("权重", 80, "weight"),            column("报告期", 120, "baogaoqi", false),
        column("累积营收同比", 120, "ljyysrtbzzl"), column("累积利润同比", 120, "ljjlrtbzzl"),
        column("单季营收同比", 120, "djyysrtbzzl"), column("单季营收环比", 120, "djyysrhbzzl"),
        column("单季利润同比", 120, "djjlrtbzzl"), column("单季利润环比", 120, "djjlrhbzzl"),
        column("ROE", 80, "jzcsyl"),             column("毛利率", 80, "mll"),
        column("净利率", 80, "jll"),              column("负债率", 80, "fzl")};
    return columns;
}

const QList<ZhishuColumn> &ZhishuDetailState::founderColumns() {
    // foundSortColumn_ starts at 2, which is xs_cost in this list; _loadData sorts by that key, so
    // the two must stay in step.
    static const QList<ZhishuColumn> columns{column("名称", 0, "name", false), column("代码", 100, "code", false),
                                             column("总费率(%)", 100, "xs_cost"), column("规模(亿)", 100, "guimo"),
                                             column("类型", 100, "type")};
    return columns;
}

void ZhishuDetailState::open() {
    // One reading of the clock serves both ends, so they stay 365 days apart even around midnight.
    const QDateTime now = clock_now::now();
    Registry::find<ShouyiliDateRangeController>().updateDate(now.addDays(-365).toString(confi::inputFormat),
                                                            now.toString(confi::inputFormat));
}

QCoro::Task<> ZhishuDetailState::_loadData() {
    const QString path = QStringLiteral("/touzi/zhishu/get/%1/%2").arg(code_, provider_);
    const QJsonObject detail = (co_await guarded(this, [&] { return Registry::find<HttpService>().get(path); })).toObject();
    info_ = detail.value(QStringLiteral("info")).toObject();
    chengfengu_ = zhishu::objectsOf(detail.value(QStringLiteral("chengfenguList")));
    founds_ = zhishu::objectsOf(detail.value(QStringLiteral("founds")));
    // Puts the funds in the order that the initial sort column promises, using the current
    // foundAscending_. The constituents keep the order of the reply.
    sortFieldFound(QStringLiteral("xs_cost"));
    const QJsonValue hangye = info_.value(QStringLiteral("hangye_data"));
    // The industries arrive as JSON text inside the JSON reply and are parsed a second time; a
    // value that is not a string is treated as an empty list.
    industries_ = keptIndustries(hangye.isString() ? hangye.toString() : QStringLiteral("[]"));
    shouyiData_ = detail.value(QStringLiteral("syl_week")).toObject();
    Q_EMIT shouyiChanged();
    Q_EMIT changed();
    // The signals go out first, so the page shows the detail without waiting for this second
    // request. The exchange empties pendingRange_ before the call; if the reply named no bdid,
    // loadShouyidata stores the range again and returns.
    if (const std::optional<std::pair<QString, QString>> range = std::exchange(pendingRange_, std::nullopt))
        co_await loadShouyidata(range->first, range->second);
}

// begin and end are taken by value because the lambda below refers to them while the coroutine is
// suspended.
QCoro::Task<> ZhishuDetailState::loadShouyidata(QString begin, QString end) {
    // Going through QVariant accepts the id as a number or as text: 42 and "42" both give "42",
    // and a missing id gives an empty string.
    const QString bdid = info_.value(QStringLiteral("bdid")).toVariant().toString();
    if (bdid.isEmpty()) {
        // The detail, which names the index's id, has not come: the range waits for it.
        pendingRange_ = {begin, end};
        co_return;
    }
    const QString path = QStringLiteral("/touzi/zhishu/get_shouyili/") + bdid;
    const QJsonValue reply = co_await guarded(this, [&] {
        return Registry::find<HttpService>().get(path, {{QStringLiteral("begin_date"), begin},
                                                        {QStringLiteral("end_date"), end}});
    });
    shouyiData_ = reply.toObject();
    Q_EMIT shouyiChanged();
}

// The text "12.5" gives 12.5, while "12.5%" does not parse as a whole and gives 0.
double ZhishuDetailState::getFrom(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined())
        return 0.0;
    if (value.isDouble())
        return value.toDouble();
    // A text that reads as no number counts as 0, so that its industry drops out of the pie.
    return value.toVariant().toString().trimmed().toDouble();
}

QList<Industry> ZhishuDetailState::keptIndustries(const QString &hangyeData) {
    const QJsonArray all = QJsonDocument::fromJson(hangyeData.toUtf8()).array();
    // The count is taken from the whole list, before any entry is dropped.
    const bool many = all.size() >= manyIndustries;
    QList<Industry> kept;
    for (const QJsonValue &entry : all) {
        const Industry industry{entry[QStringLiteral("name")].toString(), getFrom(entry[QStringLiteral("value")])};
        // With 10 entries, 1.5 is dropped and 1.6 kept; with 11, 3.4 is dropped and 3.5 kept.
        if (many ? industry.value >= manyKeptFrom : industry.value > fewKeptAbove)
            kept.append(industry);
    }
    // The stable sort leaves industries of equal value in the order of the reply.
    std::stable_sort(kept.begin(), kept.end(), [](const Industry &a, const Industry &b) { return a.value > b.value; });
    return kept;
}

QString ZhishuDetailState::industryLabel(const Industry &industry) {
    // A five-character name gets no label at 4.9 but does at 5; a four-character name is labelled
    // at either value.
    if (industry.name.size() > 4 && industry.value < 5)
        return {};
    return industry.name + QLatin1Char(':') + QString::number(industry.value, 'f', 1) + QLatin1Char('%');
}

void ZhishuDetailState::_sort(int column, bool ascending) {
    // Column and direction are stored first because sortField reads the direction from the member.
    // A column without a sort key still becomes the current one, but the rows stay as they are.
    chengfenguSortColumn_ = column;
    chengfenguAscending_ = ascending;
    sortField(chengfenguColumns().value(column).sortKey);
    Q_EMIT changed();
}

void ZhishuDetailState::sortField(const QString &key) {
    if (!key.isEmpty())
        zhishu::sortRows(chengfengu_, key, chengfenguAscending_);
}

void ZhishuDetailState::_sortForFound(int column, bool ascending) {
    // Stored before sorting, since sortFieldFound reads foundAscending_.
    foundSortColumn_ = column;
    foundAscending_ = ascending;
    sortFieldFound(founderColumns().value(column).sortKey);
    Q_EMIT changed();
}

void ZhishuDetailState::sortFieldFound(const QString &key) {
    if (!key.isEmpty())
        zhishu::sortRows(founds_, key, foundAscending_);
}
