#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// The tag tree the management panel shows and the requests that change it. A change that the
// server refused throws (the client has shown why) and the tree is not fetched again.
class TagManageState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const QJsonArray &tree() const { return tree_; }
    // The roots the user added, in tree order: the ones that can be dragged.
    [[nodiscard]] const QJsonArray &userRoots() const { return userRoots_; }

    // Fetches the tree; a failed fetch keeps what was shown.
    QCoro::Task<> _loadTags();
    // parentId 0 adds a root.
    QCoro::Task<> add(QString name, qint64 parentId);
    QCoro::Task<> rename(qint64 id, QString name);
    QCoro::Task<> remove(qint64 id);
    // A drop moved the user's root at `from` to `to`, both counted before it was taken out: the
    // new order is shown at once, then sent with order_no from 1, then the tree is fetched again.
    QCoro::Task<> reorder(int from, int to);

    // The user roots' ids after moving the one at `from` to the drop position `to`.
    static QList<qint64> movedOrder(const QJsonArray &roots, int from, int to);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> post(QString path, QJsonValue body);

    QJsonArray tree_;
    QJsonArray userRoots_;
};
