/*
 * Holds the index list with the user's ticks, and the returns fetched for them. A tick is stored
 * as "checked" inside the index's own JSON record; bdids() reads the ticks back, and both
 * showsChart() and the request body rest on it. The date range lives in the registry's
 * ShouyiliDateRangeController, which open() fills before the page starts loading.
 */
#include "pages/zhishu_compare_state.h"

#include <QJsonArray>

#include "confi.h"
#include "controller/shouyili_daterange_ctl.h"
#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/clock.h"
#include "utils/guarded.h"

ZhishuCompareState::ZhishuCompareState(QObject *parent) : QObject(parent), shouyiData_(zhishu::emptyShouyiData()) {}

void ZhishuCompareState::open() {
    const QDateTime now = clock_now::now();
    Registry::find<ShouyiliDateRangeController>().updateDate(now.addDays(-365).toString(confi::inputFormat),
                                                            now.toString(confi::inputFormat));
}

QCoro::Task<> ZhishuCompareState::loadZhishuList() {
    zhishuList_ = co_await guarded(this, [] { return zhishu::loadIndexSummaries(); });
    Q_EMIT changed();
}

QCoro::Task<> ZhishuCompareState::loadShouyidata(QString begin, QString end) {
    QJsonArray ids;
    for (const qint64 bdid : bdids())
        ids.append(bdid);
    const QJsonObject body{
        {QStringLiteral("bdids"), ids}, {QStringLiteral("begin_date"), begin}, {QStringLiteral("end_date"), end}};
    // The lambda borrows body, which stays in the coroutine's frame until the awaited request is
    // over.
    const QJsonValue reply = co_await guarded(this, [&] {
        return Registry::find<HttpService>().post(QStringLiteral("/touzi/zhishu/get_shouyili_list"), body);
    });
    // A reply that is not a JSON object becomes an empty one, replacing the earlier returns.
    shouyiData_ = reply.toObject();
    Q_EMIT shouyiChanged();
}

QList<qint64> ZhishuCompareState::bdids() const {
    QList<qint64> ids;
    for (const QJsonObject &record : zhishuList_)
        if (record.value(QStringLiteral("checked")).toBool())
            ids.append(record.value(QStringLiteral("bdid")).toInteger());
    return ids;
}

void ZhishuCompareState::setChecked(qsizetype index, bool checked) {
    if (index < 0 || index >= zhishuList_.size())
        return;
    zhishuList_[index].insert(QStringLiteral("checked"), checked);
    // Emitted before the request starts, so boxes and card are redrawn without waiting for the
    // reply.
    Q_EMIT changed();
    if (showsChart()) {
        const auto &range = Registry::find<ShouyiliDateRangeController>();
        loadShouyidata(range.beginDate, range.endDate);
    }
}
