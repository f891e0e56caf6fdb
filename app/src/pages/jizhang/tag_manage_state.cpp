/*
 * Fetches the tag tree and sends the changes to it over HTTP. add, rename and remove just return
 * the task of post and leave the reload to the caller, while reorder updates the shown list first
 * and reloads by itself. The user's roots are kept as a second array beside the tree, and changed
 * tells the panel to draw both again.
 */
#include "pages/jizhang/tag_manage_state.h"

#include <QJsonObject>

#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"

namespace {

HttpService &http() { return Registry::find<HttpService>(); }

const QString orderPath = QStringLiteral("/jizhang/tags/batch_update/orders");

qint64 idOf(const QJsonValue &tag) { return tag[QStringLiteral("id")].toVariant().toLongLong(); }

}  // namespace

QCoro::Task<> TagManageState::_loadTags() {
    const QJsonValue tree = co_await guarded(this, [] { return http().get(QStringLiteral("/jizhang/tags/tree")); });
    // Reached only when the fetch returned: an exception leaves both arrays untouched.
    tree_ = tree.toArray();
    userRoots_ = {};
    for (const QJsonValue &root : tree_)
        if (root[QStringLiteral("user_id")].toVariant().toLongLong() != 0)
            userRoots_.append(root);
    Q_EMIT changed();
}

QCoro::Task<> TagManageState::post(QString path, QJsonValue body) {
    // The lambda may refer to `path` and `body` because they are by-value parameters, kept in the
    // coroutine's frame across the await.
    co_await guarded(this, [&] { return http().post(path, body); });
}

QCoro::Task<> TagManageState::add(QString name, qint64 parentId) {
    return post(QStringLiteral("/jizhang/tags/add"),
                QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("parent_id"), parentId}});
}

QCoro::Task<> TagManageState::rename(qint64 id, QString name) {
    return post(QStringLiteral("/jizhang/tags/update/%1").arg(id), QJsonObject{{QStringLiteral("name"), name}});
}

QCoro::Task<> TagManageState::remove(qint64 id) {
    return post(QStringLiteral("/jizhang/tags/del/%1").arg(id), QJsonObject{});
}

QList<qint64> TagManageState::movedOrder(const QJsonArray &roots, int from, int to) {
    QList<qint64> ids;
    for (const QJsonValue &root : roots)
        ids.append(idOf(root));
    if (from < to)
        --to;  // the drop position counted the dragged root, which is taken out first
    // With roots A, B, C, a drop from 0 to 3 becomes move(0, 2) and gives B, C, A. A drop from 2
    // to 0 needs no correction and gives C, A, B.
    ids.move(from, to);
    return ids;
}

QCoro::Task<> TagManageState::reorder(int from, int to) {
    const QList<qint64> ids = movedOrder(userRoots_, from, to);
    QJsonArray moved;
    QJsonArray orders;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        for (const QJsonValue &root : userRoots_)
            if (idOf(root) == ids[i])
                moved.append(root);
        orders.append(QJsonObject{{QStringLiteral("order_no"), i + 1}, {QStringLiteral("id"), ids[i]}});
    }
    // Set before the first await, so the redraw shows the new order while the request is under
    // way.
    userRoots_ = moved;
    Q_EMIT changed();
    co_await post(orderPath, orders);
    co_await _loadTags();
}
