/*
 * Holds the account list, the merge mode and the add or edit form, and carries the user's actions
 * to the backend and the navigator. The ticks of merge mode live inside the account records
 * themselves, so replacing the list replaces them too. The form is filled by `startAdd` or
 * `startEdit`, which also set the mode that decides where `doSave` posts. Saving and deleting both
 * end in a reload, so the list shown comes from the backend and is not patched locally.
 */
#include "pages/jizhang/account_state.h"

#include <QJsonArray>
#include <QPointer>
#include <cmath>

#include "confi.h"
#include "navigator.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/clock.h"
#include "utils/guarded.h"
#include "utils/save_in_flight.h"
#include "utils/show_toast.h"

namespace {

const QString checkedKey = QStringLiteral("checked");
const QString detailRoute = QStringLiteral("/jizhang/account/detail");

// Going through a variant gives text for numbers and strings alike; a missing key gives "".
QString textOf(const QJsonObject &record, const char *key) {
    return record.value(QLatin1String(key)).toVariant().toString();
}

QString today() { return clock_now::now().date().toString(confi::inputFormat); }

}  // namespace

JizhangAccountListState::JizhangAccountListState(QObject *parent) : QObject(parent) { form_.date = today(); }

QString JizhangAccountListState::nameError(const QString &name) {
    return name.trimmed().isEmpty() ? QStringLiteral("请输入账户名称") : QString();
}

QString JizhangAccountListState::amountError(const QString &amount) {
    if (amount.trimmed().isEmpty())
        return QStringLiteral("请输入初始金额");
    // Any decimal number, with sign and exponent: the backend judges the finer points.
    bool ok = false;
    const double value = amount.toDouble(&ok);
    return ok && std::isfinite(value) ? QString() : QStringLiteral("只能输入数字");
}

QString JizhangAccountListState::idText(const QJsonObject &account) { return textOf(account, "id"); }

QString JizhangAccountListState::netAssetsText(const QJsonObject &account) {
    const QString netAssets = textOf(account, "jzc");
    return netAssets.isEmpty() ? QString() : netAssets + QLatin1Char(' ') + textOf(account, "jzc_currency");
}

QCoro::Task<> JizhangAccountListState::_loadData() {
    const QJsonValue reply = co_await guarded(
        this, [] { return Registry::find<HttpService>().get(QStringLiteral("/jizhang/accounts")); });
    // The old records go only after the reply is there, so the list stays readable during the
    // wait. A reply that is no array leaves the list empty.
    accounts_.clear();
    for (const QJsonValue &record : reply.toArray())
        accounts_.append(record.toObject());
    Q_EMIT changed();
}

QCoro::Task<> JizhangAccountListState::_onRefresh() {
    // Waiting for the reload puts `refreshEnded` after the list's own `changed`.
    co_await _loadData();
    Q_EMIT refreshEnded();
}

void JizhangAccountListState::onMergePressed() {
    // The first press only switches the mode on; a press in merge mode gathers the ticks.
    if (!mergeMode_) {
        mergeMode_ = true;
        Q_EMIT changed();
        return;
    }
    QStringList ids;
    for (qsizetype i = 0; i < accounts_.size(); ++i)
        if (isChecked(i))
            ids << idText(accounts_[i]);
    // With fewer than two ticks merge mode stays on, so the user can tick another account and
    // press again.
    if (ids.size() < 2) {
        showErrorToast(QStringLiteral("至少选择两个账户"));
        return;
    }
    // Ticked ids 3 and 8 travel as "3,8". The callback runs when the detail route is left, by
    // which time this state may be gone, hence the guarded pointer.
    Registry::find<Navigator>().toNamed(detailRoute, {{QStringLiteral("id"), ids.join(QLatin1Char(','))}},
                                        [self = QPointer(this)](const QVariant &) {
                                            if (self)
                                                self->cancelMerge();
                                        });
}

void JizhangAccountListState::cancelMerge() {
    mergeMode_ = false;
    for (QJsonObject &account : accounts_)
        account.insert(checkedKey, false);
    Q_EMIT changed();
}

bool JizhangAccountListState::isChecked(qsizetype index) const {
    // `value` gives an empty record for an index outside the list, so the answer is then false.
    return accounts_.value(index).value(checkedKey).toBool();
}

void JizhangAccountListState::setChecked(qsizetype index, bool checked) {
    if (index < 0 || index >= accounts_.size())
        return;
    accounts_[index].insert(checkedKey, checked);
    Q_EMIT changed();
}

void JizhangAccountListState::openDetail(qsizetype index) const {
    // `at` needs an index inside the list; unlike `setChecked`, nothing here filters a bad one.
    Registry::find<Navigator>().toNamed(detailRoute, {{QStringLiteral("id"), idText(accounts_.at(index))}});
}

void JizhangAccountListState::startAdd() {
    // `editedId_` may keep an earlier account's id, which does no harm because `doSave` reads it
    // only in "update" mode.
    formMode_ = QStringLiteral("add");
    resetForm();
}

void JizhangAccountListState::startEdit(qsizetype index) {
    const QJsonObject &account = accounts_.at(index);
    // The values follow the member order of `Form`. The currency is left empty here because
    // `setCurrency` fills it next, with CNY when the record names none.
    form_ = {textOf(account, "name"), textOf(account, "init_amount"), textOf(account, "init_amount_date"),
             textOf(account, "mark"), QString()};
    setCurrency(textOf(account, "init_currency"));
    formMode_ = QStringLiteral("update");
    editedId_ = idText(account);
    nameMessage_.clear();
    amountMessage_.clear();
    Q_EMIT formChanged();
}

void JizhangAccountListState::resetForm() {
    form_ = Form{};
    form_.date = today();
    nameMessage_.clear();
    amountMessage_.clear();
    Q_EMIT formChanged();
}

void JizhangAccountListState::setName(const QString &text) {
    form_.name = text;
    forgetMended(nameMessage_, nameError(text));
}

void JizhangAccountListState::setAmount(const QString &text) {
    form_.amount = text;
    forgetMended(amountMessage_, amountError(text));
}

void JizhangAccountListState::forgetMended(QString &message, const QString &checked) {
    // Typing can only remove a message, never raise or change one: new messages come from
    // `doSave`.
    if (message.isEmpty() || !checked.isEmpty())
        return;
    message.clear();
    Q_EMIT formChanged();
}

void JizhangAccountListState::setCurrency(const QString &code) {
    form_.currency = code.isEmpty() ? QStringLiteral("CNY") : code;
}

void JizhangAccountListState::setDate(const QString &text) {
    form_.date = text;
    Q_EMIT formChanged();
}

QCoro::Task<> JizhangAccountListState::doSave() {
    // A second press while a save is out is dropped, so one form is not posted twice.
    if (saving_)
        co_return;
    // Both checks run before either can stop the save, so a form with two bad fields shows both
    // messages at once. The date has no message of its own and is reported by a toast.
    nameMessage_ = nameError(form_.name);
    amountMessage_ = amountError(form_.amount);
    Q_EMIT formChanged();
    if (!nameMessage_.isEmpty() || !amountMessage_.isEmpty())
        co_return;
    if (form_.date.isEmpty()) {
        showErrorToast(QStringLiteral("请输入初始日期"));
        co_return;
    }
    if (!QDate::fromString(form_.date, confi::inputFormat).isValid()) {
        showErrorToast(QStringLiteral("请输入正确格式的初始日期"));
        co_return;
    }
    const QString path = formMode_ == QStringLiteral("update") ? QStringLiteral("/jizhang/accounts/update/") + editedId_
                                                               : QStringLiteral("/jizhang/accounts/add");
    const QJsonObject body{{QStringLiteral("name"), form_.name},
                           {QStringLiteral("init_amount"), form_.amount},
                           {QStringLiteral("init_amount_date"), form_.date},
                           {QStringLiteral("init_currency"), form_.currency},
                           {QStringLiteral("mark"), form_.remark}};
    // Created only after all the checks, so a refused form does not count as a save under way. It
    // lives in the coroutine's frame and so lasts until the coroutine ends.
    const SaveInFlight inFlight(this, saving_);
    // Capturing `path` and `body` by reference works because the coroutine's frame keeps both
    // alive while it waits.
    co_await guarded(this, [&] { return Registry::find<HttpService>().post(path, body); });
    resetForm();
    Q_EMIT saved();
    // Not awaited: the save is over for the caller while the list is still loading.
    _loadData();
}

QCoro::Task<> JizhangAccountListState::deleteAccount(QJsonValue id) {
    // The endpoint takes an array even for one account, and the id keeps the JSON type it was
    // received with.
    const QJsonArray ids{id};
    co_await guarded(this, [&] {
        return Registry::find<HttpService>().post(QStringLiteral("/jizhang/accounts/del"), ids);
    });
    co_await _loadData();
}
