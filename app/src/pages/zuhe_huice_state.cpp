/*
 * Keeps the portfolio, the ticked benchmarks and the last backtest result, and decides when a
 * backtest runs. Weights stay texts until they are checked or sent, so half-typed input can be
 * held without loss. queryZuheShouyi checks the portfolio and then calls loadShouyidata, which
 * builds the request; ticks, removals and the confirm button enter through the former, a range
 * change in the chart through the latter. Results go through setShouyiData, whose signal updates
 * the chart. open must have set the date range before the first query reads it.
 */
#include "pages/zuhe_huice_state.h"

#include <QJsonArray>

#include "confi.h"
#include "controller/shouyili_daterange_ctl.h"
#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/clock.h"
#include "utils/decimal_text.h"
#include "utils/guarded.h"
#include "utils/show_toast.h"

namespace {

const DecimalText minWeight(1);
// Caps a single weight and also the total of the portfolio.
const DecimalText maxWeight(100);
const QString totalTooHigh = QStringLiteral("组合总比例超出100");

qint64 bdidOf(const QJsonObject &record) { return record.value(QStringLiteral("bdid")).toInteger(); }

}  // namespace

ZuHeHuiCeState::ZuHeHuiCeState(QObject *parent) : QObject(parent), shouyiData_(zhishu::emptyShouyiData()) {}

void ZuHeHuiCeState::open() {
    // Goes back 365 days, not a calendar year: from 10 March 2024 the range begins on 11 March
    // 2023.
    const QDateTime now = clock_now::now();
    Registry::find<ShouyiliDateRangeController>().updateDate(now.addDays(-365).toString(confi::inputFormat),
                                                            now.toString(confi::inputFormat));
}

QCoro::Task<> ZuHeHuiCeState::loadZhishuList() {
    zhishuList_ = co_await guarded(this, [] { return zhishu::loadIndexSummaries(); });
    Q_EMIT changed();
}

QString ZuHeHuiCeState::validateZuheItemWeight(const QString &text) {
    // Empty input is tested first to get its own message, not the one for a text that is no
    // number. Both limits are allowed: 1 and 100 pass, 0.5 does not.
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入标的比例");
    const std::optional<DecimalText> weight = DecimalText::parse(text);
    if (!weight)
        return QStringLiteral("只能输入数字");
    if (*weight < minWeight || *weight > maxWeight)
        return QStringLiteral("比例必须在1-100之间");
    return {};
}

DecimalText ZuHeHuiCeState::weightSum() const {
    DecimalText sum;
    for (const ZuheItem &item : composition_)
        sum = sum + DecimalText::parse(item.weight).value_or(DecimalText());
    return sum;
}

// Offers what is left: with items of 30 and 25 the next entry is 100 - 55 = 45. A full portfolio
// leaves 0, which validateZuheItemWeight refuses.
void ZuHeHuiCeState::resetWeightEntry() { weightEntry_ = (maxWeight - weightSum()).rounded().toString(); }

QString ZuHeHuiCeState::entryError() const {
    const QString error = validateZuheItemWeight(weightEntry_);
    // An empty error means the text has parsed, so the dereference is valid only after that test.
    // With 70 in use, 30 still fits and 31 does not. An empty portfolio needs no total check, as
    // one weight is already capped at 100.
    if (error.isEmpty() && !composition_.isEmpty() && *DecimalText::parse(weightEntry_) > maxWeight - weightSum())
        return totalTooHigh;
    return error;
}

void ZuHeHuiCeState::setWeightEntry(const QString &text) {
    weightEntry_ = text;
    // A shown message goes as soon as the entry would be taken.
    if (!weightError_.isEmpty() && entryError().isEmpty()) {
        weightError_.clear();
        Q_EMIT changed();
    }
}

void ZuHeHuiCeState::addBiaodi() {
    weightError_ = entryError();
    if (!weightError_.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();  // the message under the entry goes
    if (!selected_) {
        showErrorToast(QStringLiteral("请选择标的"), 2);
        return;
    }
    for (const ZuheItem &item : composition_) {
        if (bdidOf(item.record) == *selected_) {
            showErrorToast(QStringLiteral("标的重复"), 3);
            return;
        }
    }
    const std::optional<QJsonObject> record = findBiaodi(*selected_);
    if (!record)
        return;
    // The item gets its own copy of the record, so later ticks in zhishuList_ do not reach it.
    // Adding starts no backtest by itself.
    composition_.append({*record, DecimalText::parse(weightEntry_)->toString(1)});
    resetWeightEntry();
    Q_EMIT compositionChanged();
    Q_EMIT changed();
}

void ZuHeHuiCeState::removeBiaodi(qsizetype index) {
    if (index < 0 || index >= composition_.size())
        return;
    composition_.removeAt(index);
    // Comes after the removal, so the suggested weight includes the share just freed.
    resetWeightEntry();
    Q_EMIT compositionChanged();
    Q_EMIT changed();
    // Silent, so removing the last item empties the chart without the toast about an empty
    // portfolio.
    queryZuheShouyi(true);
}

std::optional<QJsonObject> ZuHeHuiCeState::findBiaodi(qint64 bdid) const {
    for (const QJsonObject &record : zhishuList_)
        if (bdidOf(record) == bdid)
            return record;
    return std::nullopt;
}

QCoro::Task<> ZuHeHuiCeState::queryZuheShouyi(bool silent) {
    if (composition_.isEmpty()) {
        if (!silent)
            showErrorToast(QStringLiteral("组合为空"), 2);
        // An empty portfolio clears the result even when silent, which hides the returns card. The
        // failed checks below leave the former result in place.
        setShouyiData(zhishu::emptyShouyiData());
        co_return;
    }
    for (const ZuheItem &item : composition_) {
        const QString message = validateZuheItemWeight(item.weight);
        if (!message.isEmpty()) {
            if (!silent)
                showErrorToast(item.record.value(QStringLiteral("name")).toString() + QLatin1Char(':') + message, 3);
            co_return;
        }
    }
    // Each weight has parsed by now, so the sum leaves none out. 60 and 50 make 110 and stop here;
    // exactly 100 goes on.
    if (weightSum() > maxWeight) {
        if (!silent)
            showErrorToast(totalTooHigh, 3);
        co_return;
    }
    const auto &range = Registry::find<ShouyiliDateRangeController>();
    co_await loadShouyidata(range.beginDate, range.endDate);
}

QCoro::Task<> ZuHeHuiCeState::loadShouyidata(QString begin, QString end) {
    // Needed although queryZuheShouyi tests it too, because the chart's range callback comes here
    // directly.
    if (composition_.isEmpty())
        co_return;
    QJsonArray bdList;
    for (const ZuheItem &item : composition_) {
        const std::optional<DecimalText> weight = DecimalText::parse(item.weight);
        // A range change skips the checks; a row that is no number leaves nothing to send.
        if (!weight)
            co_return;
        bdList.append(QJsonObject{{QStringLiteral("bdid"), bdidOf(item.record)}, {QStringLiteral("weight"), weight->toDouble()}});
    }
    QJsonArray bases;
    for (const qint64 bdid : baseBdids())
        bases.append(bdid);
    const QJsonObject body{{QStringLiteral("begin_date"), begin},
                           {QStringLiteral("end_date"), end},
                           {QStringLiteral("bd_list"), bdList},
                           {QStringLiteral("base_bdids"), bases}};
    // `body` lives in the coroutine's frame, so the reference in the lambda holds while the
    // request is awaited.
    const QJsonValue reply =
        co_await guarded(this, [&] { return Registry::find<HttpService>().post(QStringLiteral("/touzi/zuhe/huice"), body); });
    setShouyiData(reply.isObject() ? reply.toObject() : zhishu::emptyShouyiData());
}

QList<qint64> ZuHeHuiCeState::baseBdids() const {
    QList<qint64> ids;
    for (const QJsonObject &record : zhishuList_)
        if (record.value(QStringLiteral("checked")).toBool())
            ids.append(bdidOf(record));
    return ids;
}

void ZuHeHuiCeState::setItemWeight(qsizetype index, const QString &text) {
    // The text is stored unchecked; queryZuheShouyi validates it when a backtest is asked for.
    if (index >= 0 && index < composition_.size())
        composition_[index].weight = text;
}

void ZuHeHuiCeState::setChecked(qsizetype index, bool checked) {
    if (index < 0 || index >= zhishuList_.size())
        return;
    // The tick is kept inside the index record, where baseBdids and the page's redraw read it
    // back.
    zhishuList_[index].insert(QStringLiteral("checked"), checked);
    Q_EMIT changed();
    queryZuheShouyi(true);
}

bool ZuHeHuiCeState::hasShouyi() const {
    // A missing level reads as undefined and ends as an empty array, so an incomplete reply counts
    // as no returns.
    return !shouyiData_.value(QStringLiteral("chart_data"))[QStringLiteral("huice_values")][QStringLiteral("columns")]
                .toArray()
                .isEmpty();
}

void ZuHeHuiCeState::setShouyiData(QJsonObject data) {
    shouyiData_ = std::move(data);
    Q_EMIT shouyiChanged();
}
