/*
 * Asks the backend for the benchmarks an account can be set against and for the chart of its
 * return beside the chosen ones. Loading the list seeds the selection with the benchmarks flagged
 * `checked` and then requests the chart. Toggling a benchmark, changing the rate type or picking a
 * range stores the choice first and then requests the chart again, so the request body is built
 * from the new state. `changed` announces the choices, `chartChanged` the data.
 */
#include "pages/jizhang/account_performance_state.h"

#include <QJsonArray>

#include "pages/zhishu_records.h"
#include "registry.h"
#include "repository/account_view_storage.h"
#include "service/http_service.h"
#include "utils/guarded.h"

namespace {

HttpService &http() { return Registry::find<HttpService>(); }

qint64 bdidOf(const QJsonObject &baseline) { return baseline.value(QStringLiteral("bdid")).toInteger(); }

// An open end goes as JSON null until the user has picked a range.
QJsonValue dateValue(const std::optional<QString> &date) { return date ? QJsonValue(*date) : QJsonValue(); }

// A missing or differently shaped `chart_data` reads as an empty array here, so such a reply
// counts as one without dates.
bool hasDates(const QJsonObject &chart) {
    return !chart.value(QStringLiteral("chart_data"))[QStringLiteral("huice_dates")].toArray().isEmpty();
}

}  // namespace

AccountPerformanceViewState::AccountPerformanceViewState(QString accountIds, QObject *parent)
    : QObject(parent), accountKey_(accountIds), accountIds_(accountIds.split(QLatin1Char(','))),
      chartData_(zhishu::emptyShouyiData()) {
    // Stored text is taken over only when it is one of the two known rate types; anything else
    // leaves the default.
    if (const QString stored = account_view_storage::rateType(accountKey_);
        stored == timeWeighted || stored == moneyWeighted)
        rateType_ = stored;
}

QCoro::Task<> AccountPerformanceViewState::loadBaselist() {
    const QJsonValue reply =
        co_await guarded(this, [] { return http().get(QStringLiteral("/jizhang/performance/get_baselist")); });
    baselines_ = zhishu::objectsOf(reply);
    selected_.append(getCheckedItems());
    Q_EMIT changed();
    loadData(selected_);
}

QList<qint64> AccountPerformanceViewState::getCheckedItems() const {
    QList<qint64> checked;
    for (const QJsonObject &baseline : baselines_)
        if (baseline.value(QStringLiteral("checked")).toBool())
            checked.append(bdidOf(baseline));
    return checked;
}

QCoro::Task<> AccountPerformanceViewState::loadData(QList<qint64> bdids) {
    // The number is taken before the wait and compared after it. If request 4 is out when a toggle
    // sends request 5, reply 4 finds `generation_` at 5 and leaves the chart alone.
    const quint64 pass = ++generation_;
    QJsonArray bases;
    for (const qint64 bdid : bdids)
        bases.append(bdid);
    const QJsonObject body{{QStringLiteral("begin_date"), dateValue(beginDate_)},
                           {QStringLiteral("end_date"), dateValue(endDate_)},
                           {QStringLiteral("base_bdids"), bases},
                           {QStringLiteral("account_ids"), QJsonArray::fromStringList(accountIds_)},
                           {QStringLiteral("rate_type"), rateType_}};
    const QJsonValue reply =
        co_await guarded(this, [&] { return http().post(QStringLiteral("/jizhang/performance/chart"), body); });
    if (pass != generation_)
        co_return;
    chartData_ = reply.isObject() ? reply.toObject() : zhishu::emptyShouyiData();
    answered_ = true;
    // Once true this stays true, so a later range without dates cannot bring the notice back.
    seriesShown_ = seriesShown_ || hasDates(chartData_);
    Q_EMIT chartChanged();
}

void AccountPerformanceViewState::toggleBaseline(qint64 bdid) {
    // `removeOne` is false when the id was not chosen. From [3, 7], toggling 3 gives [7], and
    // toggling it again gives [7, 3].
    if (!selected_.removeOne(bdid))
        selected_.append(bdid);
    Q_EMIT changed();
    loadData(selected_);
}

void AccountPerformanceViewState::setRateType(const QString &rateType) {
    rateType_ = rateType;
    account_view_storage::setRateType(accountKey_, rateType);
    Q_EMIT changed();
    loadData(selected_);
}

void AccountPerformanceViewState::setRange(const QString &begin, const QString &end) {
    // Even an empty text fills the optional: an open end then goes out as "" instead of null, and
    // `showsNotice` is false from here on.
    beginDate_ = begin;
    endDate_ = end;
    loadData(selected_);
}

QStringList AccountPerformanceViewState::selectedNames() const {
    QStringList names;
    // The outer loop runs over the selection, which gives the order of choosing; an id that no
    // baseline carries adds no name.
    for (const qint64 bdid : selected_)
        for (const QJsonObject &baseline : baselines_)
            if (bdidOf(baseline) == bdid)
                names.append(baseline.value(QStringLiteral("name")).toString());
    return names;
}
