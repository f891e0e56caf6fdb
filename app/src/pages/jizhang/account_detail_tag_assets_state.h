#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// An account's assets along the user's tag tree: the roots, the chosen root's children (with
// "无标签", id 0, for the assets without any of them), the chosen root's groups for the ring, the
// chosen child's assets, and an eye over their amounts of its own.
class AccountTagAssetsViewState : public QObject {
    Q_OBJECT
public:
    static inline const QString mask = QStringLiteral("******");

    explicit AccountTagAssetsViewState(QString accountId, QObject *parent = nullptr);

    // The tree again; the first root and its first child are chosen again.
    QCoro::Task<> loadTagsData();
    QCoro::Task<> _loadTagsGroupData(qint64 rootId);
    QCoro::Task<> _loadAllAssetsByTag(qint64 childId);
    void tapRoot(qsizetype index);
    void tapChild(qsizetype index);
    void toggleEye();
    // Shows the rows' received amounts, or the mask while the eye is closed.
    void switchAssetMoney();

    // "23.5%" for a rate of 0.2345.
    static QString shareText(const QJsonValue &rate);
    // The row's amount, a space and its currency's name.
    static QString amountText(const QJsonObject &row);
    // A group's label on the ring, "科技:23.5%", or "" for a share of 1.5 % or less.
    static QString groupLabel(const QJsonObject &group);

    [[nodiscard]] const QString &accountId() const { return accountId_; }
    [[nodiscard]] const QList<QJsonObject> &roots() const { return roots_; }
    [[nodiscard]] const QList<QJsonObject> &children() const { return children_; }
    // Positions in roots() and children(); -1 for none.
    [[nodiscard]] qsizetype selectedRoot() const { return selectedRoot_; }
    [[nodiscard]] qsizetype selectedChild() const { return selectedChild_; }
    [[nodiscard]] const QList<QJsonObject> &groups() const { return groups_; }
    [[nodiscard]] const QList<QJsonObject> &rows() const { return rows_; }
    [[nodiscard]] bool eyeShown() const { return eyeShown_; }

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] qint64 selectedRootId() const;
    [[nodiscard]] qint64 selectedChildId() const;

    QString accountId_;
    QList<QJsonObject> roots_;
    QList<QJsonObject> children_;
    qsizetype selectedRoot_ = -1;
    qsizetype selectedChild_ = -1;
    QList<QJsonObject> groups_;
    QList<QJsonObject> rows_;
    bool eyeShown_ = true;
};
