/*
 * Opens market tools from the home screen and checks what a user can reach and read there: the
 * bars of a wide chart behind a scrollbar, and the figures of an index comparison and a backtest.
 * The servers start once and serve all tests, while stores, window and app are made anew for each.
 * openTool() is the common entry and needs the home screen on top, so a test goes back before
 * opening a second tool. Data loads asynchronously, so a test waits for it before looking up check
 * boxes or bars.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QtCharts/QBarSeries>
#include <QtCharts/QChartView>
#include <QtTest>

#include "app_test_support.h"
#include "components/shouyi_chart.h"
#include "components/shouyi_chart_state.h"
#include "my_app.h"
#include "navigator.h"
#include "pages/global_index_shouyili_bar_chart_view.h"
#include "pages/global_index_shouyili_chart.h"
#include "pages/global_index_shouyili_state.h"
#include "pages/nav_row.h"
#include "pages/zhishu_compare.h"
#include "pages/zuhe_huice.h"
#include "registry.h"
#include "service/http_service.h"
#include "service/out_netword_http_service.h"
#include "startup.h"
#include "utils/app_style.h"
#include "test_zhishu_support.h"
#include "widgets/toast.h"

using namespace Qt::StringLiterals;

// The market tools as a user reaches them: the real app from its home screen, in an 800 px
// window, against the real server and market-data simulator.
class TestJourneyMarkets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once for the whole class, so the tests share one set of servers. Only what init()
    // builds starts afresh.
    void initTestCase() {
        applyAppStyle(*qApp);  // the colours the user sees
        services_ = std::make_unique<DemoServices>();
    }

    void init() {
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        Registry::put(std::make_unique<Toast>(window_.get()));
        Registry::put(std::make_unique<HttpService>()).init(services_->apiUrl());
        auto market = std::make_unique<OutNetwordHttpService>();
        market->init();
        const QString origin = QString::fromStdString(services_->marketsim().baseUrl());
        // All four origins lead to the simulator. This is done before the move into the registry,
        // after which the local pointer is null.
        market->setOrigins({origin, origin, origin, origin});
        Registry::put(std::move(market));
        initControllers();
        app_ = new MyApp(window_.get());
        app_->resize(800, 800);
        window_->show();
        // The tests measure positions, grab pixels and send mouse events, so they need a window
        // that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Leaves the servers running for the next test; cleanupTestCase() stops them after the last
    // one.
    void cleanup() {
        window_.reset();
        stores_.reset();
    }

    void cleanupTestCase() { services_.reset(); }

    // Every bar of 全球资产收益 can be brought into view at 800 px, the worst last: by the
    // scrollbar's arrow, and by dragging its handle.
    void theWorstAssetIsReachedByTheScrollbar() {
        auto *page = openTool<GlobalIndexShouyiliBarChartView>(u"全球资产收益"_s);
        // The bars exist only once the 22 items have loaded, which is given up to 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(page->state().items().size(), 22, 30000);
        auto *chart = page->findChild<GlobalIndexShouyiliChart *>(u"shouyiChart"_s);
        auto *scroll = page->findChild<QScrollArea *>(u"shouyiChartScroll"_s);
        QScrollBar *bar = scroll->horizontalScrollBar();
        // Bars follow the order of the items, so the last index, 21, is the bar at the right end.
        const int last = int(page->state().items().size()) - 1;
        // Without this the test would prove nothing: at the start the last bar must be out of view
        // and the first one in it. The first check polls, as the layout may still be settling.
        QTRY_VERIFY(!barInView(chart, scroll, last));
        QVERIFY(barInView(chart, scroll, 0));
        QVERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);

        // The arrow, a click at a time, until the end.
        for (int clicks = 0; bar->value() < bar->maximum(); ++clicks) {
            // The limit ends the loop with a clear message. Within it each click must also raise
            // the value, so an arrow that does nothing fails at its first click.
            QVERIFY2(clicks < 200, "the arrow does not bring the scrollbar to its end");
            const int before = bar->value();
            // The arrow's rectangle comes from the style at run time, so no position is fixed in
            // the test.
            QTest::mouseClick(bar, Qt::LeftButton, {}, partOf(bar, QStyle::SC_ScrollBarAddLine).center());
            QTRY_VERIFY(bar->value() > before);
        }
        QVERIFY(barInView(chart, scroll, last));
        // Ties the position to its meaning: the bar just brought into view has the lowest rate of
        // all.
        QCOMPARE(page->state().items().last().rate, minimumRate(page->state().items()));
        // The handle stands out from the page and from its groove, so that the user sees it move.
        const QImage drawn = bar->grab().toImage();
        const int handle = qGray(drawn.pixel(partOf(bar, QStyle::SC_ScrollBarSlider).center()));
        // Sampled to the left of the handle. With the bar at its end that stretch of groove is
        // wide enough to hit.
        const int groove = qGray(drawn.pixel(partOf(bar, QStyle::SC_ScrollBarSubPage).center()));
        // Greys run from 0 to 255. The handle must be at least 40 darker than white and differ
        // from the groove by 15 or more; a handle of 200 on a groove of 240 passes with 55 and 40.
        QVERIFY2(255 - handle >= 40 && std::abs(handle - groove) >= 15,
                 qPrintable(u"handle grey %1, groove grey %2"_s.arg(handle).arg(groove)));
        settle();
        saveScreenshot(window_.get(), u"journey_global_shouyi_end"_s);

        // Back to the start by dragging the handle, and to the end again.
        for (const int target : {bar->minimum(), bar->maximum()}) {
            // Fetched again on each pass, because the handle has moved since the last one.
            const QRect handle = partOf(bar, QStyle::SC_ScrollBarSlider);
            // Aims at the edge of the whole scrollbar, beyond where the handle can go, so the
            // value has to stop exactly at its minimum or maximum.
            const QPoint to = target == bar->minimum() ? QPoint(0, handle.center().y())
                                                       : QPoint(bar->width() - 1, handle.center().y());
            QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
            // A stop halfway makes it a drag with movement in between and not a single jump.
            QTest::mouseMove(bar, (handle.center() + to) / 2);
            QTest::mouseMove(bar, to);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
            QTRY_COMPARE(bar->value(), target);
        }
        // The second pass ended at the maximum, so the worst bar must be in view again.
        QVERIFY(barInView(chart, scroll, last));
    }

    // Two indices compared, then a 64.4 / 35.6 backtest against 沪深300, whose figures stay those
    // of 沪深300 alone, whatever the portfolio holds.
    void compareTwoIndicesAndBacktestAPortfolio() {
        auto *compare = openTool<ZhishuComparePage>(u"收益对比"_s);
        // checkBox() aborts the run when a name is missing, so the list must have loaded first.
        QTRY_VERIFY_WITH_TIMEOUT(compare->findChildren<QCheckBox *>().size() >= 60, 10000);
        checkBox(compare, u"沪深300"_s)->click();
        checkBox(compare, u"中证500"_s)->click();
        auto *compared = compare->findChild<ShouyiChart *>();
        QTRY_COMPARE_WITH_TIMEOUT(compared->state().colums(), QStringList({u"沪深300"_s, u"中证500"_s}), 10000);
        QVERIFY(compared->state().dates().size() >= 50);  // a year of weeks
        // Back to the home screen, where openTool() finds the tools tab.
        app_->navigator().back();

        auto *backtest = openTool<ZuHeHuiCePage>(u"组合回测"_s);
        auto *dropdown = backtest->findChild<QComboBox *>(u"biaodiDropdown"_s);
        QTRY_VERIFY_WITH_TIMEOUT(dropdown->count() >= 60, 10000);
        // The weights add up to 100: 64.4 + 35.6. 沪深300 is a member here and is also ticked below
        // as the benchmark.
        addMember(backtest, u"沪深300"_s, u"64.4"_s);
        addMember(backtest, u"上海金"_s, u"35.6"_s);
        qobject_cast<QCheckBox *>(checkBox(backtest, u"沪深300"_s))->click();
        auto *result = backtest->findChild<ShouyiChart *>(u"shouyiChart"_s);
        // The picture shows the lines where they end, not part way through their animation.
        result->findChild<QChartView *>()->chart()->setAnimationOptions(QChart::NoAnimation);
        QTest::mouseClick(backtest->findChild<QPushButton *>(u"confirmZuhe"_s), Qt::LeftButton);
        // The portfolio comes first and the benchmark after it; the names also serve as keys for
        // statsOf().
        QTRY_COMPARE_WITH_TIMEOUT(result->state().colums(), QStringList({u"组合"_s, u"沪深300"_s}), 10000);
        QVERIFY(result->state().dates().size() >= 50);
        const QJsonObject withGold = statsOf(result, u"沪深300"_s);
        // statsOf() gives an empty object for an unknown name, and two empty objects would compare
        // equal below. A positive value rules that out.
        QVERIFY(withGold.value(u"AnnVol"_s).toDouble() > 0);
        QVERIFY(Registry::find<Toast>().currentText().isEmpty());
        saveScreenshot(window_.get(), u"journey_backtest"_s);

        // Without 上海金 the benchmark's figures are the same.
        const QJsonArray before = result->state().huiceStatData();
        // Members are numbered from zero, so removeBiaodi1 belongs to the second one, 上海金.
        QTest::mouseClick(backtest->findChild<QPushButton *>(u"removeBiaodi1"_s), Qt::LeftButton);
        QTRY_VERIFY(result->state().huiceStatData() != before);
        QCOMPARE(statsOf(result, u"沪深300"_s), withGold);
    }

private:
    // Switches to the tools tab, taps the row with the given title and waits until the top page is
    // of the requested type. A step that fails aborts the run through qFatal(), so the result is
    // never null and callers use it unchecked.
    template <typename Page>
    Page *openTool(const QString &title) {
        Navigator &nav = app_->navigator();
        auto *tools = app_->findChild<QToolButton *>(u"homeTab1"_s);
        if (!tools)
            qFatal("no 数据工具 tab");
        QTest::mouseClick(tools, Qt::LeftButton);
        NavRow *row = nullptr;
        QTest::qWaitFor([&] {
            // Only visible rows count, so a row that is not on screen is not tapped. The wait's
            // own result is ignored; a row that is still null tells that it ran out.
            for (NavRow *candidate : app_->findChildren<NavRow *>())
                if (candidate->isVisible() && candidate->findChild<QLabel *>(u"navRowTitle"_s)->text() == title)
                    row = candidate;
            return row != nullptr;
        });
        if (!row)
            qFatal("no tool row %s", qPrintable(title));
        QTest::mouseClick(row, Qt::LeftButton);
        Page *page = nullptr;
        QTest::qWaitFor([&] { return (page = qobject_cast<Page *>(nav.topPage())) != nullptr; });
        if (!page)
            qFatal("%s opened no page", qPrintable(title));
        return page;
    }

    // Whether bar `index` lies wholly within the part of the chart the scroll area shows.
    static bool barInView(GlobalIndexShouyiliChart *chart, QScrollArea *scroll, int index) {
        auto *series = qobject_cast<QBarSeries *>(chart->chart()->series().first());
        // Bar i is centred on x = i of the category axis, and y = 0 is its foot. The point goes
        // from chart to view and from there to the viewport, which takes the scroll position into
        // account.
        const QPointF foot = chart->chart()->mapToPosition(QPointF(index, 0), series);
        const QPoint inViewport = chart->mapTo(scroll->viewport(), chart->mapFromScene(foot));
        // Allows 8 px on either side of the centre for the bar's width. In a viewport 760 px wide
        // a centre at 752 still counts as in view, one at 753 does not. Only the horizontal
        // position is judged.
        return inViewport.x() - 8 >= 0 && inViewport.x() + 8 <= scroll->viewport()->width();
    }

    // Starts from the first item, so the list must not be empty.
    static double minimumRate(const QList<ItemShouyili> &items) {
        double lowest = items.first().rate;
        for (const ItemShouyili &item : items)
            lowest = std::min(lowest, item.rate);
        return lowest;
    }

    // Asks the style where a part of the scrollbar lies. The option is filled by hand, since
    // QScrollBar's own initStyleOption() is protected. The rectangle is in the bar's coordinates,
    // as mouse events need it.
    static QRect partOf(QScrollBar *bar, QStyle::SubControl part) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        // The slider position and the value place the handle, so the rectangles hold only until
        // the bar moves.
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        if (bar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    }

    static QAbstractButton *checkBox(QWidget *page, const QString &name) {
        for (QCheckBox *box : page->findChildren<QCheckBox *>())
            if (box->text() == name)
                return box;
        // qFatal() does not return, so no value is needed here.
        qFatal("no check box %s", qPrintable(name));
    }

    static void addMember(ZuHeHuiCePage *page, const QString &name, const QString &weight) {
        auto *dropdown = page->findChild<QComboBox *>(u"biaodiDropdown"_s);
        const int index = dropdown->findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        dropdown->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which a combo box sends for a user's choice
        // only. It is emitted here so that the page learns of the selection.
        Q_EMIT dropdown->activated(index);
        auto *entry = page->findChild<QLineEdit *>(u"weightEntry"_s);
        // Clears a weight left from an earlier member; otherwise the digits would be added to it.
        entry->clear();
        QTest::keyClicks(entry, weight);
        QTest::mouseClick(page->findChild<QPushButton *>(u"addBiaodi"_s), Qt::LeftButton);
    }

    // Finds the figures by name and not by position, so the benchmark is found whatever else is
    // listed.
    static QJsonObject statsOf(ShouyiChart *chart, const QString &name) {
        for (const QJsonValue &row : chart->state().huiceStatData())
            if (row[u"name"_s].toString() == name)
                return row.toObject();
        return {};
    }

    // Handling the first batch of events can post more, such as repaints after a layout change;
    // the second pass takes those up before a screenshot.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Outlives the single tests. Declared first, it would also be destroyed last, after the window
    // and the stores.
    std::unique_ptr<DemoServices> services_;
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    MyApp *app_ = nullptr;
};

QTEST_MAIN(TestJourneyMarkets)
#include "test_journey_markets.moc"
