#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "utils/decimal_text.h"

// One index of the portfolio: the index summary record it was chosen from and its weight text,
// in percent, as the user typed it.
struct ZuheItem {
    QJsonObject record;
    QString weight;
};

// The portfolio backtest: a composition of indices with weights, benchmark indices ticked from
// the index list, and the backend's returns of both.
class ZuHeHuiCeState : public QObject {
    Q_OBJECT
public:
    explicit ZuHeHuiCeState(QObject *parent = nullptr);

    // Sets the returns range to the last year; the page then starts loadZhishuList.
    void open();
    QCoro::Task<> loadZhishuList();

    // The entry's weight (weight rule, then total rule), the selection, duplicates; then appends.
    void addBiaodi();
    // Removes item `index`, and re-runs the backtest silently.
    void removeBiaodi(qsizetype index);
    [[nodiscard]] std::optional<QJsonObject> findBiaodi(qint64 bdid) const;
    // "" when `text` is an acceptable weight, else the message.
    static QString validateZuheItemWeight(const QString &text);
    // Checks the composition and, when it passes, runs the backtest; `silent` shows no toast.
    QCoro::Task<> queryZuheShouyi(bool silent);
    // The backtest of the composition for a range ("" for an open end); the chart's range callback.
    QCoro::Task<> loadShouyidata(QString begin, QString end);
    // The ticked benchmarks' ids, in index-list order.
    [[nodiscard]] QList<qint64> baseBdids() const;

    void select(qint64 bdid) { selected_ = bdid; }
    void setWeightEntry(const QString &text);
    void setItemWeight(qsizetype index, const QString &text);
    // Ticks or unticks a benchmark, then re-runs the backtest silently.
    void setChecked(qsizetype index, bool checked);

    [[nodiscard]] const QList<QJsonObject> &zhishuList() const { return zhishuList_; }
    [[nodiscard]] std::optional<qint64> selected() const { return selected_; }
    [[nodiscard]] const QString &weightEntry() const { return weightEntry_; }
    [[nodiscard]] const QString &weightError() const { return weightError_; }
    [[nodiscard]] const QList<ZuheItem> &composition() const { return composition_; }
    [[nodiscard]] const QJsonObject &shouyiData() const { return shouyiData_; }
    // Whether the returns card shows: the last reply has a column.
    [[nodiscard]] bool hasShouyi() const;

Q_SIGNALS:
    void changed();
    // Items were added or removed: the composition table is built anew.
    void compositionChanged();
    void shouyiChanged();

private:
    // The exact sum of the items' weight texts; a text that is not a number adds nothing.
    [[nodiscard]] DecimalText weightSum() const;
    void resetWeightEntry();
    // What the weight entry's check says of it now, "" when it can be added.
    [[nodiscard]] QString entryError() const;
    void setShouyiData(QJsonObject data);

    QList<QJsonObject> zhishuList_;
    std::optional<qint64> selected_;
    QString weightEntry_ = QStringLiteral("10");
    QString weightError_;
    QList<ZuheItem> composition_;
    QJsonObject shouyiData_;
};
