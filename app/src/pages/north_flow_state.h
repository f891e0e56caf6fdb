#pragma once

#include <QDate>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The northbound money flow of the last 100 trading days, oldest first: each record's TRADE_DATE
// becomes its "yyyy-MM-dd" date and NET_DEAL_AMT the day's net buying in 亿 with one decimal.
class NorthMoneyFlowState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<> getData();

    [[nodiscard]] const QJsonArray &records() const { return records_; }

    // The records converted and sorted oldest first; nothing when one of them cannot be read.
    static std::optional<QJsonArray> convertRecords(const QJsonArray &received);
    // Bars 0, 5, 10, … and the last two are labelled.
    static bool isLabelled(qsizetype index, qsizetype count);
    // "3-7" for a day of `today`'s year, else "yyyy-MM-dd".
    static QString dayLabel(const QDate &day, const QDate &today);
    // "2024-03-07  12.3亿"
    static QString tooltipText(const QJsonObject &record);

Q_SIGNALS:
    void changed();

private:
    QJsonArray records_;
};
