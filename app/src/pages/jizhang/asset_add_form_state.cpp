/*
 * Holds the values of the asset form, checks them, and asks the services for cash, prices and the
 * add itself. Typed values arrive through setters, a picked security through takePick, which has
 * the price before it touches the fields. Until the user chooses, funding() is worked out on
 * demand from cash_, the quantity, the price and the currency. add posts what creationRecord
 * builds, then resets, emits added and reloads the cash.
 */
#include "pages/jizhang/asset_add_form_state.h"

#include <QJsonArray>

#include "pages/jizhang/asset_add_form.h"
#include "pages/jizhang/funding.h"
#include "registry.h"
#include "service/eastmoney_api.h"
#include "service/http_service.h"
#include "utils/guarded.h"
#include "utils/save_in_flight.h"
#include "utils/show_toast.h"

#include <cmath>

namespace {

// The number `text` reads as, when it is one (a finite decimal, blanks around allowed).
std::optional<double> numberIn(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The currency of the market a security id names (its number before the "."), as the server
// decides it.
QString marketCurrency(const QString &secid) {
    // "105.X" gives "105" and so USD; a market not listed below, or no id at all, counts as CNY.
    const QString market = secid.section(QLatin1Char('.'), 0, 0);
    if (market == QLatin1String("116") || market == QLatin1String("128"))
        return QStringLiteral("HKD");
    if (market == QLatin1String("105") || market == QLatin1String("106") || market == QLatin1String("107"))
        return QStringLiteral("USD");
    return QStringLiteral("CNY");
}

// A row's figure, sent as a text or a number.
std::optional<DecimalText> figure(const QJsonValue &value) {
    // A number is written with three decimals, 12.5 as "12.500", while a text is parsed as sent.
    return DecimalText::parse(value.isString() ? value.toString() : QString::number(value.toDouble(), 'f', 3));
}

}  // namespace

std::optional<QString> validatePrice(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入资产价格");
    if (!numberIn(text))
        return QStringLiteral("价格只能是数字");
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Counts the characters after the point: "1.2345" has 6 - 1 - 1 = 4 and is refused, "1.234"
    // has 3 and passes.
    if (dot >= 0 && text.size() - dot - 1 > 3)
        return QStringLiteral("价格小数点不能超过3位");
    return std::nullopt;
}

std::optional<QString> validateNum(const QString &text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入持仓数量");
    const std::optional<double> value = numberIn(text);
    if (!value)
        return QStringLiteral("持仓数量只能是数字");
    if (*value < 1)
        return QStringLiteral("持仓数量必须大于0");
    return std::nullopt;
}

AssetAddFormState::AssetAddFormState(QString accountIdText, QObject *parent)
    : QObject(parent), accountIdText_(std::move(accountIdText)) {}

void AssetAddFormState::setKind(int kind) {
    // Set before the reset, which picks its blank values by kind.
    kind_ = kind;
    reset();
}

void AssetAddFormState::setCurrency(const QString &code) {
    currency_ = code.isEmpty() ? QStringLiteral("CNY") : code;
}

void AssetAddFormState::setFunding(int funding) {
    chosenFunding_ = funding;
    Q_EMIT changed();
}

QString AssetAddFormState::assetCurrency() const {
    return kind_ == Finance ? marketCurrency(picked_.value(QStringLiteral("QuoteID")).toString()) : currency_;
}

int AssetAddFormState::funding() const {
    if (chosenFunding_)
        return *chosenFunding_;
    const auto num = DecimalText::parse(num_);
    const auto price = DecimalText::parse(price_);
    const auto held = cash_.constFind(assetCurrency());
    // Without a readable quantity and price, or without cash in that currency, there is nothing to
    // compare.
    if (!num || !price || held == cash_.constEnd())
        return NewTransfer;
    // Equal is enough: 1000 in cash pays for 10 × 100, but 11 × 100 becomes a new transfer.
    return *held >= *num * *price ? FromCash : NewTransfer;
}

QCoro::Task<> AssetAddFormState::loadCash() {
    const QString path = QStringLiteral("/jizhang/assets/bytag/%1/0").arg(accountIdText_);
    const QJsonValue reply =
        co_await guarded(this, [&] { return Registry::find<HttpService>().get(path); });
    // The oldest "现金" of each currency is the one the server pays from.
    QMap<QString, DecimalText> cash;
    for (const QJsonValue &row : reply.toArray()) {
        const QJsonObject asset = row.toObject();
        const QString currency = asset.value(QStringLiteral("currency")).toString();
        // The first usable row of a currency wins, so the choice rests on the reply's order. A row
        // whose figures do not parse stores nothing, and a later one may take its place.
        if (asset.value(QStringLiteral("item_type")).toInt() != 0 ||
            asset.value(QStringLiteral("name")).toString() != cashName || cash.contains(currency))
            continue;
        const auto num = figure(asset.value(QStringLiteral("num")));
        const auto price = figure(asset.value(QStringLiteral("price")));
        if (num && price)
            cash.insert(currency, *num * *price);
    }
    // Replaced as a whole, so a currency gone from the reply does not linger.
    cash_ = cash;
    Q_EMIT changed();
}

void AssetAddFormState::reset() {
    name_.clear();
    chosenFunding_.reset();
    if (kind_ == Other) {
        price_.clear();
        code_ = QStringLiteral("-");
    } else {
        price_ = placeholder;
        code_ = placeholder;
    }
    num_ = QStringLiteral("1");
    picked_ = {};
    // Outdates a look-up still out: one begun as pick 5 finds 6 here and is dropped.
    ++picks_;
    Q_EMIT tagsReset();
    Q_EMIT changed();
}

QCoro::Task<> AssetAddFormState::takePick(QJsonObject record) {
    const QString secid = record.value(QStringLiteral("QuoteID")).toString();
    const quint64 pick = ++picks_;
    const QString price = co_await guarded(this, [&] { return query_finance_item_price(secid); });
    // Tested before the price, so an outdated look-up that failed shows no toast either. The kind
    // test also drops a pick begun while the other kind was chosen.
    if (pick != picks_ || kind_ != Finance)
        co_return;
    if (price.isEmpty()) {
        showToastForAllPlatform(QStringLiteral("获取资产价格错误"), 2);
        co_return;
    }
    price_ = price;
    name_ = record.value(QStringLiteral("Name")).toString().left(nameMaxLength);
    code_ = record.value(QStringLiteral("Code")).toString();
    picked_ = record;
    Q_EMIT changed();
}

AssetAddFormState::Refusals AssetAddFormState::check() const {
    Refusals refusals;
    // A security's name and price are not typed, so they are not checked here; add catches a
    // missing pick by its empty name.
    if (kind_ == Other) {
        if (name_.trimmed().isEmpty())
            refusals.name = QStringLiteral("请输入资产名称");
        refusals.price = validatePrice(price_);
    }
    refusals.num = validateNum(num_);
    return refusals;
}

QJsonObject AssetAddFormState::creationRecord() const {
    QJsonArray tags;
    for (const qint64 id : tagIds_)
        tags.append(id);
    return {{QStringLiteral("s_code"), code_},
            {QStringLiteral("name"), name_},
            {QStringLiteral("account_id"), accountIdText_},
            {QStringLiteral("num"), num_},
            {QStringLiteral("item_type"), kind_ == Finance ? 1 : 0},
            {QStringLiteral("currency"), currency_},
            {QStringLiteral("price"), price_},
            {QStringLiteral("finance_data"), picked_},
            {QStringLiteral("tag_ids"), tags},
            {QStringLiteral("funding"), funding::keys[funding()]}};
}

QCoro::Task<> AssetAddFormState::add() {
    if (saving_ || check().any())
        co_return;
    if (name_.isEmpty()) {
        showToastForAllPlatform(QStringLiteral("资产名称不能为空"), 2);
        co_return;
    }
    // Taken before the request suspends, so later edits do not reach it.
    const QJsonObject record = creationRecord();
    const SaveInFlight inFlight(this, saving_);
    co_await guarded(this, [&] {
        return Registry::find<HttpService>().post(QStringLiteral("/jizhang/assets/add"), record);
    });
    // The reset comes before added, so listeners find the form already blank.
    reset();
    showToastForAllPlatform(QStringLiteral("添加成功!"), 1);
    Q_EMIT added();
    // The add may have changed the cash, which the next default funding depends on.
    loadCash();
}
