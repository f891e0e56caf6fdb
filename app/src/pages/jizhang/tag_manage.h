#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class TagManageState;

// "资产标签管理", the panel of the bookkeeping drawers that adds, renames, deletes and reorders
// tags: the built-in roots (read-only, but they take the user's children) and the user's roots,
// which are reordered by dragging.
class TagManage : public QWidget {
    Q_OBJECT
public:
    explicit TagManage(QWidget *parent = nullptr);

    [[nodiscard]] TagManageState &state() const { return *state_; }

private:
    void redraw();
    QWidget *builtinRoot(const QJsonObject &root);
    QWidget *userRoots();
    // The editable row of a tag: slid left it shows rename and delete.
    QWidget *editSlid(const QJsonObject &tag);
    QWidget *addChildButton(const QJsonObject &root);
    void openNameDialog(const QString &title, const QString &name, std::function<QCoro::Task<bool>(QString)> send);
    void openDeleteDialog(qint64 id);

    TagManageState *state_;
    QVBoxLayout *body_;
};
