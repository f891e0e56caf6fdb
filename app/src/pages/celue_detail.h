#pragma once

#include <QJsonArray>
#include <QWidget>

class CeNueDetailState;
class FrozenColumnTable;
class QLabel;
class ShouyiChart;

// "策略详细": a strategy's description, its returns over its whole history, its holdings and the
// positions changed at its latest rebalance; the strategy is the route's `id`.
class CeNueDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit CeNueDetailPage(const QString &id, QWidget *parent = nullptr);

    [[nodiscard]] CeNueDetailState &state() const { return *state_; }

    // Height of a table of `count` positions: a row each, at least one for its empty text.
    static int tableHeight(qsizetype count);

private:
    FrozenColumnTable *createHoldTable();
    FrozenColumnTable *createChangeSignTable();
    void redraw();

    CeNueDetailState *state_;
    QLabel *name_;
    QLabel *mark_;
    ShouyiChart *chart_;
    FrozenColumnTable *holds_;
    QLabel *changeSignTitle_;
    FrozenColumnTable *changeSigns_;
};
