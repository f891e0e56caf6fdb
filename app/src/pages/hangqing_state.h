#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

// The market dashboard's data: the 34 built-in instruments in four groups, the turnover, the
// one-minute fund flows and the notice, with the two refresh timers that run while it is open.
class HangQingDashbordState : public QObject {
    Q_OBJECT
public:
    static constexpr int quoteIntervalMs = 5000;
    static constexpr int zijinIntervalMs = 10000;
    static constexpr int groupCount = 4;

    explicit HangQingDashbordState(QObject *parent = nullptr);
    ~HangQingDashbordState() override;

    // What opening the dashboard does: the notice, both refreshes forced, both timers started.
    void open();

    QCoro::Task<> loadNotices();
    QCoro::Task<> refreshAstockHangqingData(bool force = false);
    QCoro::Task<> refreshZijinData(bool force = false);

    // Step 4 of the quote refresh: every item takes the first quote whose `f12` is its code.
    // False (and nothing changed) when there are no quotes.
    bool applyHangqing(const QJsonArray &quotes);

    static QString groupTitle(int group);
    [[nodiscard]] const QJsonArray &group(int index) const { return groups_[index]; }
    [[nodiscard]] QJsonArray allItems() const;
    [[nodiscard]] const QString &turnover() const { return turnover_; }
    [[nodiscard]] const QJsonArray &zijinRecords() const { return zijinRecords_; }
    [[nodiscard]] const QJsonObject &notice() const { return notice_; }
    // The present time and what the market is doing: "2024-06-14 08:55  未开盘". Fund flows
    // loaded after the open tell a weekday without a session from a trading day.
    [[nodiscard]] QString clockText() const;

    // The three fund-flow lines (主力, 大单, 小单) of the records, in 亿 rounded to whole numbers.
    static QList<QList<QPointF>> createLineBarDatas(const QJsonArray &records);
    static const QStringList &seriesLabels();

    [[nodiscard]] bool isQuoteTimerActive() const { return refreshHangqingTimer_.isActive(); }
    [[nodiscard]] bool isZijinTimerActive() const { return refreshAstcockZijinTimer_.isActive(); }
    // Tests run the timers faster.
    void setTickIntervals(int quoteMs, int zijinMs);

Q_SIGNALS:
    void changed();
    // Every tick of the quote timer, whether or not it refreshes: the clock moves on.
    void ticked();

private:
    QJsonArray groups_[groupCount];
    QString turnover_;
    QJsonArray zijinRecords_;
    QDateTime zijinLoadedAt_;
    QJsonObject notice_{{QStringLiteral("title"), QString()}, {QStringLiteral("detail"), QString()}};
    QTimer refreshHangqingTimer_;
    QTimer refreshAstcockZijinTimer_;
};
