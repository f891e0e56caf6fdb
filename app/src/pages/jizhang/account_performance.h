#pragma once

#include <QAbstractButton>
#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>

class AccountPerformanceViewState;
class QComboBox;
class QFrame;
class QLabel;
class QVBoxLayout;
class ShouyiChart;

// The benchmark dropdown: closed, it shows the chosen names in the order they were chosen, joined
// by ", " and cut with an ellipsis, or its hint while none is chosen. Its menu lists every
// benchmark with a check box and stays open on a click, so that several can be ticked in turn;
// a click only reports the row's `bdid`, and the owner passes the new choice back.
class BaselineDropdown : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;

    explicit BaselineDropdown(std::function<void(qint64)> onToggle, QWidget *parent = nullptr);

    void setBaselines(const QList<QJsonObject> &baselines, const QList<qint64> &selected, const QStringList &names);
    // What the closed dropdown shows at its width.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QFrame *menu() const { return menu_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();
    [[nodiscard]] QRect textRect() const;

    std::function<void(qint64)> onToggle_;
    QFrame *menu_;
    QVBoxLayout *rows_;
    QList<QJsonObject> baselines_;
};

// The card "账户业绩表现" of the account detail: the account's return, time- or money-weighted,
// beside the benchmarks the user ticks, in the returns chart's account mode.
//
// While there is nothing to chart: until the first chart reply, and after a failed one, the card
// shows its controls over the chart's empty form (the chart's own short notice), so a benchmark
// or the rate type can be changed to ask again. When a reply without dates comes, no reply before
// it had any and no range has been picked, the account has no performance yet and the card holds
// only the notice "暂无业绩数据,录入资产一周后展示收益数据". Once a series has been shown, or a range
// picked, the controls and the chart stay whatever comes: a range without data shows an empty plot
// with its range buttons, so the user can pick another range.
class AccountPerformanceView : public QWidget {
    Q_OBJECT
public:
    // `accountIds`: the detail page's account id text, one id or several joined by ",".
    explicit AccountPerformanceView(const QString &accountIds, QWidget *parent = nullptr);

    [[nodiscard]] AccountPerformanceViewState &state() const { return *state_; }
    [[nodiscard]] ShouyiChart *chart() const { return chart_; }

private:
    QWidget *createControls();
    void redraw();

    AccountPerformanceViewState *state_;
    QLabel *notice_;
    QWidget *controls_;
    BaselineDropdown *baselines_ = nullptr;
    QComboBox *rateType_ = nullptr;
    ShouyiChart *chart_ = nullptr;
};
