/*
 * Keeps the form, the date range and the listed records of one account's transfers, and makes the
 * requests behind them. The setters store values without checking them; save checks the form,
 * posts it, announces transfersChanged and reloads the first page, and removeItem ends in the same
 * way. Both share saving_, so neither starts while the other is out. Pages arrive through
 * _loadListPage, which load_more continues from the last record held.
 */
#include "pages/jizhang/account_transfer_state.h"

#include <QJsonObject>

#include "confi.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/clock.h"
#include "utils/guarded.h"
#include "utils/save_in_flight.h"
#include "utils/show_toast.h"
#include "utils/string_extensions.h"

namespace {

HttpService &http() { return Registry::find<HttpService>(); }

}  // namespace

ZichanAccountTrasferState::ZichanAccountTrasferState(QString accountId, QObject *parent)
    : QObject(parent), accountId_(std::move(accountId)) {
    const QDateTime now = clock_now::now();
    // The 7,776,000 seconds come off the moment, and the date is taken afterwards: noon on 31
    // March of a common year gives 31 December.
    defaultBegin_ = now.addSecs(-defaultRangeSeconds).date();
    date_ = now.date().toString(confi::inputFormat);
    endDate_ = date_;
    beginDate_ = defaultBegin_.toString(confi::inputFormat);
}

std::optional<QString> ZichanAccountTrasferState::validatePrice(const QString &amount) {
    if (amount.trimmed().isEmpty())
        return QStringLiteral("请输入金额");
    bool isNumber = false;
    // The whole text has to read as a number, so "12a" leaves isNumber false.
    amount.toDouble(&isNumber);
    if (!isNumber)
        return QStringLiteral("金额只能是数字");
    if (StringUtils::isInValidateDecimal(amount))
        return QStringLiteral("金额小数点不能超过3位");
    return std::nullopt;
}

QCoro::Task<> ZichanAccountTrasferState::save() {
    if (saving_)
        co_return;
    // A refused amount leaves as a signal, since its message belongs under the field; the date
    // refusals below are toasts.
    if (const std::optional<QString> refusal = validatePrice(amount_)) {
        Q_EMIT amountRefused(*refusal);
        co_return;
    }
    if (date_.isEmpty()) {
        showToastForAllPlatform(QStringLiteral("请输入日期"), 2);
        co_return;
    }
    if (!QDate::fromString(date_, confi::inputFormat).isValid()) {
        showToastForAllPlatform(QStringLiteral("请输入正确格式的日期"), 2);
        co_return;
    }
    // Built before the request suspends, so typing meanwhile does not alter what is sent. The
    // direction goes out one higher than it is held: 0 as 1, 1 as 2.
    const QJsonObject transfer{{QStringLiteral("mark"), remark_},
                               {QStringLiteral("create_time"), date_},
                               {QStringLiteral("account_id"), accountId_},
                               {QStringLiteral("change_type"), direction_ + 1},
                               {QStringLiteral("currency"), currency_},
                               {QStringLiteral("amount"), amount_}};
    // Placed after the checks, so a refused form never counts as a save in progress. It lives to
    // the end of the coroutine, reload included.
    const SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] { return http().post(QStringLiteral("/jizhang/transfer/add"), transfer); });
    Q_EMIT transfersChanged();
    resetForm();
    showToastForAllPlatform(QStringLiteral("保存成功!"), 1);
    co_await _loadListPage(0);
}

void ZichanAccountTrasferState::resetForm() {
    amount_.clear();
    remark_.clear();
    Q_EMIT changed();
}

QCoro::Task<> ZichanAccountTrasferState::_loadListPage(qint64 lastId) {
    const QJsonObject query{{QStringLiteral("account_id"), accountId_},
                            {QStringLiteral("last_id"), lastId},
                            {QStringLiteral("begin_date"), beginDate_},
                            {QStringLiteral("end_date"), endDate_}};
    // A paged reply: the whole envelope comes back, with `has_next` beside the records.
    const QJsonValue envelope =
        co_await guarded(this, [&] { return http().post(QStringLiteral("/jizhang/transfer/query"), query); });
    const QJsonArray page = envelope[QStringLiteral("data")].toArray();
    // Id 0 starts the list afresh; another id appends, so records already listed stay in place.
    if (lastId == 0)
        records_ = page;
    else
        for (const QJsonValue &record : page)
            records_.append(record);
    // A reply without has_next reads as false, which ends load_more.
    hasNext_ = envelope[QStringLiteral("has_next")].toBool();
    Q_EMIT changed();
}

QCoro::Task<> ZichanAccountTrasferState::load_more() {
    if (!hasNext_ || records_.isEmpty())
        co_return;
    // Going through QVariant reads the id whether it was sent as a number or as text.
    co_await _loadListPage(records_.last()[QStringLiteral("id")].toVariant().toLongLong());
}

QCoro::Task<> ZichanAccountTrasferState::removeItem(qint64 id) {
    if (saving_)
        co_return;
    const SaveInFlight inFlight(this, saving_);
    // The body is an array holding the one id, not an object.
    co_await guarded(this, [&] { return http().post(QStringLiteral("/jizhang/transfer/del"), QJsonArray{id}); });
    Q_EMIT transfersChanged();
    co_await _loadListPage(0);
}

void ZichanAccountTrasferState::setDirection(int direction) {
    direction_ = direction;
    resetForm();
}

void ZichanAccountTrasferState::setCurrency(const QString &code) {
    currency_ = code.isEmpty() ? defaultCurrency : code;
    Q_EMIT changed();
}

void ZichanAccountTrasferState::setDate(const QString &text) {
    date_ = text;
    Q_EMIT changed();
}

void ZichanAccountTrasferState::setBeginDate(const QString &text) {
    // Nothing is fetched here; the new range applies from the next page request.
    beginDate_ = text;
    Q_EMIT changed();
}

void ZichanAccountTrasferState::setEndDate(const QString &text) {
    endDate_ = text;
    Q_EMIT changed();
}
