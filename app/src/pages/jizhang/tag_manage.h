#pragma once

#include <QJsonObject>
#include <QSet>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class ConfirmDialog;
class QVBoxLayout;
class TagManageState;

// "资产标签管理", the panel of the bookkeeping drawers that adds, renames, deletes and reorders
// tags: the built-in roots (read-only, but they take the user's children) and the user's roots,
// which are reordered by dragging. It scrolls by itself.
class TagManage : public QWidget {
    Q_OBJECT
public:
    explicit TagManage(QWidget *parent = nullptr);

    [[nodiscard]] TagManageState &state() const { return *state_; }

private:
    void redraw();
    QWidget *builtinRoot(const QJsonObject &root);
    QWidget *userRoots();
    // A root's row: its title and "+", and its children below while open.
    QWidget *expandable(const QJsonObject &root, QWidget *title, bool userRoot, std::function<void()> resized = {});
    // The editable row of a tag: slid left it shows rename and delete.
    QWidget *editSlid(const QJsonObject &tag);
    void openNameDialog(const QString &title, const QString &name, std::function<QCoro::Task<>(QString)> send);
    void openDeleteDialog(qint64 id, const QString &name);
    // Closes the dialog and fetches the tree once `request` succeeded; a refusal leaves both.
    QCoro::Task<> finish(ConfirmDialog &dialog, QCoro::Task<> request);

    TagManageState *state_;
    QWidget *body_;
    QSet<qint64> expanded_;  // the roots left open, kept across redraws
};
