/*
 * Tests the page for one index: its facts, the industry pie, the funds and constituents tables and
 * the returns chart. Rules that need no page, such as which industries are kept, how labels read
 * and how high a table is, are checked directly with rows of data. The page itself is opened
 * against a local responder with one prepared detail reply, whose values are deliberately
 * unsorted, partly null and partly text. A last test repeats the opening against a demo server.
 */
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "components/chart_palette.h"
#include "components/shouyi_chart.h"
#include "controller/shouyili_daterange_ctl.h"
#include "pages/zhishu_detail.h"
#include "pages/zhishu_detail_state.h"
#include "pages/zhishu_industry_pie.h"
#include "test_zhishu_support.h"
#include "widgets/frozen_column_table.h"
#include "widgets/joined_toggle_buttons.h"

using namespace Qt::StringLiterals;

namespace {

// Code and provider are parts of the path, so this target also shows that the page passed both on
// correctly.
const QByteArray detailPath = "/api/touzi/zhishu/get/000300/zz";

// Takes JSON values rather than numbers, so one list can mix numbers with numeric text such as
// "4.9".
QJsonArray industries(const QList<std::pair<QString, QJsonValue>> &entries) {
    QJsonArray list;
    for (const auto &[name, value] : entries)
        list.append(QJsonObject{{u"name"_s, name}, {u"value"_s, value}});
    return list;
}

// In the detail reply the industries are a text that itself contains JSON, not a nested array, so
// they are serialised here before they are put in.
QString hangyeText(const QJsonArray &list) { return QString::fromUtf8(QJsonDocument(list).toJson()); }

// roe is null for every constituent, while jll varies: one column can be checked for figures and
// another for the sign of a missing figure.
QJsonObject constituent(const char *name, double weight, QJsonValue jll) {
    return {{u"stock_name"_s, QString::fromUtf8(name)}, {u"stock_code"_s, u"600000"_s}, {u"weight"_s, weight},
            {u"baogaoqi"_s, u"2024-09-30"_s}, {u"jll"_s, jll}, {u"roe"_s, QJsonValue()}};
}

// guimo is null throughout; cost and type may be null, which the sorting tests need.
QJsonObject fund(const char *name, QJsonValue cost, QJsonValue type) {
    return {{u"name"_s, QString::fromUtf8(name)}, {u"code"_s, u"510300"_s}, {u"xs_cost"_s, cost},
            {u"guimo"_s, QJsonValue()}, {u"type"_s, type}};
}

// Industries, funds and constituents are listed out of order, so a test can tell a sorted table or
// pie from one left as it came. The bdid, 7, is what later requests for returns have to name.
QJsonObject indexDetail() {
    const QJsonArray hangye = industries({{u"电子"_s, 30}, {u"非银金融服务业"_s, u"4.9"_s}, {u"银行"_s, 20},
                                          {u"医药生物"_s, 1.5}, {u"食品饮料"_s, 10}});
    const QJsonObject info{{u"name"_s, u"沪深300"_s}, {u"code"_s, u"000300"_s}, {u"change_type"_s, u"半年调整"_s},
                           {u"site"_s, u"https://example.org/000300"_s}, {u"digest"_s, u"沪深两市规模大的300只股票"_s},
                           {u"bdid"_s, 7}, {u"hangye_data"_s, hangyeText(hangye)}};
    return {{u"info"_s, info},
            {u"chengfenguList"_s, QJsonArray{constituent("乙", 3, 10.5), constituent("甲", 5, QJsonValue()),
                                              constituent("丙", 1, 20)}},
            {u"founds"_s, QJsonArray{fund("中", 0.6, u"ETF"_s), fund("无费率", QJsonValue(), QJsonValue()),
                                     fund("低", 0.2, u"LOF"_s)}},
            {u"syl_week"_s, shouyiData({u"沪深300"_s})}};
}

// Reads one column from top to bottom as the table currently shows it, so after a click on a
// heading it gives the new order.
QStringList column(const FrozenColumnTable *table, int c) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts << table->text(r, c);
    return texts;
}

}  // namespace

class TestZhishuDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No reply is set here, unlike the clock, because each test needs its own detail reply in
    // place before it opens the page.
    void init() {
        responder_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
        clock_now::setForTesting([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    }
    void cleanup() {
        // Pages go first, then the servers they may still be waiting for.
        bench_.reset();
        responder_.reset();
        services_.reset();
    }

    void industriesKeptForThePie_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("kept");
        // Up to ten industries the limit is 1.5 and strict: the last entry equals it and is
        // dropped.
        QTest::newRow("ten: above 1.5") << QList<double>{30, 20, 10, 8, 6, 5, 4, 3, 2, 1.5}
                                        << QList<double>{30, 20, 10, 8, 6, 5, 4, 3, 2};
        // With twelve the limit rises to 3.5 and now includes its own value: 3.5 stays, while 3.49
        // and 3.4 go.
        QTest::newRow("twelve: 3.5 and above") << QList<double>{3.4, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3.5, 3.49}
                                               << QList<double>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3.5};
        // Eleven is where the higher limit begins. With the lower one, 3.4, 3, 2 and 1.6 would all
        // have been kept.
        QTest::newRow("eleven count as many") << QList<double>{10, 9, 8, 7, 6, 5, 4, 3.4, 3, 2, 1.6}
                                              << QList<double>{10, 9, 8, 7, 6, 5, 4};
        QTest::newRow("sorted largest first") << QList<double>{2, 9, 5} << QList<double>{9, 5, 2};
    }

    void industriesKeptForThePie() {
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, kept);
        QJsonArray list;
        // All entries share one name, since only the values decide what is kept and in which
        // order.
        for (const double value : values)
            list.append(QJsonObject{{u"name"_s, u"行业"_s}, {u"value"_s, value}});
        QList<double> got;
        for (const Industry &industry : ZhishuDetailState::keptIndustries(hangyeText(list)))
            got << industry.value;
        QCOMPARE(got, kept);
    }

    void industryValuesAndLabels_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("label");
        // A label is left out only when the name is long and the value is below 5. The rows change
        // one condition at a time: 4.9 with the long name gives none, exactly 5 gives one, and a
        // four-character name keeps its label even at 2.
        QTest::newRow("long name below 5") << QJsonValue(4.9) << u"非银金融服务业"_s << 4.9 << QString();
        QTest::newRow("long name at 5") << QJsonValue(5.0) << u"非银金融服务业"_s << 5.0 << u"非银金融服务业:5.0%"_s;
        QTest::newRow("four characters below 5") << QJsonValue(2) << u"医药生物"_s << 2.0 << u"医药生物:2.0%"_s;
        // Rounding happens in the label only: the number stays 12.34 while the text reads 12.3%.
        QTest::newRow("one decimal") << QJsonValue(12.34) << u"电子"_s << 12.34 << u"电子:12.3%"_s;
        QTest::newRow("numeric text") << QJsonValue(u"12.5"_s) << u"电子"_s << 12.5 << u"电子:12.5%"_s;
        QTest::newRow("null is 0") << QJsonValue() << u"电子"_s << 0.0 << u"电子:0.0%"_s;
        // Text that is no number counts as 0, the same as null, so one bad entry does not stop the
        // others.
        QTest::newRow("text that is no number") << QJsonValue(u"n/a"_s) << u"电子"_s << 0.0 << u"电子:0.0%"_s;
    }

    void industryValuesAndLabels() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, name);
        QFETCH(double, number);
        QFETCH(QString, label);
        // Two steps checked in turn: first the JSON value becomes a number, then the label is made
        // from that number and the name.
        QCOMPARE(ZhishuDetailState::getFrom(value), number);
        QCOMPARE(ZhishuDetailState::industryLabel({name, number}), label);
    }

    void brokenIndustryDataKeepsNone() {
        QVERIFY(ZhishuDetailState::keptIndustries(u"not json"_s).isEmpty());
        // Valid JSON, but an object where an array is expected; it gives an empty list just like
        // text that cannot be parsed.
        QVERIFY(ZhishuDetailState::keptIndustries(u"{\"name\":\"电子\"}"_s).isEmpty());
    }

    // Fourteen sections: palette colours and alternating label distances for the first twelve,
    // then the near distance and random opaque colours. Long names below 5 carry no label, so
    // that no label moves aside for another.
    void pieSectionsAlternateTheirLabels() {
        QList<Industry> many;
        // The values run from 4.9 down to 3.6, all below 5, so with these long names every label
        // is empty. The pie draws all fourteen: choosing what to keep has happened before it is
        // called.
        for (int k = 0; k < 14; ++k)
            many.append({u"有色金属行业%1"_s.arg(k), 4.9 - 0.1 * k});
        IndustryPie pie;
        pie.setIndustries(many);
        const auto &sections = pie.sections();
        QCOMPARE(sections.size(), 14);
        double total = 0;
        for (qsizetype k = 0; k < sections.size(); ++k) {
            // Label centres are measured from the middle of the pie, so the hypotenuse is the
            // distance outward.
            const double distance = std::hypot(sections[k].labelCentre.x(), sections[k].labelCentre.y());
            // && binds before ?:, so only odd sections among the first twelve take the far
            // distance, 60 + 40 * 2.1 = 144. All others, including the thirteenth and fourteenth,
            // get 60 + 40 * 1.5 = 120.
            const double expected = k < 12 && k % 2 == 1 ? 60 + 40 * 2.1 : 60 + 40 * 1.5;
            QVERIFY2(std::abs(distance - expected) < 1e-6, qPrintable(u"section %1"_s.arg(k)));
            if (k < 12)
                QCOMPARE(sections[k].color, chartPalette()[k]);
            QCOMPARE(sections[k].color.alpha(), 255);
            total += sections[k].spanDegrees;
        }
        // Beyond the palette the colour is a matter of chance, so only its bounds can be checked.
        QVERIFY(sections[12].color.red() < 200 && sections[12].color.green() < 250);
        // The values add up to 59.5, not 100, and the sections still fill the whole circle.
        QVERIFY(std::abs(total - 360) < 1e-6);
        // The same industries again keep their colours.
        const QColor thirteenth = sections[12].color;
        pie.setIndustries(many);
        QCOMPARE(pie.sections()[12].color, thirteenth);
    }

    // Small sections side by side, as in the CSI 300's mix: labels that would cover earlier ones
    // move outward until no two boxes meet; labels clear of the others keep the label radii.
    void smallNeighboursLabelsDoNotOverlap() {
        // Eleven values that add up to 100. No name is longer than four characters, so even the
        // sections below 5 carry a label and compete for room.
        const QList<Industry> mix{{u"房地产"_s, 19.2},  {u"煤炭"_s, 16.8},     {u"传媒"_s, 13.3},     {u"计算机"_s, 12.9},
                                  {u"交通运输"_s, 8.2}, {u"石油石化"_s, 6.9},  {u"医药生物"_s, 5.7},  {u"基础化工"_s, 5.5},
                                  {u"银行"_s, 3.9},     {u"机械设备"_s, 3.9},  {u"电力设备"_s, 3.7}};
        IndustryPie pie;
        pie.setIndustries(mix);
        const auto &sections = pie.sections();
        QCOMPARE(sections.size(), mix.size());
        int moved = 0;
        for (qsizetype k = 0; k < sections.size(); ++k) {
            QVERIFY(!sections[k].labelBox.isEmpty());
            // Looks back at the earlier sections only, which covers each pair once.
            for (qsizetype j = 0; j < k; ++j)
                QVERIFY2(!sections[k].labelBox.intersects(sections[j].labelBox),
                         qPrintable(sections[j].label + u" / "_s + sections[k].label));
            const double distance = std::hypot(sections[k].labelCentre.x(), sections[k].labelCentre.y());
            const double radius = 60 + 40 * (k % 2 == 1 ? 2.1 : 1.5);
            // A label may move outward from its radius but never inward; the small tolerance
            // allows for rounding.
            QVERIFY2(distance > radius - 1e-6, qPrintable(sections[k].label));
            // The first four sections are large, so their labels have nothing to avoid and must
            // sit exactly at 120 or 144.
            if (k < 4)
                QVERIFY2(std::abs(distance - radius) < 1e-6, qPrintable(sections[k].label));
            moved += distance > radius + 1e-6 ? 1 : 0;
        }
        QVERIFY(moved > 0);  // the case has labels that collide
    }

    void fundsTableHeight_data() {
        // Up to six funds the height is 40 a row plus 65: six give 40 * 6 + 65 = 305. No fund
        // takes as much as one, 105. From seven on it is fixed at 300, slightly less than for six,
        // where the formula would have given 345.
        QTest::addColumn<int>("funds");
        QTest::addColumn<int>("height");
        QTest::newRow("none") << 0 << 105;
        QTest::newRow("one") << 1 << 105;
        QTest::newRow("six") << 6 << 305;
        QTest::newRow("seven") << 7 << 300;
        QTest::newRow("thirty") << 30 << 300;
    }

    void fundsTableHeight() {
        QFETCH(int, funds);
        QFETCH(int, height);
        QCOMPARE(ZhishuDetailPage::foundsTableHeight(funds), height);
    }

    void showsTheIndexFromTheBackend() {
        responder_->replyEnvelopeFor(detailPath, envelope(indexDetail()));
        // Opened by route with named arguments, as other pages do it; the request target below
        // shows how they end up in the path.
        bench_->navigator().toNamed(u"/zhishu/detail"_s, {{u"code"_s, u"000300"_s}, {u"provider"_s, u"zz"_s}});
        auto *page = qobject_cast<ZhishuDetailPage *>(bench_->navigator().topPage());
        QVERIFY(page);
        QTRY_COMPARE(page->findChild<QLabel *>(u"infoName"_s)->text(), u"沪深300"_s);
        QCOMPARE(responder_->requests.size(), 1);
        QCOMPARE(responder_->requests.first().method, QByteArray("GET"));
        QCOMPARE(responder_->requests.first().target, detailPath);
        // Opening the page also sets the shared date range to the last year by the fixed clock,
        // which the chart's later requests start from.
        const auto &range = Registry::find<ShouyiliDateRangeController>();
        QCOMPARE(range.beginDate, u"2023-03-16"_s);
        QCOMPARE(range.endDate, u"2024-03-15"_s);

        QCOMPARE(page->findChild<QLabel *>(u"infoChangeType"_s)->text(), u"半年调整"_s);
        QCOMPARE(page->findChild<QPushButton *>(u"infoSite"_s)->text(), u"https://example.org/000300"_s);
        // 4.9 is kept (five industries are few) but its long name carries no label; 1.5 is not kept.
        QStringList labels;
        // Read from the pie in drawing order, largest first. The fourth section is the one of 4.9:
        // it is there, but with an empty label.
        for (const auto &section : page->findChild<IndustryPie *>()->sections())
            labels << section.label;
        QCOMPARE(labels, QStringList({u"电子:30.0%"_s, u"银行:20.0%"_s, u"食品饮料:10.0%"_s, QString()}));
        QCOMPARE(page->findChild<ShouyiChart *>()->state().colums(), QStringList{u"沪深300"_s});

        auto *funds = page->findChild<FrozenColumnTable *>(u"foundsTable"_s);
        // The reply had 中, 无费率, 低. The funds start sorted by total cost, ascending, and the one
        // without a cost counts as lowest.
        QCOMPARE(column(funds, 0), QStringList({u"无费率"_s, u"低"_s, u"中"_s}));
        // A figure not published shows "-", not 0.
        QCOMPARE(column(funds, 2), QStringList({u"-"_s, u"0.2"_s, u"0.6"_s}));
        QCOMPARE(column(funds, 3), QStringList({u"-"_s, u"-"_s, u"-"_s}));
        // A missing type shows as an empty text, unlike a missing figure, which shows "-".
        QCOMPARE(column(funds, 4), QStringList({QString(), u"LOF"_s, u"ETF"_s}));
        QCOMPARE(funds->heading(2), u"总费率(%) ▲"_s);
        // Three rows of 40 and the fixed 65 make 185.
        QCOMPARE(funds->height(), 40 * 3 + 65);

        auto *stocks = page->findChild<FrozenColumnTable *>(u"chengfenguTable"_s);
        QCOMPARE(column(stocks, 0), QStringList({u"乙"_s, u"甲"_s, u"丙"_s}));
        // No heading may carry an arrow: until the user clicks one, the constituents stay in the
        // order of the reply.
        for (int c = 0; c < 14; ++c)
            QVERIFY2(!stocks->heading(c).contains(u"▲"_s) && !stocks->heading(c).contains(u"▼"_s),
                     qPrintable(stocks->heading(c)));
        QCOMPARE(column(stocks, 12), QStringList({u"10.5"_s, u"-"_s, u"20"_s}));
        QCOMPARE(column(stocks, 10), QStringList({u"-"_s, u"-"_s, u"-"_s}));

        // 净利率 ascending, then descending; the funds keep their order.
        clickHeading(stocks, 12);
        QCOMPARE(column(stocks, 0), QStringList({u"甲"_s, u"乙"_s, u"丙"_s}));
        QCOMPARE(stocks->heading(12), u"净利率 ▲"_s);
        clickHeading(stocks, 12);
        QCOMPARE(column(stocks, 0), QStringList({u"丙"_s, u"乙"_s, u"甲"_s}));
        QCOMPARE(stocks->heading(12), u"净利率 ▼"_s);
        // Each table keeps its own sorting, so the clicks on one must not reorder the other.
        QCOMPARE(column(funds, 0), QStringList({u"无费率"_s, u"低"_s, u"中"_s}));
        // 类型 compares texts; the fund without one counts lowest.
        clickHeading(funds, 4);
        QCOMPARE(column(funds, 4), QStringList({QString(), u"ETF"_s, u"LOF"_s}));
        clickHeading(funds, 4);
        QCOMPARE(column(funds, 4), QStringList({u"LOF"_s, u"ETF"_s, QString()}));
        QCOMPARE(column(stocks, 0), QStringList({u"丙"_s, u"乙"_s, u"甲"_s}));
    }

    // A range button asks for the returns of the index's bdid; the reply replaces the chart's data.
    void aRangeChangeReloadsTheReturns() {
        responder_->replyEnvelopeFor(detailPath, envelope(indexDetail()));
        // The reply is registered without a query, while the request carries the dates in one. Its
        // column names differ from those in the detail, so the chart shows which reply it was
        // drawn from.
        responder_->replyEnvelopeFor("/api/touzi/zhishu/get_shouyili/7", envelope(shouyiData({u"新"_s, u"另"_s})));
        auto *page = new ZhishuDetailPage(u"000300"_s, u"zz"_s);
        bench_->navigator().push(page);
        auto *chart = page->findChild<ShouyiChart *>();
        QTRY_COMPARE(chart->state().colums(), QStringList{u"沪深300"_s});
        const QStringList labels = chart->state().labels();
        // Calling the signal emits it, as a press on that button would.
        chart->rangeButtons()->pressed(labels.indexOf(u"今年"_s));
        QTRY_COMPARE(chart->state().colums(), QStringList({u"新"_s, u"另"_s}));
        // The 7 comes from the bdid in the detail. The begin is the first day of the fixed clock's
        // year and the end is its today.
        QCOMPARE(responder_->requests.last().target,
                 QByteArray("/api/touzi/zhishu/get_shouyili/7?begin_date=2024-01-01&end_date=2024-03-15"));
    }

    // A range pressed before the detail has come waits for it: nothing goes out without the
    // index's bdid, and the range is loaded once the detail names it.
    void aRangeBeforeTheDetailWaitsForIt() {
        responder_->replyEnvelopeFor(detailPath, envelope(indexDetail()));
        responder_->replyEnvelopeFor("/api/touzi/zhishu/get_shouyili/7", envelope(shouyiData({u"新"_s, u"另"_s})));
        // Holds the detail back, so the press below surely comes before it.
        responder_->answerAfter(200);
        auto *page = new ZhishuDetailPage(u"000300"_s, u"zz"_s);
        bench_->navigator().push(page);
        auto *chart = page->findChild<ShouyiChart *>();
        chart->rangeButtons()->pressed(chart->state().labels().indexOf(u"今年"_s));
        // The detail brings returns of its own, so ending with these two names shows that the
        // chosen range was loaded after it and replaced them.
        QTRY_COMPARE(chart->state().colums(), QStringList({u"新"_s, u"另"_s}));
        QList<QByteArray> targets;
        for (const TestResponder::Request &request : std::as_const(responder_->requests))
            targets << request.target;
        // Comparing the whole list rules out a request sent early or twice, and fixes the order:
        // detail first, then returns.
        QCOMPARE(targets, QList<QByteArray>({detailPath, "/api/touzi/zhishu/get_shouyili/7?begin_date=2024-01-01&end_date=2024-03-15"}));
    }

    void aFailedOrEmptyDetailLeavesEmptySections_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        // An error shows the server's message as a toast. A reply that succeeds with null data
        // shows none, but both leave the page equally empty.
        QTest::newRow("not found") << QByteArray(R"({"code":404,"message":"指数不存在"})") << u"指数不存在"_s;
        QTest::newRow("null data") << QByteArray(R"({"code":200,"data":null})") << QString();
    }

    void aFailedOrEmptyDetailLeavesEmptySections() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        responder_->replyEnvelopeFor(detailPath, reply);
        auto *page = new ZhishuDetailPage(u"000300"_s, u"zz"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(responder_->requests.size(), 1);
        // The request has been seen but its reply may still be on the way; this gives it time to
        // arrive before the empty sections are checked.
        QTest::qWait(100);
        QCOMPARE(bench_->toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(page->findChild<FrozenColumnTable *>(u"foundsTable"_s)->rowCount(), 0);
        // An empty table keeps the height of one row, 105, so the section does not collapse.
        QCOMPARE(page->findChild<FrozenColumnTable *>(u"foundsTable"_s)->height(), 105);
        QVERIFY(page->findChild<IndustryPie *>()->sections().isEmpty());
        // Nothing came, so nothing is said about the industries either.
        QVERIFY(page->findChild<QLabel *>(u"noIndustries"_s)->isHidden());
        QCOMPARE(page->findChild<QLabel *>(u"infoName"_s)->text(), QString());
    }

    void closingWhileLoadingDropsTheReply() {
        responder_->replyEnvelopeFor(detailPath, envelope(indexDetail()));
        responder_->answerAfter(300);
        // Turns null when the page is deleted, which has to happen while the reply is still
        // outstanding.
        QPointer<QWidget> page = new ZhishuDetailPage(u"000300"_s, u"zz"_s);
        bench_->navigator().push(page);
        QTRY_COMPARE(responder_->requests.size(), 1);
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(page.isNull());
            // The reply is due after 300 ms, so this wait covers the moment when it arrives and
            // finds the page gone.
            QTest::qWait(500);
        });
        QVERIFY2(replyDropped(log, "ZhishuDetailState", "/api/touzi/zhishu/get/000300/zz"), log.constData());
    }

    // The demo index of the real server, opened as the dashboard opens it.
    void detailFromTheServer() {
        services_ = std::make_unique<DemoServices>();
        // Has to come before the route is opened, because the page sends its request on opening.
        Registry::find<HttpService>().init(services_->apiUrl());
        bench_->navigator().toNamed(u"/zhishu/detail"_s, {{u"code"_s, u"000300"_s}, {u"provider"_s, u"zz"_s}});
        QWidget *page = bench_->navigator().topPage();
        QTRY_COMPARE(page->findChild<QLabel *>(u"infoName"_s)->text(), u"沪深300"_s);
        QVERIFY(bench_->toasts().isEmpty());
        auto *funds = page->findChild<FrozenColumnTable *>(u"foundsTable"_s);
        QVERIFY(funds->rowCount() > 0);
        // Compared with the function rather than a number, since the count of funds is the
        // server's.
        QCOMPARE(funds->height(), ZhishuDetailPage::foundsTableHeight(funds->rowCount()));
        const QStringList costs = column(funds, 2);
        // Checks that neighbours never decrease. A cost shown as "-" reads as 0 here, which fits
        // its place at the top.
        for (qsizetype r = 1; r < costs.size(); ++r)
            QVERIFY2(costs[r - 1].toDouble() <= costs[r].toDouble(), qPrintable(costs.join(u' ')));
        QCOMPARE(page->findChild<FrozenColumnTable *>(u"chengfenguTable"_s)->rowCount(), 100);
        QVERIFY(!page->findChild<IndustryPie *>()->sections().isEmpty());
        QVERIFY(page->findChild<QLabel *>(u"noIndustries"_s)->isHidden());
        QVERIFY(page->findChild<ShouyiChart *>()->state().dates().size() >= 50);  // a year of weeks
        QTest::qWait(300);  // the lines' animation
        saveScreenshot(bench_->window(), u"zhishu_detail"_s);

        // An index abroad publishes no industry weights: the panel says so instead of an empty box.
        bench_->navigator().back();
        bench_->navigator().toNamed(u"/zhishu/detail"_s, {{u"code"_s, u"NDX"_s}, {u"provider"_s, u"nasdaq"_s}});
        QWidget *abroad = bench_->navigator().topPage();
        QTRY_COMPARE(abroad->findChild<QLabel *>(u"infoName"_s)->text(), u"纳斯达克100"_s);
        // isVisible() is the stronger check: the label has to be really on screen. For the pie,
        // isHidden() says that it was hidden itself, and not just scrolled or covered.
        QVERIFY(abroad->findChild<QLabel *>(u"noIndustries"_s)->isVisible());
        QVERIFY(abroad->findChild<IndustryPie *>()->isHidden());
        QCOMPARE(abroad->findChild<QLabel *>(u"noIndustries"_s)->text(), u"暂无数据"_s);
        saveScreenshot(bench_->window(), u"zhishu_detail_no_industries"_s);

        // An index the server does not know: its message as a toast, the sections stay empty.
        bench_->navigator().back();
        bench_->navigator().toNamed(u"/zhishu/detail"_s, {{u"code"_s, u"999999"_s}, {u"provider"_s, u"zz"_s}});
        // No toast had come up to this point, so a count of one belongs to the unknown index.
        QTRY_COMPARE(bench_->toasts().size(), 1);
        QCOMPARE(bench_->navigator().topPage()->findChild<QLabel *>(u"infoName"_s)->text(), QString());
    }

private:
    std::unique_ptr<DemoServices> services_;
    std::unique_ptr<TestResponder> responder_;
    // Declared after the servers, so it is destroyed before them, as in cleanup().
    std::unique_ptr<ZhishuTestBench> bench_;
};

// Supplies main() and runs the slots in the order they are declared; the .moc line below brings in
// the meta-object code for the class defined here.
QTEST_MAIN(TestZhishuDetail)
#include "test_zhishu_detail.moc"
