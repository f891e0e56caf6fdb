/*
 * Turns the typed query into one of four body states. Each setQuery call takes a new generation
 * number and, unless the text is empty, starts a search; the reply is filtered by isKept and
 * stored if its generation is still current. Every path that changes the body ends in show, which
 * emits changed.
 */
#include "pages/asset_search_state.h"

#include <QPointer>
#include <algorithm>
#include <array>
#include <optional>

#include "service/eastmoney_api.h"
#include "utils/guarded.h"
#include "utils/request_owner.h"

namespace {

QJsonArray keptOnly(const QJsonArray &suggestions) {
    QJsonArray kept;
    for (const QJsonValue &suggestion : suggestions)
        if (AssetSearchState::isKept(suggestion.toObject()))
            kept.append(suggestion);
    return kept;
}

}  // namespace

// Indices are refused whatever their class. Otherwise Classify must equal a listed value exactly:
// "Fund" is kept, while "fund" or a missing field is not.
bool AssetSearchState::isKept(const QJsonObject &suggestion) {
    if (suggestion.value(QLatin1String("SecurityTypeName")).toString() == QStringLiteral("指数"))
        return false;
    static const std::array<QLatin1String, 6> keptClasses = {QLatin1String("AStock"),  QLatin1String("23"),
                                                              QLatin1String("UsStock"), QLatin1String("HK"),
                                                              QLatin1String("Fund"),    QLatin1String("OTCFUND")};
    const QString kind = suggestion.value(QLatin1String("Classify")).toString();
    return std::find(keptClasses.begin(), keptClasses.end(), kind) != keptClasses.end();
}

void AssetSearchState::setQuery(const QString &text) {
    query_ = text;
    // Typing "6" and then "60" gives generations 1 and 2; if the reply to "6" comes last, 1 no
    // longer matches and it is dropped.
    const quint64 generation = ++generation_;
    if (text.isEmpty()) {
        show(Body::Nothing);
        return;
    }
    show(Body::Waiting);
    showSuggestions(text, generation);
}

void AssetSearchState::submit() {
    // Outdates a search still under way, so its reply cannot replace the blank body.
    ++generation_;
    show(Body::Nothing);
}

QCoro::Task<QJsonArray> AssetSearchState::search(QString query) {
    co_return keptOnly(co_await searchSuggest(query));
}

// The query is taken by value: the coroutine outlives the caller's string, and the copy in its
// frame is what the lambda refers to.
QCoro::Task<> AssetSearchState::showSuggestions(QString query, quint64 generation) {
    const QPointer<AssetSearchState> self(this);
    QJsonArray kept;
    // Optional rather than a plain string, so an error with an empty text still counts as a
    // failure.
    std::optional<QString> failure;
    try {
        kept = co_await RequestOwner::startFor(RequestOwner(this), [&] { return search(query); });
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The page closed, or the query changed while this reply was on its way.
    if (!self) {
        traceDroppedReply("AssetSearchState");
        co_return;
    }
    if (generation != generation_)
        co_return;
    // After a failure kept is empty, so the previous suggestions are cleared too.
    suggestions_ = kept;
    errorText_ = failure.value_or(QString());
    show(failure ? Body::Failed : Body::Suggestions);
}

void AssetSearchState::show(Body body) {
    body_ = body;
    Q_EMIT changed();
}
