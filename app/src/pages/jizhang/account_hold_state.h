#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

// The financial assets of all the user's accounts with the day's change of each (`zdf`, from the
// quotes' `f3`), refreshed every 5 seconds whenever the market trades while the view is open, and
// sorted by that change.
// A holding no quote has matched yet sorts as the 0 % it shows.
class MyHoldViewState : public QObject {
    Q_OBJECT
public:
    static constexpr int refreshIntervalMs = 5000;

    explicit MyHoldViewState(QObject *parent = nullptr);

    // What opening the view does: the holdings, then the refresh timer.
    void open();
    QCoro::Task<> _loadAssetsData();
    // The quotes of all holdings in one request: the first call asks at any time, the timer's
    // ticks only while the market trades.
    QCoro::Task<> refreshPrice(bool first);
    void _sort();
    void toggleOrder();

    // "1.5%", "-0.8%", "0%" while no quote has matched.
    static QString zdfText(const QJsonObject &holding);

    [[nodiscard]] const QList<QJsonObject> &holdings() const { return holdings_; }
    [[nodiscard]] bool ascending() const { return ascending_; }
    [[nodiscard]] bool isRefreshTimerActive() const { return refreshHangqingTimer_.isActive(); }
    // Tests run the timer faster.
    void setRefreshInterval(int ms) { refreshHangqingTimer_.setInterval(ms); }

Q_SIGNALS:
    void changed();

private:
    QList<QJsonObject> holdings_;
    bool ascending_ = false;
    QTimer refreshHangqingTimer_;
};
