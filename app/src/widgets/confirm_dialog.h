#pragma once

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QFrame;

// What a deletion takes, for `ConfirmDialog::confirmDelete`: the kind and each name, "资产「贵州茅台」「比亚迪」".
QString deletedNames(const QString &kind, const QStringList &names);

// A modal confirmation over the whole window: title and text centred, "取消" and "确定".
// Modal: Tab stays among its buttons, and Esc, "取消" and a tap outside close it; "确定" (or Enter,
// unless "取消" has the focus) runs the action, which closes the dialog itself when done (or
// replaces the screen under it).
class ConfirmDialog : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(ConfirmDialog &dialog)>;

    static ConfirmDialog *open(QWidget *over, const QString &title, const QString &middleText, Action action);
    // The same with `content` (a form) between the title and the buttons, in place of a text.
    static ConfirmDialog *open(QWidget *over, const QString &title, QWidget *content, Action action);
    // Asks "删除<what>?" before `action` deletes it; `what` names it (see `deletedNames`).
    static ConfirmDialog *confirmDelete(QWidget *over, const QString &what, Action action);

    void dismiss();
    // Follows `write`, the request "确定" started: "确定" is inert until it ends, the dialog closes
    // when it succeeds and stays for another try when it fails.
    QCoro::Task<> closeAfter(QCoro::Task<> write);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ConfirmDialog(QWidget *window, const QString &title, QWidget *content, Action action);

    QFrame *panel_;
    Action action_;
    bool saving_ = false;  // a write of "确定" is out (SaveInFlight)
};
