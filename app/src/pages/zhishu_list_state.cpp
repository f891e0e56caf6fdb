/*
 * Holds the index rows, fetches them in one request and sorts them in memory. Both a load and an
 * accepted heading tap end in _sort, which stores column and direction, reorders the rows and
 * emits changed. As the stored order outlives a load, a reload shows its new rows in the order
 * chosen last.
 */
#include "pages/zhishu_list_state.h"

#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"

namespace {

// A column that does not sort gets an empty sort key, which onHeadingClicked tests to ignore the
// tap.
ZhishuColumn column(const char *heading, int width, const char *key, bool sorts = true) {
    const QString k = QString::fromLatin1(key);
    return {QString::fromUtf8(heading), width, k, sorts ? k : QString()};
}

constexpr int listLimit = 100;

}  // namespace

const QList<ZhishuColumn> &ZhishuListState::columns() {
    static const QList<ZhishuColumn> columns{
        column("名称", 0, "name", false),        column("代码", 100, "code", false),
        column("报告期", 100, "zxbgq", false),    column("累积营收同比", 110, "ljyysrtbzs"),
        column("累积利润同比", 110, "ljjlytbzs"), column("单季营收同比", 110, "jdyysrtbzs"),
        column("单季营收环比", 110, "jdyysrhbzs"), column("单季利润同比", 110, "jdjlytbzs"),
        column("单季利润环比", 110, "jdjlyhbzs"), column("ROE", 100, "roe"),
        column("毛利率", 100, "mlrl"),           column("净利率", 100, "jlrl"),
        column("负债率", 100, "fzl")};
    return columns;
}

QCoro::Task<> ZhishuListState::_loadData() {
    // A paged reply: the whole envelope comes back, the rows are its `data`.
    const QJsonValue envelope = co_await guarded(this, [] {
        return Registry::find<HttpService>().post(QStringLiteral("/touzi/zhishu/query"),
                                                  QJsonObject{{QStringLiteral("limit"), listLimit}});
    });
    Q_EMIT refreshEnded();
    // A reply without a `data` array gives an empty list.
    rows_ = zhishu::objectsOf(envelope[QStringLiteral("data")]);
    _sort(sortColumn_, ascending_);
}

void ZhishuListState::_sort(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
    sortField(columns().value(column).sortKey);
    Q_EMIT changed();
}

void ZhishuListState::sortField(const QString &key) {
    if (!key.isEmpty())
        zhishu::sortRows(rows_, key, ascending_);
}

void ZhishuListState::onHeadingClicked(int column) {
    if (columns().value(column).sortKey.isEmpty())
        return;
    // From the initial column 3 descending, a tap on 3 turns it ascending; a tap on 9 then sorts
    // ascending, a second one descending.
    _sort(column, column == sortColumn_ ? !ascending_ : true);
}
