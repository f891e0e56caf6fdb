/*
 * Fetches one strategy's detail and keeps it as raw JSON, from which the accessors pick their
 * parts at each call. Before the reply, and for parts the reply lacks, they return empty objects
 * and arrays, so readers need no check of their own. changed is emitted once both the detail and
 * the chart data are in place.
 */
#include "pages/celue_detail_state.h"

#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"

namespace {

QJsonObject emptyDetail() {
    return {{QStringLiteral("info"), QJsonObject()},
            {QStringLiteral("exchange_info"),
             QJsonObject{{QStringLiteral("target"), QJsonArray()}, {QStringLiteral("change_sign"), QJsonArray()}}}};
}

}  // namespace

CeNueDetailState::CeNueDetailState(QString id, QObject *parent)
    : QObject(parent), id_(std::move(id)), detail_(emptyDetail()), chartData_(zhishu::emptyShouyiData()) {}

QCoro::Task<> CeNueDetailState::_loadData() {
    const QString path = QStringLiteral("/touzi/celue/get/") + id_;
    // The lambda may hold `path` by reference because the local lives in the coroutine's frame
    // across the wait.
    const QJsonValue reply = co_await guarded(this, [&] { return Registry::find<HttpService>().get(path); });
    detail_ = reply.toObject();
    // Without an object here the chart data stays as it was.
    const QJsonValue yeji = detail_.value(QStringLiteral("yeji_data"));
    if (yeji.isObject())
        chartData_ = yeji.toObject();
    Q_EMIT changed();
}

QString CeNueDetailState::operationOf(const QJsonValue &weight) {
    return zhishu::numberOf(weight).value_or(0.0) > 0 ? QStringLiteral("买入") : QStringLiteral("卖出");
}

QString CeNueDetailState::changeSignTitle(const QJsonObject &exchangeInfo) {
    const QString title = QStringLiteral("最新调仓");
    if (exchangeInfo.value(QStringLiteral("change_sign")).toArray().isEmpty())
        return title;
    const QJsonValue day = exchangeInfo.value(QStringLiteral("day"));
    return title + QStringLiteral("【") + (day.isString() ? day.toString() : QStringLiteral("--")) + QStringLiteral("】");
}
