#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

// One column of the detail's tables: heading, width (0: flexible), the key of its cell and the
// key it sorts by ("" when it does not sort).
struct ZhishuColumn {
    QString heading;
    int width;
    QString cellKey;
    QString sortKey;
};

// One section of the industry pie.
struct Industry {
    QString name;
    double value;
    friend bool operator==(const Industry &, const Industry &) = default;
};

// Everything the backend knows about one index (`code`, `provider`): basic information, the
// industries kept for the pie, the funds and constituents in display order, and the returns.
class ZhishuDetailState : public QObject {
    Q_OBJECT
public:
    ZhishuDetailState(QString code, QString provider, QObject *parent = nullptr);

    static const QList<ZhishuColumn> &chengfenguColumns();
    static const QList<ZhishuColumn> &founderColumns();

    // Sets the returns range to the last year; the page then starts _loadData.
    void open();
    // The detail request; then funds ordered, industries decoded and kept, returns taken, and
    // the range chosen while it was out loaded.
    QCoro::Task<> _loadData();
    // The returns request for a range ("" for an open end); the returns chart's range callback.
    // Before the detail has named the index's bdid it sends nothing and keeps the range.
    QCoro::Task<> loadShouyidata(QString begin, QString end);

    // An industry's value: null is 0, a number stays, anything else is read from its text.
    static double getFrom(const QJsonValue &value);
    // The industries of `hangye_data` the pie keeps, largest first: above 1.5 when there are
    // fewer than 11, else 3.5 and above. Text that is not a JSON list keeps none.
    static QList<Industry> keptIndustries(const QString &hangyeData);
    // "电子:12.3%", or "" for a name longer than 4 characters with a value below 5.
    static QString industryLabel(const Industry &industry);

    void _sort(int column, bool ascending);
    void sortField(const QString &key);
    void _sortForFound(int column, bool ascending);
    void sortFieldFound(const QString &key);

    [[nodiscard]] const QJsonObject &info() const { return info_; }
    [[nodiscard]] const QList<QJsonObject> &chengfengu() const { return chengfengu_; }
    [[nodiscard]] const QList<QJsonObject> &founds() const { return founds_; }
    [[nodiscard]] const QList<Industry> &industries() const { return industries_; }
    [[nodiscard]] const QJsonObject &shouyiData() const { return shouyiData_; }
    [[nodiscard]] int chengfenguSortColumn() const { return chengfenguSortColumn_; }
    [[nodiscard]] bool chengfenguAscending() const { return chengfenguAscending_; }
    [[nodiscard]] int foundSortColumn() const { return foundSortColumn_; }
    [[nodiscard]] bool foundAscending() const { return foundAscending_; }

Q_SIGNALS:
    void changed();
    // The returns data was replaced.
    void shouyiChanged();

private:
    QString code_;
    QString provider_;
    QJsonObject info_;
    QList<QJsonObject> chengfengu_;
    QList<QJsonObject> founds_;
    QList<Industry> industries_;
    QJsonObject shouyiData_;
    std::optional<std::pair<QString, QString>> pendingRange_;  // begin and end
    int chengfenguSortColumn_ = 3;
    bool chengfenguAscending_ = false;
    int foundSortColumn_ = 2;
    bool foundAscending_ = true;
};
