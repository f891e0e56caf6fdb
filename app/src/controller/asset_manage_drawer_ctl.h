#pragma once

#include <QList>
#include <QObject>
#include <QString>

// What the asset management drawer is open for, "add" (the entry form), "tag" (the tag chooser)
// or "tag_manage", and the tags chosen in it. Lives as long as the app: both keep their last
// values into the next visit of the screen.
class AssetManageDrawerController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const QString &mode() const { return mode_; }
    void setMode(const QString &mode) {
        mode_ = mode;
        Q_EMIT modeChanged();
    }

    [[nodiscard]] const QList<qint64> &tagIds() const { return tagIds_; }
    // The list itself, for the tag chooser, which edits it in place.
    [[nodiscard]] QList<qint64> *tagIdList() { return &tagIds_; }
    void setTagIds(QList<qint64> ids) {
        tagIds_ = std::move(ids);
        Q_EMIT tagIdsChanged();
    }

Q_SIGNALS:
    void modeChanged();
    // Replaced as a whole (not by the chooser's own edits).
    void tagIdsChanged();

private:
    QString mode_ = QStringLiteral("add");
    QList<qint64> tagIds_;
};
