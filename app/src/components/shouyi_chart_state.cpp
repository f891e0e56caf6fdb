/*
 * Holds a chart's data and the user's choices and turns them into points, colours, percentage
 * titles, date labels and a sorted statistics table. setData() replaces the data, derives the
 * value range and colours from it, sorts the table again and then emits changed(), so a listener
 * finds them consistent. Range choices go the other way: buttonRange() turns a button into dates,
 * and chooseRange() stores them and passes them to the shared controller and the owner. Value
 * columns, line lists and colours share one column index.
 */
#include "components/shouyi_chart_state.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <limits>

#include "components/chart_palette.h"
#include "confi.h"
#include "controller/shouyili_daterange_ctl.h"
#include "registry.h"

namespace {

const QString accountMode = QStringLiteral("account");
// A series of exactly 500 rows is still drawn whole; 501 rows give 101 points, at rows 0, 5, ...
// 500.
constexpr int thinningThreshold = 500;
constexpr int thinningStep = 5;

// Each channel stays within 0 to 199, which keeps the line off white.
QColor randomColor() {
    auto *random = QRandomGenerator::global();
    return QColor(random->bounded(200), random->bounded(200), random->bounded(200));
}

// Column 0 and indexes outside the list give an empty key, which onHeadingClicked() takes as "not
// sortable".
QString statKey(int column) {
    static const QStringList keys{QString(), QStringLiteral("Total"), QStringLiteral("AnnRet"),
                                  QStringLiteral("MaxDD"), QStringLiteral("AnnVol"), QStringLiteral("Calmar")};
    return keys.value(column);
}

// Halves round away from zero: 0.125 gives "13%" and -0.125 gives "-13%".
QString percentText(double fraction) { return QString::number(std::lround(fraction * 100)) + QLatin1Char('%'); }

}  // namespace

// The first selected button is "最大" in the account set and "近一年" in the other.
ShouyiChartState::ShouyiChartState(QJsonObject data, RangeCallback onRange, const QString &mode, QObject *parent)
    : QObject(parent),
      onRange_(std::move(onRange)),
      mode_(mode),
      rangeController_(Registry::find<ShouyiliDateRangeController>()),
      selectedButton_(mode == accountMode ? 0 : 1) {
    // Nobody can be connected yet, so this changed() goes unheard: a view has to read the state
    // once by itself. dataVersion() is 1 from here on.
    setData(std::move(data));
}

void ShouyiChartState::setData(QJsonObject data) {
    // Missing or null parts read as empty.
    chartData_ = data.value(QStringLiteral("chart_data")).toObject();
    stat_ = data.value(QStringLiteral("huice_stat")).toArray();
    // Once set it stays set, so a later reply without dates does not bring the notice back.
    hadDates_ = hadDates_ || !dates().isEmpty();
    valueRange_ = findValueRange();
    ++dataVersion_;
    assignColors();
    // New rows arrive in the owner's order; the user's chosen order is applied again before
    // changed() goes out.
    if (!stat_.isEmpty())
        sortFieldFound(statKey(sortColumn_));
    Q_EMIT changed();
}

QJsonArray ShouyiChartState::dates() const { return chartData_.value(QStringLiteral("huice_dates")).toArray(); }

QJsonArray ShouyiChartState::datas() const {
    return chartData_.value(QStringLiteral("huice_values")).toObject().value(QStringLiteral("data")).toArray();
}

QStringList ShouyiChartState::colums() const {
    QStringList names;
    const QJsonArray columns =
        chartData_.value(QStringLiteral("huice_values")).toObject().value(QStringLiteral("columns")).toArray();
    for (const QJsonValue &name : columns)
        names.append(name.toString());
    return names;
}

QStringList ShouyiChartState::labels() const {
    if (mode_ == accountMode)
        return {QStringLiteral("最大"), QStringLiteral("今年"), QStringLiteral("近一年"), QStringLiteral("近五年"),
                customLabel()};
    return {QStringLiteral("今年"), QStringLiteral("近一年"), QStringLiteral("近五年"), QStringLiteral("近十年"),
            customLabel()};
}

QString ShouyiChartState::customLabel() { return QStringLiteral("自定"); }

QList<QList<QPointF>> ShouyiChartState::createLineBarDatas() const {
    const QJsonArray rows = datas();
    const qsizetype columnCount = colums().size();
    // Long series keep every fifth date: the line looks the same and draws much faster.
    const qsizetype step = rows.size() > thinningThreshold ? thinningStep : 1;
    QList<QList<QPointF>> lines(columnCount);
    for (qsizetype k = 0; k < rows.size(); k += step) {
        const QJsonArray row = rows[k].toArray();
        // x is the row's original index even when rows are skipped, so the lines keep the scale of
        // the date labels. A row shorter than the column list gives 0 for its missing values.
        for (qsizetype i = 0; i < columnCount; ++i)
            lines[i].append(QPointF(qreal(k), row.at(i).toDouble()));
    }
    return lines;
}

QColor ShouyiChartState::seriesColor(int column) const { return colors_.value(column); }

void ShouyiChartState::assignColors() {
    // Starts after the colours already given: a column index keeps its colour, random ones
    // included, across data sets, and the list never shrinks.
    for (qsizetype i = colors_.size(); i < colums().size(); ++i)
        colors_.append(i < chartPalette().size() ? chartPalette()[i] : randomColor());
}

// Found once per data set: the axes and the left titles both read it.
std::optional<std::pair<double, double>> ShouyiChartState::findValueRange() const {
    const QJsonArray rows = datas();
    if (rows.isEmpty())
        return std::nullopt;
    double min = std::numeric_limits<double>::infinity();
    double max = -min;
    // Read in place: copying each of the many thousand values out first would double the cost.
    for (const QJsonValueConstRef row : rows) {
        const QJsonArray values = row.toArray();
        for (const QJsonValueConstRef value : values) {
            // A null or non-numeric value counts as 0, just as it is drawn by
            // createLineBarDatas().
            const double number = value.toDouble();
            min = std::min(min, number);
            max = std::max(max, number);
        }
    }
    // Still at their infinite starting values, the two are the wrong way round.
    if (min > max)  // rows without values
        return std::nullopt;
    return std::pair{min, max};
}

QStringList ShouyiChartState::buildLeftTitles() const {
    const auto range = valueRange();
    if (!range)
        return {};
    const auto [min, max] = *range;
    // Six titles in five equal steps, from the top down: a range of -0.1 to 0.5 gives 50%, 38%,
    // 26%, 14%, 2%, -10%.
    const double span = std::abs(max - min);
    QStringList titles;
    for (int i = 0; i <= 5; ++i)
        titles.append(percentText(max - span / 5 * i));
    return titles;
}

QList<ShouyiChartState::DateLabel> ShouyiChartState::dateLabels() const {
    const QJsonArray all = dates();
    if (all.isEmpty()) {
        if (beginDate_.isEmpty())
            return {};
        return {{0, beginDate_.left(7)}};
    }
    const qsizetype last = all.size() - 1;
    const auto label = [&](qsizetype k) {
        const QString date = all[k].toString();
        return DateLabel{qreal(k), k == last ? date.mid(5) : date.left(7)};
    };
    // With 100 dates the step is 25 and the loop ends at 86.5: labels at 0, 25, 50 and 75, then
    // the last at 99. A single date skips the loop and gets one label. For "2023-05-12" a regular
    // label reads "2023-05", the last one "05-12".
    const qreal step = all.size() / 4.0;
    QList<DateLabel> result;
    // The last date always has its label; a regular one too close to it would overlap it.
    for (qreal k = 0; k <= last - step / 2; k += step)
        result.append(label(qsizetype(k)));
    result.append(label(last));
    return result;
}

QString ShouyiChartState::tooltipLine(int column, int dateIndex) const {
    const double value = datas().at(dateIndex).toArray().at(column).toDouble();
    return dates().at(dateIndex).toString() + QStringLiteral("  ") + percentText(value);
}

bool ShouyiChartState::isHighlighted(const QString &name) {
    return name == QStringLiteral("组合") || name == QStringLiteral("本策略") || name == QStringLiteral("我的");
}

void ShouyiChartState::_sortForFound(int column, bool ascending) {
    // Column and direction are stored first, because sortFieldFound() reads the direction from the
    // member.
    sortColumn_ = column;
    sortAscending_ = ascending;
    sortFieldFound(statKey(column));
    Q_EMIT changed();
}

void ShouyiChartState::sortFieldFound(const QString &key) {
    // A row without the figure sorts as 0, the value it shows.
    QList<QJsonValue> rows(stat_.begin(), stat_.end());
    const bool ascending = sortAscending_;
    // Stable, so rows with equal figures keep their order. Descending swaps the operands instead
    // of negating the result: a comparison that is true for equal values would break the ordering
    // std::stable_sort requires.
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonValue &a, const QJsonValue &b) {
        const double x = a[key].toDouble();
        const double y = b[key].toDouble();
        return ascending ? x < y : y < x;
    });
    stat_ = QJsonArray();
    for (const QJsonValue &row : rows)
        stat_.append(row);
}

void ShouyiChartState::onHeadingClicked(int column) {
    if (statKey(column).isEmpty())
        return;
    _sortForFound(column, column == sortColumn_ ? !sortAscending_ : true);
}

std::optional<std::pair<QString, QString>> ShouyiChartState::buttonRange(int index, const QDateTime &now) const {
    // Decided by label, not index, since the two sets differ: index 1 is "今年" for accounts and
    // "近一年" otherwise. An index out of range gives an empty label and ends in nullopt, like "自定".
    const QString label = labels().value(index);
    const QString today = now.date().toString(confi::inputFormat);
    // Whole multiples of 24 hours back from now, not calendar years.
    const auto daysBack = [&](qint64 days) {
        // From 2024-12-31, 365 days lead back to 2024-01-01, because 2024 has a leap day.
        return std::pair{now.addSecs(-days * 24 * 3600).date().toString(confi::inputFormat), today};
    };
    // A pair of empty strings is still a range, unlike the nullopt of "自定".
    if (label == QStringLiteral("最大"))
        return std::pair{QString(), QString()};
    if (label == QStringLiteral("今年"))
        return std::pair{QDate(now.date().year(), 1, 1).toString(confi::inputFormat), today};
    if (label == QStringLiteral("近一年"))
        return daysBack(365);
    if (label == QStringLiteral("近五年"))
        return daysBack(1825);
    if (label == QStringLiteral("近十年"))
        return daysBack(3650);
    return std::nullopt;
}

void ShouyiChartState::chooseRange(int index, const QString &begin, const QString &end) {
    selectedButton_ = index;
    beginDate_ = begin;
    endDate_ = end;
    // Emitted before the owner is told, so the view already shows the new button and dates if the
    // callback calls setData() straight away.
    Q_EMIT changed();
    rangeController_.updateDate(begin, end);
    // Calling an empty std::function would throw.
    if (onRange_)
        onRange_(begin, end);
}
