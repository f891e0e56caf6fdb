#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class CeNueListState;
class FrozenColumnTable;
class PullToRefresh;

// The strategy catalogue, reloaded by pulling it down; a tap on a name opens the strategy's
// detail. The body of the home screen's 交易策略 tab.
class CeNueListPage : public QWidget {
    Q_OBJECT
public:
    explicit CeNueListPage(QWidget *parent = nullptr);

    [[nodiscard]] CeNueListState &state() const { return *state_; }

private:
    QCoro::Task<> refresh();
    void openDetail(int row);
    void redraw();

    CeNueListState *state_;
    FrozenColumnTable *table_;
    PullToRefresh *pull_;
};
