#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The performance card's choices and its last chart: the benchmarks offered, those chosen in the
// order the user chose them, the range from the chart's buttons (none until one is picked) and
// the rate type, "twr" or "mwr", remembered per account. Every change asks for the chart again at
// once, and the reply to the latest request replaces the chart when it comes; one overtaken by a
// later request is dropped, even when it comes last, so that the chart always shows the choices
// on screen.
class AccountPerformanceViewState : public QObject {
    Q_OBJECT
public:
    static inline const QString timeWeighted = QStringLiteral("twr");
    static inline const QString moneyWeighted = QStringLiteral("mwr");

    // `accountIds`: one account id, or several joined by "," for merged accounts.
    explicit AccountPerformanceViewState(QString accountIds, QObject *parent = nullptr);

    // The benchmarks, then the chart with those checked by default.
    QCoro::Task<> loadBaselist();
    // The `bdid` of every baseline checked by default, in list order.
    [[nodiscard]] QList<qint64> getCheckedItems() const;
    // The chart for these benchmarks at the current range and rate type.
    QCoro::Task<> loadData(QList<qint64> bdids);

    // A benchmark chosen leaves the selection, any other joins it at the end.
    void toggleBaseline(qint64 bdid);
    void setRateType(const QString &rateType);
    // From the chart's range buttons: texts, "" for an open end.
    void setRange(const QString &begin, const QString &end);

    [[nodiscard]] const QList<QJsonObject> &baselines() const { return baselines_; }
    [[nodiscard]] const QList<qint64> &selected() const { return selected_; }
    // The chosen benchmarks' names, in the order they were chosen.
    [[nodiscard]] QStringList selectedNames() const;
    [[nodiscard]] const QString &rateType() const { return rateType_; }
    [[nodiscard]] const QJsonObject &chartData() const { return chartData_; }
    // The card holds only the notice: a chart came without dates, no chart before it had any, and
    // no range was picked (a range without data says nothing of the account's other weeks).
    [[nodiscard]] bool showsNotice() const { return answered_ && !seriesShown_ && !beginDate_; }

Q_SIGNALS:
    // The choices or the baselines changed.
    void changed();
    // A chart reply replaced the chart data.
    void chartChanged();

private:
    QString accountKey_;  // the ids as given: the rate type is remembered under them
    QStringList accountIds_;
    QList<QJsonObject> baselines_;
    QList<qint64> selected_;
    std::optional<QString> beginDate_;
    std::optional<QString> endDate_;
    QString rateType_ = timeWeighted;
    QJsonObject chartData_;
    bool answered_ = false;     // a chart reply has come
    bool seriesShown_ = false;  // a chart reply had dates
    quint64 generation_ = 0;    // the latest chart request
};
