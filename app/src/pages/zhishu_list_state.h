#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

#include "pages/zhishu_detail_state.h"

// The index list: up to 100 indices with their constituents' figures, in the user's order.
class ZhishuListState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static const QList<ZhishuColumn> &columns();

    // Sends the request; then ends the pull-down, takes the rows and keeps the stored order.
    QCoro::Task<> _loadData();
    void _sort(int column, bool ascending);
    void sortField(const QString &key);
    // A tap on the heading of a sortable column: the other direction on the sort column, else ascending.
    void onHeadingClicked(int column);

    [[nodiscard]] const QList<QJsonObject> &rows() const { return rows_; }
    [[nodiscard]] int sortColumn() const { return sortColumn_; }
    [[nodiscard]] bool ascending() const { return ascending_; }

Q_SIGNALS:
    void changed();
    // The request of a load succeeded: the pull-down indicator can end.
    void refreshEnded();

private:
    QList<QJsonObject> rows_;
    int sortColumn_ = 3;
    bool ascending_ = false;
};
