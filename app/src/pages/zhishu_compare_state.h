#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

// The returns of several indices side by side: the indices the user ticks, and the backend's
// returns of them once two or more are ticked.
class ZhishuCompareState : public QObject {
    Q_OBJECT
public:
    explicit ZhishuCompareState(QObject *parent = nullptr);

    // Sets the returns range to the last year; the page then starts loadZhishuList.
    void open();
    QCoro::Task<> loadZhishuList();
    // The comparison of the ticked indices for a range ("" for an open end); the chart's range
    // callback.
    QCoro::Task<> loadShouyidata(QString begin, QString end);
    // The ticked ids, in index-list order.
    [[nodiscard]] QList<qint64> bdids() const;
    // Ticks or unticks index `index`; with two or more ticked, compares them over the shared range.
    void setChecked(qsizetype index, bool checked);

    [[nodiscard]] const QList<QJsonObject> &zhishuList() const { return zhishuList_; }
    [[nodiscard]] const QJsonObject &shouyiData() const { return shouyiData_; }
    // The chart shows only while two or more indices are ticked.
    [[nodiscard]] bool showsChart() const { return bdids().size() >= 2; }

Q_SIGNALS:
    void changed();
    void shouyiChanged();

private:
    QList<QJsonObject> zhishuList_;
    QJsonObject shouyiData_;
};
