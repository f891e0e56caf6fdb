/*
 * Exercises a returns chart with its legend, range buttons and statistics table, fed with
 * generated JSON in the shape the helpers below build. A chart takes its first data on
 * construction and later data through setData(). Pressing a range button updates the dates, then
 * the shared controller and the owner's callback, and the owner answers with new data. The clock
 * is pinned, so the ranges counted back from today have fixed dates.
 */
#include <QChart>
#include <QVBoxLayout>
#include <QChartView>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineSeries>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <cmath>

#include "app_test_support.h"
#include "components/shouyi_chart.h"
#include "components/smooth_line.h"
#include "controller/shouyili_daterange_ctl.h"
#include "registry.h"
#include "utils/clock.h"
#include "widgets/date_range_dialog.h"
#include "widgets/frozen_column_table.h"
#include "widgets/joined_toggle_buttons.h"

using namespace Qt::StringLiterals;

namespace {

// An undefined total leaves the Total key out, while a null annRet is stored as null, so both
// kinds of missing figure can be made.
QJsonObject statRow(const QString &name, QJsonValue total, QJsonValue annRet, QJsonValue maxDd = 1.5) {
    QJsonObject row{{QStringLiteral("name"), name}, {QStringLiteral("MaxDD"), maxDd},
                    {QStringLiteral("AnnVol"), 12.25}, {QStringLiteral("Calmar"), 0.8}};
    if (!total.isUndefined())
        row[QStringLiteral("Total")] = total;
    row[QStringLiteral("AnnRet")] = annRet;
    return row;
}

// Returns-chart data as the backend sends it: `count` daily dates from `first`, one gently
// wandering series per name.
QJsonObject chartData(int count, const QStringList &names, const QJsonArray &stat = {},
                      QDate first = QDate(2023, 1, 6)) {
    QJsonArray dates;
    QJsonArray rows;
    for (int k = 0; k < count; ++k) {
        dates.append(first.addDays(k).toString(QStringLiteral("yyyy-MM-dd")));
        QJsonArray row;
        // Every third series climbs by 0.002 a day and the others fall at half that rate, with a
        // shifted sine on top so that they do not coincide. For the first name at k = 9 that is
        // 0.018 + 0.03 * sin(1), about 0.043.
        for (qsizetype i = 0; i < names.size(); ++i)
            row.append(0.002 * k * (i % 3 == 0 ? 1 : -0.5) + 0.03 * std::sin(k / 9.0 + double(i)));
        rows.append(row);
    }
    QJsonObject values{{QStringLiteral("columns"), QJsonArray::fromStringList(names)}, {QStringLiteral("data"), rows}};
    return {{QStringLiteral("chart_data"),
             QJsonObject{{QStringLiteral("huice_dates"), dates}, {QStringLiteral("huice_values"), values}}},
            {QStringLiteral("huice_stat"), stat}};
}

// Same layout as chartData() but with one column that never changes, for the case where highest
// and lowest value are equal.
QJsonObject constantData(int count, double value) {
    QJsonObject data = chartData(count, {QStringLiteral("A")});
    QJsonObject chart = data[QStringLiteral("chart_data")].toObject();
    QJsonObject values = chart[QStringLiteral("huice_values")].toObject();
    QJsonArray rows;
    for (int k = 0; k < count; ++k)
        rows.append(QJsonArray{value});
    // toObject() returns copies, so each changed level has to be written back into its parent,
    // from the innermost outwards.
    values[QStringLiteral("data")] = rows;
    chart[QStringLiteral("huice_values")] = values;
    data[QStringLiteral("chart_data")] = chart;
    return data;
}

// The rows are in order by neither Total nor AnnRet, so a sorted table can only be the view's
// work.
QJsonArray threeStatRows() {
    return {statRow(QStringLiteral("沪深300"), 5.5, 1.2), statRow(QStringLiteral("组合"), 30.25, -3.0),
            statRow(QStringLiteral("中证500"), -4.0, 7.75)};
}

QStringList names(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("指数%1").arg(i));
    return list;
}

// A screen that embeds the chart as the index screens will: it answers every range with data for
// that range and keeps the calls it got.
class DemoOwner : public QWidget {
public:
    explicit DemoOwner(ShouyiChartOptions options = {}, QJsonObject first = chartData(120, {QStringLiteral("组合"), QStringLiteral("沪深300")}, threeStatRows())) {
        resize(760, 760);
        auto *layout = new QVBoxLayout(this);
        // The callback uses the member being assigned here, so it must not be called while the
        // ShouyiChart constructor is still running.
        chart = new ShouyiChart(
            std::move(first),
            [this](const QString &begin, const QString &end) {
                // The call is noted first, then the chart gets its new data while it is still
                // inside its own button handling, as with an owner that has the answer at hand.
                calls.append({begin, end});
                chart->setData(nextReply);
            },
            std::move(options), this);
        layout->addWidget(chart);
        layout->addStretch();
    }

    ShouyiChart *chart;
    QList<std::pair<QString, QString>> calls;
    // Has 60 dates where the first data has 120, so the last date label shows which of the two is
    // drawn.
    QJsonObject nextReply = chartData(60, {QStringLiteral("组合"), QStringLiteral("沪深300")}, threeStatRows());
};

QStringList tableColumn(const FrozenColumnTable *table, int column) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts.append(table->text(r, column));
    return texts;
}

// The headings are spread over a frozen and a scrolling part, so the table supplies the widget to
// click along with the point.
void clickHeading(FrozenColumnTable *table, int column) {
    const auto [widget, point] = table->headingAt(column);
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

// The casts are unchecked: each series in the chart must be a line. Tests index the result by data
// column, so the order matters too.
QList<QLineSeries *> lines(ShouyiChart *chart) {
    QList<QLineSeries *> result;
    for (QAbstractSeries *series : chart->chart()->series())
        result.append(static_cast<QLineSeries *>(series));
    return result;
}

// In the default mode the indexes run 今年, 近一年, 近五年, 近十年, 自定. The account mode puts 最大 first and so
// moves 今年 to 1.
QToolButton *rangeButton(ShouyiChart *chart, int index) {
    return chart->rangeButtons()->findChild<QToolButton *>(QStringLiteral("toggle%1").arg(index));
}

}  // namespace

class TestShouyiChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // Clearing first gives each test a new controller with empty dates.
        Registry::clear();
        Registry::put(std::make_unique<ShouyiliDateRangeController>());
        clock_now::setForTesting([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); });
    }

    void cleanup() {
        // Both the clock and the registry are shared by the whole process, so they are put back
        // even after a failed test.
        clock_now::setForTesting({});
        Registry::clear();
    }

    void longSeriesAreThinnedToEveryFifthDate_data() {
        QTest::addColumn<int>("dates");
        QTest::addColumn<int>("points");
        QTest::addColumn<qreal>("lastX");
        // 500 dates is the last count drawn in full. With 501 the indexes 0, 5, …, 500 remain,
        // which is 101 points; with 503 the indexes 501 and 502 fall between steps and are not
        // plotted.
        QTest::newRow("500 all plotted") << 500 << 500 << 499.0;
        QTest::newRow("501 every fifth to 500") << 501 << 101 << 500.0;
        QTest::newRow("503 leaves out the last two") << 503 << 101 << 500.0;
    }
    void longSeriesAreThinnedToEveryFifthDate() {
        QFETCH(int, dates);
        QFETCH(int, points);
        QFETCH(qreal, lastX);
        // The empty callback is fine as long as the test presses no range button.
        ShouyiChart chart(chartData(dates, names(2)), {});
        const QList<QList<QPointF>> plotted = chart.state().createLineBarDatas();
        QCOMPARE(plotted.size(), 2);
        for (qsizetype i = 0; i < plotted.size(); ++i) {
            const QList<QPointF> &line = plotted[i];
            QCOMPARE(line.size(), points);
            QCOMPARE(line[1].x() - line[0].x(), dates > 500 ? 5.0 : 1.0);
            QCOMPARE(line.last().x(), lastX);
            // The drawn line goes through every plotted point.
            const QList<QPointF> drawn = lines(&chart)[i]->points();
            for (const QPointF &point : line)
                QVERIFY2(drawn.contains(point), qPrintable(QStringLiteral("x = %1").arg(point.x())));
        }
        // The horizontal scale still runs over every date.
        QCOMPARE(static_cast<QValueAxis *>(chart.chart()->axes(Qt::Horizontal).first())->max(), qreal(dates - 1));
    }

    // Lines are curves: a sparse line is drawn through extra points on the curve between its
    // own, bending away from the straight chord; a dense one is drawn as it is.
    void linesAreSmoothedCurves() {
        const QList<QPointF> zigzag{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
        const QList<QPointF> drawn = smoothLine(zigzag, 0.3, 4);
        // Four gaps of four pieces each plus the starting point make 17, and the original point i
        // sits at index i * 4.
        QCOMPARE(drawn.size(), 17);
        for (qsizetype i = 0; i < zigzag.size(); ++i)
            QCOMPARE(drawn[i * 4], zigzag[i]);
        // A quarter into the fall from the peak (1,1) to (2,0) the curve runs above the chord
        // (y 0.75 there), and it never overshoots the peaks.
        QVERIFY(drawn[5].y() > 0.75 + 0.05);
        for (const QPointF &point : drawn)
            QVERIFY(point.y() >= -1e-9 && point.y() <= 1 + 1e-9);

        // A flat step between two rises: the curve stays between each gap's two points, never
        // dipping below the step or rising past the end.
        const QList<QPointF> step{{0, 0}, {1, 1}, {2, 1.05}, {3, 3}};
        const QList<QPointF> stepDrawn = smoothLine(step, 0.3, 8);
        for (qsizetype gap = 0; gap + 1 < step.size(); ++gap)
            for (int piece = 0; piece <= 8; ++piece) {
                const qreal y = stepDrawn[gap * 8 + piece].y();
                QVERIFY2(y >= std::min(step[gap].y(), step[gap + 1].y()) - 1e-9 &&
                             y <= std::max(step[gap].y(), step[gap + 1].y()) + 1e-9,
                         qPrintable(QStringLiteral("gap %1 piece %2: y %3").arg(gap).arg(piece).arg(y)));
            }

        // The number of pieces falls as the line gets denser. At one piece per gap nothing is
        // inserted, which is why the daily line equals its plotted points, while 52 points give 51
        // * 7 + 1 = 358.
        QCOMPARE(smoothLinePieces(52), 7);
        QCOMPARE(smoothLinePieces(500), 1);
        ShouyiChart weekly(chartData(52, names(1)), {});
        QCOMPARE(lines(&weekly)[0]->count(), 51 * 7 + 1);
        ShouyiChart daily(chartData(500, names(1)), {});
        QCOMPARE(lines(&daily)[0]->points(), daily.state().createLineBarDatas()[0]);
    }

    void paletteThenRandomColoursThatTheLegendShares() {
        ShouyiChart chart(chartData(30, names(13)), {});
        const QStringList palette{u"#448aff"_s, u"#ff5252"_s, u"#4caf50"_s, u"#ff9800"_s,
                                  u"#009688"_s, u"#ff4081"_s, u"#e040fb"_s, u"#ffc107"_s,
                                  u"#18ffff"_s, u"#536dfe"_s, u"#673ab7"_s, u"#64ffda"_s};
        const QList<QLineSeries *> series = lines(&chart);
        QCOMPARE(series.size(), 13);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(series[i]->pen().color().name(), palette[i]);
        // The colour past the twelve of the palette is random, so only its limits can be tested:
        // opaque, and each channel below 200 to stay visible on a light ground.
        const QColor thirteenth = series[12]->pen().color();
        QCOMPARE(thirteenth.alpha(), 255);
        QVERIFY(thirteenth.red() < 200 && thirteenth.green() < 200 && thirteenth.blue() < 200);
        QVERIFY(chart.legend()->isVisibleTo(&chart));
        // Legend entries are numbered from zero, so this is the thirteenth.
        const QWidget *entry = chart.legend()->findChild<QWidget *>(u"tuli12"_s);
        QVERIFY(entry);
        QVERIFY(entry->findChild<QLabel *>()->styleSheet().contains(thirteenth.name()));
        // New data keeps each column's colour.
        chart.setData(chartData(40, names(13)));
        QCOMPARE(lines(&chart)[12]->pen().color(), thirteenth);
    }

    void singleColumnHasOneLineAndNoLegend() {
        ShouyiChart chart(chartData(30, {u"沪深300"_s}), {});
        QCOMPARE(lines(&chart).size(), 1);
        QVERIFY(!chart.legend()->isVisibleTo(&chart));
    }

    void highlightedNamesDrawWideAndBoldBlue() {
        const QStringList columns{u"组合"_s, u"本策略"_s, u"我的"_s, u"沪深300"_s};
        QJsonArray stat;
        // All figures are equal, so the row order after sorting is left open; the loop below goes
        // by each row's text.
        for (const QString &name : columns)
            stat.append(statRow(name, 1.0, 1.0));
        ShouyiChart chart(chartData(30, columns, stat), {});
        const QList<QLineSeries *> series = lines(&chart);
        QCOMPARE(series[0]->pen().widthF(), 3.0);
        QCOMPARE(series[1]->pen().widthF(), 3.0);
        QCOMPARE(series[2]->pen().widthF(), 3.0);
        QCOMPARE(series[3]->pen().widthF(), 1.5);
        const auto *names = chart.table()->findChild<QTableWidget *>(u"frozenPart"_s);
        for (int r = 0; r < names->rowCount(); ++r) {
            const QTableWidgetItem *item = names->item(r, 0);
            const bool highlighted = item->text() != u"沪深300"_s;
            QCOMPARE(item->font().bold(), highlighted);
            QCOMPARE(item->foreground().color() == QColor(0x448AFF), highlighted);
        }
    }

    void dateAndPercentageLabels() {
        // Values run from −15 % to 10 %.
        QJsonObject data = chartData(365, {u"A"_s});
        QJsonObject chart = data[u"chart_data"_s].toObject();
        QJsonObject values = chart[u"huice_values"_s].toObject();
        QJsonArray rows;
        // Only two days differ from zero, which fixes the extremes at 10 % and -15 %. Five equal
        // steps between them are 5 % each and give the six labels.
        for (int k = 0; k < 365; ++k)
            rows.append(QJsonArray{k == 10 ? 0.1 : k == 20 ? -0.15 : 0.0});
        values[u"data"_s] = rows;
        chart[u"huice_values"_s] = values;
        data[u"chart_data"_s] = chart;
        ShouyiChart view(data, {});
        // The last date is index 364, 2024-01-05. Quarters of that span fall on indexes 91, 182
        // and 273, which lie in April, July and October. The last label shows month and day
        // instead of year and month.
        QCOMPARE(view.dateLabelTexts(), (QStringList{u"2023-01"_s, u"2023-04"_s, u"2023-07"_s, u"2023-10"_s, u"01-05"_s}));
        QCOMPARE(view.leftTitleTexts(), (QStringList{u"10%"_s, u"5%"_s, u"0%"_s, u"-5%"_s, u"-10%"_s, u"-15%"_s}));
    }

    void flatValuesGiveSixEqualLabels() {
        ShouyiChart chart(constantData(20, 0.2), {});
        // Highest and lowest are the same, so the step is zero and all six labels repeat the
        // value.
        QCOMPARE(chart.leftTitleTexts(), QStringList(6, u"20%"_s));
    }

    void emptyDataShowsTheNoticeUntilTheFirstDates() {
        DemoOwner owner({}, QJsonObject{{u"chart_data"_s, QJsonValue::Null}});
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto *notice = owner.chart->findChild<QLabel *>(u"emptyNotice"_s);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), u"暂无业绩数据"_s);
        // The labels may exist but have to be blank, so the test joins them before checking.
        QVERIFY(owner.chart->leftTitleTexts().join(QString()).isEmpty());

        owner.chart->setData(chartData(50, names(2), threeStatRows()));
        QVERIFY(!notice->isVisible());
        // A later range without data draws an empty plot and keeps the buttons to leave it; the
        // date label then shows the chosen begin.
        owner.nextReply = QJsonObject();
        QTest::mouseClick(rangeButton(owner.chart, 0), Qt::LeftButton);  // 今年
        QVERIFY(!notice->isVisible());
        QVERIFY(owner.chart->rangeButtons()->isVisible());
        QCOMPARE(owner.chart->dateLabelTexts(), QStringList{u"2024-01"_s});
        QCOMPARE(owner.chart->table()->rowCount(), 0);
    }

    void rangeButtonsSetTheDatesThenTellControllerAndOwner_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::newRow("今年") << QString() << 0 << u"2024-01-01"_s << u"2024-03-15"_s;
        // The ranges count 365 days per year and ignore leap days. From 2024-03-15, 365 days back
        // is 2023-03-16, 1825 days is 2019-03-17 and 3650 days is 2014-03-18.
        QTest::newRow("近一年, leap year") << QString() << 1 << u"2023-03-16"_s << u"2024-03-15"_s;
        QTest::newRow("近五年") << QString() << 2 << u"2019-03-17"_s << u"2024-03-15"_s;
        // An unknown mode has the same buttons as the empty one.
        QTest::newRow("近十年") << u"other"_s << 3 << u"2014-03-18"_s << u"2024-03-15"_s;
        // The whole history is asked for with two empty strings, not with dates.
        QTest::newRow("account 最大") << u"account"_s << 0 << QString() << QString();
        QTest::newRow("account 今年") << u"account"_s << 1 << u"2024-01-01"_s << u"2024-03-15"_s;
    }
    void rangeButtonsSetTheDatesThenTellControllerAndOwner() {
        QFETCH(QString, mode);
        QFETCH(int, button);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        auto &controller = Registry::find<ShouyiliDateRangeController>();
        // Starts the controller with other values, so that the empty dates of 最大 must really have
        // been written to pass.
        controller.updateDate(u"x"_s, u"y"_s);
        DemoOwner owner({mode, true});
        owner.show();
        QCOMPARE(owner.chart->rangeButtons()->selected(), mode == u"account"_s ? 0 : 1);
        QVERIFY(owner.calls.isEmpty());  // showing the view loads nothing

        QTest::mouseClick(rangeButton(owner.chart, button), Qt::LeftButton);
        // Exactly one call is expected, also in the rows that press the button already selected at
        // the start.
        QCOMPARE(owner.calls, (QList<std::pair<QString, QString>>{{begin, end}}));
        QCOMPARE(controller.beginDate, begin);
        QCOMPARE(controller.endDate, end);
        QCOMPARE(owner.chart->state().selectedButton(), button);
        QCOMPARE(owner.chart->rangeButtons()->selected(), button);
    }

    void customRangeDismissedChangesNothingAndPickedIsPassedOn() {
        auto &controller = Registry::find<ShouyiliDateRangeController>();
        DemoOwner owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        QTest::mouseClick(rangeButton(owner.chart, 4), Qt::LeftButton);  // 自定
        DateRangeDialog *dialog = nullptr;
        // The macro evaluates its condition repeatedly, so the assignment inside it keeps looking
        // until the dialog has appeared.
        QTRY_VERIFY((dialog = owner.chart->findChild<DateRangeDialog *>()));
        QCOMPARE(dialog->range().begin, QDate(2023, 3, 16));  // opens on the last year
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"rangeCancel"_s), Qt::LeftButton);
        // The click moved the selection to 自定, and cancelling has to bring it back to 近一年.
        QTRY_COMPARE(owner.chart->rangeButtons()->selected(), 1);
        QVERIFY(owner.calls.isEmpty());
        QCOMPARE(controller.beginDate, QString());
        QCOMPARE(owner.chart->state().beginDate(), QString());

        // Until the cancelled dialog is deleted, findChild() could return it instead of the one
        // opened next.
        QTRY_VERIFY(!owner.chart->findChild<DateRangeDialog *>());
        QTest::mouseClick(rangeButton(owner.chart, 4), Qt::LeftButton);
        QTRY_VERIFY((dialog = owner.chart->findChild<DateRangeDialog *>()));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"rangeOk"_s), Qt::LeftButton);
        QTRY_COMPARE(owner.calls.size(), 1);
        // Accepting without a change passes on the range the dialog opened with.
        QCOMPARE(owner.calls.first(), std::pair(u"2023-03-16"_s, u"2024-03-15"_s));
        QCOMPARE(controller.beginDate, u"2023-03-16"_s);
        QCOMPARE(owner.chart->rangeButtons()->selected(), 4);
    }

    void headingClicksSortTheTable() {
        DemoOwner owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        FrozenColumnTable *table = owner.chart->table();
        // The initial order is by 累计收益 from high to low, although the data lists 沪深300 first.
        QCOMPARE(tableColumn(table, 0), (QStringList{u"组合"_s, u"沪深300"_s, u"中证500"_s}));
        QCOMPARE(table->heading(1), u"累计收益(%) ▼"_s);
        QCOMPARE(tableColumn(table, 1), (QStringList{u"30.25"_s, u"5.5"_s, u"-4"_s}));

        clickHeading(table, 1);  // already the sort column: reverses
        QCOMPARE(tableColumn(table, 0), (QStringList{u"中证500"_s, u"沪深300"_s, u"组合"_s}));
        QCOMPARE(table->heading(1), u"累计收益(%) ▲"_s);
        clickHeading(table, 2);  // a new column: ascending
        QCOMPARE(tableColumn(table, 2), (QStringList{u"-3"_s, u"1.2"_s, u"7.75"_s}));
        QCOMPARE(table->heading(1), u"累计收益(%)"_s);
        QCOMPARE(table->heading(2), u"年化收益(%) ▲"_s);
        // A second click on the same heading turns the ascending order round.
        clickHeading(table, 2);
        QCOMPARE(tableColumn(table, 2), (QStringList{u"7.75"_s, u"1.2"_s, u"-3"_s}));

        clickHeading(table, 0);  // 名称 does nothing
        QCOMPARE(tableColumn(table, 2), (QStringList{u"7.75"_s, u"1.2"_s, u"-3"_s}));
        QCOMPARE(table->heading(0), u"名称"_s);
        QCOMPARE(owner.chart->state().sortColumn(), 2);

        // New data from the owner keeps the order and the range button.
        QTest::mouseClick(rangeButton(owner.chart, 2), Qt::LeftButton);
        QCOMPARE(owner.calls.size(), 1);
        // 60 dates from 2023-01-06 end on 2023-03-06; the first data's 120 would end on 05-05.
        QCOMPARE(owner.chart->dateLabelTexts().last(), u"03-06"_s);  // the reply's 60 dates
        QCOMPARE(tableColumn(table, 2), (QStringList{u"7.75"_s, u"1.2"_s, u"-3"_s}));
        QCOMPARE(owner.chart->rangeButtons()->selected(), 2);
    }

    void missingFiguresShowZero() {
        ShouyiChart chart(chartData(10, names(2), {statRow(u"甲"_s, QJsonValue::Undefined, QJsonValue::Null),
                                                   statRow(u"乙"_s, 2.0, 1.0)}),
                          {});
        // The missing total counts as 0 when sorting too, so 甲 comes below 乙 with its 2.0, in row
        // 1.
        QCOMPARE(tableColumn(chart.table(), 0), (QStringList{u"乙"_s, u"甲"_s}));
        QCOMPARE(chart.table()->text(1, 1), u"0"_s);
        QCOMPARE(chart.table()->text(1, 2), u"0"_s);
        QCOMPARE(chart.table()->text(1, 4), u"12.25"_s);
        // Two rows of 40 pixels and a fixed 65 make 145.
        QCOMPARE(chart.table()->height(), 40 * 2 + 65);
    }

    void withoutDataSwitchTheTableFollowsTheLegend() {
        DemoOwner hidden({QString(), false});
        hidden.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hidden));
        // Without the switch the buttons are not created at all, so rangeButtons() is null and
        // must be checked before use.
        QVERIFY(!hidden.chart->rangeButtons());
        QVERIFY(!hidden.chart->findChild<JoinedToggleButtons *>());
        const auto gapBelowLegend = [](ShouyiChart *chart) {
            // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
            // hence the extra 1.
            return chart->table()->geometry().top() - chart->legend()->geometry().bottom() - 1;
        };
        QCOMPARE(gapBelowLegend(hidden.chart), 25);

        DemoOwner shown;
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // The button row and a further 20 pixels come on top of the same 25.
        QCOMPARE(gapBelowLegend(shown.chart), 25 + shown.chart->rangeButtons()->height() + 20);
        QTest::qWait(300);  // the lines' animation
        saveScreenshot(&shown, u"shouyi_chart"_s);
    }

    void tooltipShowsEveryLineAtThePointer() {
        DemoOwner owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto *view = owner.chart->findChild<QChartView *>();
        const QRectF plot = owner.chart->chart()->plotArea();
        // The plot area is in the chart's coordinates, so it goes through the scene to reach the
        // viewport where the mouse event is sent.
        const QPoint middle = view->mapFromScene(owner.chart->chart()->mapToScene(plot.center()));
        QTest::mouseMove(view->viewport(), middle);
        auto *tip = owner.chart->findChild<QLabel *>(u"chartTooltip"_s);
        QTRY_VERIFY(tip->isVisible());
        // Mapping to the viewport rounded the point to whole pixels. The way back starts from the
        // rounded point, so that k is the date the pointer is really on.
        const QPointF touched = owner.chart->chart()->mapFromScene(view->mapToScene(middle));
        // The x values are date indexes, so rounding picks the nearest date.
        const int k = qRound(owner.chart->chart()->mapToValue(touched, lines(owner.chart).first()).x());
        QVERIFY(tip->text().contains(owner.chart->state().tooltipLine(0, k)));
        QVERIFY(tip->text().contains(owner.chart->state().tooltipLine(1, k)));
        QVERIFY(QRect(view->mapFromScene(owner.chart->chart()->mapToScene(plot)).boundingRect()).contains(tip->geometry()));
        QVERIFY(tip->width() <= 150);
        saveScreenshot(&owner, u"shouyi_chart_tooltip"_s);
    }

    void narrowTableKeepsTheNamesAndScrollsSideways() {
        DemoOwner owner;
        owner.resize(420, 760);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto *frozen = owner.chart->table()->findChild<QTableWidget *>(u"frozenPart"_s);
        auto *scrolling = owner.chart->table()->findChild<QTableWidget *>(u"scrollingPart"_s);
        // The names column keeps 140 pixels, what is left of 700 after 560 for the figures, even
        // though the window is only 420 wide.
        QCOMPARE(frozen->width(), 700 - 560);
        QVERIFY(scrolling->horizontalScrollBar()->maximum() > 0);
        scrolling->horizontalScrollBar()->setValue(scrolling->horizontalScrollBar()->maximum());
        // The names stay at the left edge while the figures are scrolled fully to the right.
        QCOMPARE(frozen->x(), 0);
        QTest::qWait(300);
        saveScreenshot(&owner, u"shouyi_chart_narrow"_s);

        owner.resize(1000, 760);
        QTRY_COMPARE(scrolling->horizontalScrollBar()->maximum(), 0);
        // With room for all figures there is nothing to scroll, and the names column grows beyond
        // its 140 pixels.
        QVERIFY(frozen->width() > 700 - 560);
    }
};

QTEST_MAIN(TestShouyiChart)
#include "test_shouyi_chart.moc"
