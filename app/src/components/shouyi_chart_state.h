#pragma once

#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <optional>

class ShouyiliDateRangeController;

// What a returns chart shows and the choices its user made (sort order, range button, dates).
// The choices outlive new data from the owner; the data is replaced whole.
class ShouyiChartState : public QObject {
    Q_OBJECT
public:
    using RangeCallback = std::function<void(const QString &begin, const QString &end)>;

    struct DateLabel {
        qreal position;  // date index on the horizontal scale
        QString text;
    };

    // `mode` "account" selects the account set of range buttons.
    ShouyiChartState(QJsonObject data, RangeCallback onRange, const QString &mode, QObject *parent = nullptr);

    // New data from the owner; sort order, range button and dates stay.
    void setData(QJsonObject data);
    // Counts the data sets received, so a view redraws its lines only when they changed.
    [[nodiscard]] int dataVersion() const { return dataVersion_; }

    [[nodiscard]] QJsonArray dates() const;
    [[nodiscard]] QJsonArray datas() const;
    [[nodiscard]] QStringList colums() const;
    [[nodiscard]] QJsonArray huiceStatData() const { return stat_; }
    [[nodiscard]] QStringList labels() const;

    // One list of points per column, every fifth date when there are more than 500.
    [[nodiscard]] QList<QList<QPointF>> createLineBarDatas() const;
    [[nodiscard]] QColor seriesColor(int column) const;
    // Smallest and largest of all values, or nothing without rows.
    [[nodiscard]] std::optional<std::pair<double, double>> valueRange() const { return valueRange_; }
    [[nodiscard]] QStringList buildLeftTitles() const;
    [[nodiscard]] QList<DateLabel> dateLabels() const;
    // "2023-05-12  35%" for a column at a date index.
    [[nodiscard]] QString tooltipLine(int column, int dateIndex) const;
    // The empty-data notice replaces the view until the first dates have arrived.
    [[nodiscard]] bool showsNotice() const { return !hadDates_ && dates().isEmpty(); }

    static bool isHighlighted(const QString &name);

    [[nodiscard]] int sortColumn() const { return sortColumn_; }
    [[nodiscard]] bool sortAscending() const { return sortAscending_; }
    void _sortForFound(int column, bool ascending);
    void sortFieldFound(const QString &key);
    // A click on the heading of a numeric column: flips the order of the sort column, else ascending.
    void onHeadingClicked(int column);

    [[nodiscard]] int selectedButton() const { return selectedButton_; }
    [[nodiscard]] QString beginDate() const { return beginDate_; }
    [[nodiscard]] QString endDate() const { return endDate_; }
    [[nodiscard]] bool isCustomButton(int index) const { return labels().value(index) == customLabel(); }
    // Begin and end of a fixed-range button at `now`; nothing for "自定".
    [[nodiscard]] std::optional<std::pair<QString, QString>> buttonRange(int index, const QDateTime &now) const;
    // Stores the choice, tells the shared controller, then the owner.
    void chooseRange(int index, const QString &begin, const QString &end);

    static QString customLabel();

Q_SIGNALS:
    void changed();

private:
    void assignColors();
    [[nodiscard]] std::optional<std::pair<double, double>> findValueRange() const;

    QJsonObject chartData_;
    QJsonArray stat_;
    QList<QColor> colors_;
    RangeCallback onRange_;
    QString mode_;
    ShouyiliDateRangeController &rangeController_;
    int sortColumn_ = 1;
    bool sortAscending_ = false;
    int selectedButton_;
    QString beginDate_;
    QString endDate_;
    bool hadDates_ = false;
    int dataVersion_ = 0;
    std::optional<std::pair<double, double>> valueRange_;
};
