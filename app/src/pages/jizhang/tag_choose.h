#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

// "标签选择": every root tag as a heading over its children, shown as buttons. The host owns the
// list of chosen child ids and the chooser edits it in place; at most one child of each root is
// chosen. The tree is fetched once, on creation: a host that shows the chooser anew creates it anew.
class TagChoose : public QWidget {
    Q_OBJECT
public:
    explicit TagChoose(QList<qint64> *selection, QWidget *parent = nullptr);

    // Empties the host's list (the host clears its form) and redraws.
    void resetAll();
    [[nodiscard]] QList<qint64> selectedIdList() const { return *selection_; }

    // A click on the child tag `id` of `root`: unchosen when chosen, else it replaces the root's
    // other child in the list.
    static void choose(QList<qint64> &selection, const QJsonObject &root, qint64 id);

    // The tree shown; kept as it was when a fetch fails.
    [[nodiscard]] const QJsonArray &tree() const { return tree_; }

Q_SIGNALS:
    void selectionChanged();
    // The tree arrived and is shown (also when the fetch failed and the old one stays).
    void loaded();

private:
    QCoro::Task<> loadData();
    void redraw();
    // Marks the buttons of the chosen ids.
    void showSelection();

    QList<qint64> *selection_;
    QJsonArray tree_;
    QVBoxLayout *groups_;
};
