#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The security search's query and what its body shows. Every change of the query asks the
// market-data service again; only the reply to the latest query is shown.
class AssetSearchState : public QObject {
    Q_OBJECT
public:
    enum class Body {
        Nothing,      // an empty query, or the query was submitted
        Waiting,      // the reply to the query is awaited
        Failed,       // errorText is the error's own text
        Suggestions,  // the kept suggestions, perhaps none
    };

    using QObject::QObject;

    [[nodiscard]] const QString &query() const { return query_; }
    [[nodiscard]] Body body() const { return body_; }
    [[nodiscard]] const QString &errorText() const { return errorText_; }
    [[nodiscard]] const QJsonArray &suggestions() const { return suggestions_; }

    // The live list: a new query shows nothing when empty, else starts its search.
    void setQuery(const QString &text);
    // The query was submitted: the body is empty until the query changes again.
    void submit();

    // The suggestions of the market-data service for `query` that pass isKept, in its order.
    QCoro::Task<QJsonArray> search(QString query);

    // Indices are left out; shares of the A, STAR, US and Hong Kong markets, listed and
    // over-the-counter funds are kept; anything else is left out.
    static bool isKept(const QJsonObject &suggestion);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> showSuggestions(QString query, quint64 generation);
    void show(Body body);

    QString query_;
    Body body_ = Body::Nothing;
    QString errorText_;
    QJsonArray suggestions_;
    // Counts the queries asked for, so that a late reply to an earlier one is dropped.
    quint64 generation_ = 0;
};
