#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// The return of one asset over the chosen range, as a fraction (0.125 is +12.5 %).
struct ItemShouyili {
    QString name;
    QString secid;
    double rate = 0.0;

    friend bool operator==(const ItemShouyili &, const ItemShouyili &) = default;
};

// The global asset returns: the chosen range, its button, and the returns of the 22 assets over
// it, best first. Every range change starts a new pass over the assets; a newer pass makes an
// older one drop what it has.
class GlobalIndexShouyiliState : public QObject {
    Q_OBJECT
public:
    static constexpr int customRange = 4;

    // Starts on the last 30 days with the first button selected; the page runs the first pass.
    explicit GlobalIndexShouyiliState(QObject *parent = nullptr);

    // "近一月", "近一周", "今年", "近三年", "自定".
    static QStringList rangeLabels();
    // The built-in assets, each a map with `secid` and `name`, in the order they are computed.
    static QList<QJsonObject> assets();

    [[nodiscard]] const QDateTime &begin() const { return begin_; }
    [[nodiscard]] const QDateTime &end() const { return end_; }
    [[nodiscard]] int selected() const { return selected_; }
    [[nodiscard]] const QList<ItemShouyili> &items() const { return items_; }

    // A range button other than "自定": the range ends now; then a new pass.
    QCoro::Task<> selectRange(int index);
    // "自定" with the days the user picked; then a new pass.
    QCoro::Task<> selectCustomRange(QDate begin, QDate end);

    // Computes every asset's return one after the other, then sorts them best first and redraws.
    // A failed request ends the pass without a redraw.
    QCoro::Task<> getData();
    // The return of `asset` from `begin` to `end`, from the daily closes of the market-data service.
    static QCoro::Task<ItemShouyili> getItemShouyili(QJsonObject asset, QDateTime begin, QDateTime end);

Q_SIGNALS:
    void changed();

private:
    QDateTime begin_;
    QDateTime end_;
    int selected_ = 0;
    QList<ItemShouyili> items_;
    // Counts the passes started, so that an older pass sees it was superseded.
    quint64 generation_ = 0;
};
