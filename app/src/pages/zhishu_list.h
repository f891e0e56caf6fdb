#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class FrozenColumnTable;
class PullToRefresh;
class ZhishuListState;

// "指数列表": the indices and their figures in a table sorted by any figure, reloaded by pulling
// it down; a tap on a name opens the index's detail.
class ZhishuListPage : public QWidget {
    Q_OBJECT
public:
    explicit ZhishuListPage(QWidget *parent = nullptr);

    [[nodiscard]] ZhishuListState &state() const { return *state_; }

private:
    QCoro::Task<> refresh();
    void openDetail(int row);
    void redraw();

    ZhishuListState *state_;
    FrozenColumnTable *table_;
    PullToRefresh *pull_;
};
