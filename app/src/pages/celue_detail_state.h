#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// One strategy (`id`): its name and description, its returns, its holdings and the positions it
// changed at its latest rebalance. Loaded once when the screen opens.
class CeNueDetailState : public QObject {
    Q_OBJECT
public:
    explicit CeNueDetailState(QString id, QObject *parent = nullptr);

    // The detail request; its reply becomes the detail and its `yeji_data` the chart's data.
    QCoro::Task<> _loadData();

    // "买入" for a change above 0, else "卖出" (0 included).
    static QString operationOf(const QJsonValue &weight);
    // "最新调仓", with 【day】 (【--】 without a day) when the strategy has changes.
    static QString changeSignTitle(const QJsonObject &exchangeInfo);

    [[nodiscard]] const QJsonObject &detail() const { return detail_; }
    [[nodiscard]] QJsonObject info() const { return detail_.value(QStringLiteral("info")).toObject(); }
    [[nodiscard]] QJsonObject exchangeInfo() const { return detail_.value(QStringLiteral("exchange_info")).toObject(); }
    [[nodiscard]] QJsonArray holds() const { return exchangeInfo().value(QStringLiteral("target")).toArray(); }
    [[nodiscard]] QJsonArray changeSigns() const { return exchangeInfo().value(QStringLiteral("change_sign")).toArray(); }
    [[nodiscard]] const QJsonObject &chartData() const { return chartData_; }

Q_SIGNALS:
    void changed();

private:
    QString id_;
    QJsonObject detail_;
    QJsonObject chartData_;
};
