#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

class AccountTagAssetsViewState;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class RingChart;

// The account's assets by tag, in the detail page's "资产分类统计": a row of root tags, the ring of
// the chosen root's groups, a row of its child tags, and the chosen child's assets with their
// amounts (behind an eye of the view's own) and share bars.
class AccountTagAssetsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ringHeight = 230;

    explicit AccountTagAssetsView(const QString &accountId, QWidget *parent = nullptr);

    [[nodiscard]] AccountTagAssetsViewState &state() const { return *state_; }
    [[nodiscard]] RingChart *ring() const { return ring_; }

private:
    // A row of tag buttons and the tags it was built from, so that a new choice only re-marks it.
    struct TagRow {
        QHBoxLayout *buttons = nullptr;
        QList<QJsonObject> tags;
    };

    void redraw();
    QWidget *createTagRow(const QString &objectName, QHBoxLayout *&buttons);
    void fillTagRow(TagRow &row, const QList<QJsonObject> &tags, qsizetype selected,
                    void (AccountTagAssetsViewState::*tap)(qsizetype));
    void fillRows();

    AccountTagAssetsViewState *state_;
    TagRow roots_;
    TagRow children_;
    RingChart *ring_ = nullptr;
    QToolButton *eye_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
};
