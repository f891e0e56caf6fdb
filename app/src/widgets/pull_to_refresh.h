#pragma once

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class BusyIndicator;
class QLabel;
class QScrollBar;
class QStackedWidget;
class WaterDrop;

// A list area that reloads when its content is pulled down from the top: a water drop stretches
// while the user pulls, spins while the owner reloads, and a grey tick with "刷新完成" shows for a
// moment when the owner says it is done. Pulling up does nothing.
class PullToRefresh : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Idle, Pulling, Refreshing, Completed };

    static constexpr int triggerHeight = 60;  // the strip's height at which a release reloads
    static constexpr int completedMs = 1000;  // how long "刷新完成" stays unless the owner says otherwise

    // `rows` is the scroll bar of the content's rows: a pull starts only while it is at the top.
    PullToRefresh(QWidget *content, QScrollBar *rows, QWidget *parent = nullptr);

    [[nodiscard]] Phase phase() const { return phase_; }
    // How long "刷新完成" stays before the strip closes.
    void setCompletedHold(std::chrono::milliseconds hold) { closeTimer_.setInterval(hold); }
    [[nodiscard]] std::chrono::milliseconds completedHold() const { return closeTimer_.intervalAsDuration(); }
    // The reload is done: the tick with "刷新完成", then the strip closes.
    void refreshCompleted();
    // The reload failed (its failure was shown elsewhere): the strip closes at once.
    void refreshFailed();
    // Awaits the reload a pull asked for and, when it fails, closes the strip as refreshFailed does.
    // A reload that ends well is the owner's to report with refreshCompleted.
    QCoro::Task<> follow(QCoro::Task<> reload);

Q_SIGNALS:
    // Released far enough down: the owner reloads, then calls refreshCompleted or refreshFailed.
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);
    bool onPress(const QPoint &globalPos);
    bool onMove(const QPoint &globalPos);
    bool onRelease();
    void setPhase(Phase phase, int stripHeight);

    QPointer<QScrollBar> rows_;
    QWidget *strip_;
    QStackedWidget *faces_;
    WaterDrop *drop_;
    BusyIndicator *spinner_;
    QWidget *completed_;
    QTimer closeTimer_;
    Phase phase_ = Phase::Idle;
    std::optional<int> pressY_;  // where a press at the top began, while the button is down
};
