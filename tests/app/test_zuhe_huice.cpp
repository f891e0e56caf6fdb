/*
 * Drives the portfolio backtest page through its widgets and checks what it shows, what it toasts
 * and what it sends. Each test starts with a new responder holding canned replies, a bench pointed
 * at that responder and a clock fixed at 15 March 2024. The page tests open the page, then act
 * through Screen, which looks widgets up by object name. The page asks for the index list on
 * opening, so wherever all requests are counted the first backtest is number two. One test
 * replaces the responder with demo services that it starts itself.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "components/shouyi_chart.h"
#include "controller/shouyili_daterange_ctl.h"
#include "pages/zuhe_huice.h"
#include "pages/zuhe_huice_state.h"
#include "test_zhishu_support.h"
#include "widgets/joined_toggle_buttons.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray listPath = "/api/touzi/zhishu/simple_list";
const QByteArray huicePath = "/api/touzi/zuhe/huice";

// The screen over a responder that knows three indices and answers every backtest with a
// portfolio and one benchmark.
struct Screen {
    // Borrowed pointer: it dangles once the navigator has closed the page, so a Screen must not be
    // used after that.
    ZuHeHuiCePage *page;

    // A missing name ends the whole run through qFatal, so callers use the result without a null
    // check. Where absence is the expected outcome, a test has to ask page->findChild itself.
    template <typename T>
    T *find(const QString &name) const {
        T *child = page->findChild<T *>(name);
        if (!child)
            qFatal("no child %s", qPrintable(name));
        return child;
    }
    void choose(int index) const {
        auto *dropdown = find<QComboBox>(u"biaodiDropdown"_s);
        dropdown->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        Q_EMIT dropdown->activated(index);
    }
    void typeWeight(const QString &text) const {
        auto *entry = find<QLineEdit>(u"weightEntry"_s);
        // keyClicks inserts at the cursor. Without the clear, typing 20 after a suggested 90 would
        // give 9020.
        entry->clear();
        QTest::keyClicks(entry, text);
    }
    void add(int index, const QString &weight) const {
        choose(index);
        typeWeight(weight);
        QTest::mouseClick(find<QPushButton>(u"addBiaodi"_s), Qt::LeftButton);
    }
    void confirm() const { QTest::mouseClick(find<QPushButton>(u"confirmZuhe"_s), Qt::LeftButton); }
    // `item` is the row in the portfolio table, not the position in the index list. After adding
    // indices 0 and 2, the second one is row 1.
    void setItemWeight(int item, const QString &text) const {
        auto *field = find<QLineEdit>(u"itemWeight%1"_s.arg(item));
        field->clear();
        QTest::keyClicks(field, text);
    }
    // click() toggles, so a second call for the same index takes the tick away again. The number
    // is the position in the index list.
    void tick(int index) const { find<QCheckBox>(u"benchmark%1"_s.arg(index))->click(); }
    QString entry() const { return find<QLineEdit>(u"weightEntry"_s)->text(); }
    // A hidden label counts as no error, whatever text it may still hold.
    QString entryError() const {
        auto *error = find<QLabel>(u"weightEntryError"_s);
        return error->isVisible() ? error->text() : QString();
    }
    bool chartShown() const { return find<ShouyiChart>(u"shouyiChart"_s)->isVisible(); }
};

}  // namespace

class TestZuheHuice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        responder_ = std::make_unique<TestResponder>();
        // The request checks below rely on these three having the ids 11, 12 and 13 in this order.
        responder_->replyEnvelopeFor(listPath, envelope(indexSummaries({u"沪深300"_s, u"中证500"_s, u"创业板指"_s})));
        responder_->replyEnvelopeFor(huicePath, envelope(shouyiData({u"组合"_s, u"沪深300"_s})));
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
        // Fixes the dates that requests carry: the standard range is the 365 days up to this day,
        // 2023-03-16 to 2024-03-15.
        clock_now::setForTesting([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    }
    void cleanup() {
        // The bench goes first, so that nothing on its side outlives the server it was given the
        // address of.
        bench_.reset();
        responder_.reset();
        services_.reset();
    }

    // An empty message means the text is accepted. Both ends of the range pass, while 0.5 and 101
    // fall just outside. A negative number is still a number, so it gets the range message, and
    // blanks alone count as an empty entry.
    void weightRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("1") << u"1"_s << QString();
        QTest::newRow("100") << u"100"_s << QString();
        QTest::newRow("12.5") << u"12.5"_s << QString();
        QTest::newRow("blanks around") << u" 50 "_s << QString();
        QTest::newRow("signed") << u"+5"_s << QString();
        QTest::newRow("exponent") << u"1e2"_s << QString();
        QTest::newRow("0.5") << u"0.5"_s << u"比例必须在1-100之间"_s;
        QTest::newRow("101") << u"101"_s << u"比例必须在1-100之间"_s;
        QTest::newRow("negative") << u"-5"_s << u"比例必须在1-100之间"_s;
        QTest::newRow("abc") << u"abc"_s << u"只能输入数字"_s;
        QTest::newRow("two points") << u"1.2.3"_s << u"只能输入数字"_s;
        QTest::newRow("empty") << QString() << u"请输入标的比例"_s;
        QTest::newRow("blank") << u"   "_s << u"请输入标的比例"_s;
    }

    void weightRule() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(ZuHeHuiCeState::validateZuheItemWeight(text), message);
    }

    // Weights that make exactly 100 in decimal pass the total rule as they are added and the sum
    // check of "确认", and go out as the numbers typed; the entry offers 100 minus the sum, rounded.
    void weightsAreAddedUpExactly_data() {
        QTest::addColumn<QStringList>("weights");
        QTest::addColumn<QStringList>("entries");  // the entry after each add
        // 64.4 leaves 35.6, offered as 36, and 35.6 then leaves 0. Such fractions have no exact
        // binary form, so a plain sum of doubles could miss 100 by a hair and be refused or leave
        // a remainder.
        QTest::newRow("64.4 + 35.6") << QStringList{u"64.4"_s, u"35.6"_s} << QStringList{u"36"_s, u"0"_s};
        // 79.4 leaves 20.6, offered as 21; 12.2 brings the sum to 91.6 and leaves 8.4, offered as
        // 8; the last weight leaves 0.
        QTest::newRow("79.4 + 12.2 + 8.4") << QStringList{u"79.4"_s, u"12.2"_s, u"8.4"_s}
                                          << QStringList{u"21"_s, u"8"_s, u"0"_s};
    }
    void weightsAreAddedUpExactly() {
        QFETCH(QStringList, weights);
        QFETCH(QStringList, entries);
        const Screen screen = open();
        QByteArray sentList;
        for (int i = 0; i < weights.size(); ++i) {
            screen.add(i, weights[i]);
            QCOMPARE(screen.entryError(), QString());
            QCOMPARE(screen.find<QLineEdit>(u"itemWeight%1"_s.arg(i))->text(), weights[i]);
            QCOMPARE(screen.entry(), entries[i]);
            // Built as raw text and not as parsed JSON, because parsing could hide a weight sent
            // as 35.600000000000001. The first data row gives
            // {"bdid":11,"weight":64.4},{"bdid":12,"weight":35.6}.
            sentList += (i ? "," : "") + u"{\"bdid\":%1,\"weight\":%2}"_s.arg(11 + i).arg(weights[i]).toUtf8();
        }
        screen.confirm();
        QTRY_COMPARE(responder_->count(huicePath), 1);
        QVERIFY(bench_->toasts().isEmpty());
        const QByteArray body = responder_->requestsTo(huicePath).first().body;
        QVERIFY2(body.contains("\"bd_list\":[" + sentList + "]"), body.constData());
    }

    // The entry's checks, the selection and duplicates; adding sends nothing.
    void addingChecksTheEntry() {
        const Screen screen = open();
        QTest::mouseClick(screen.find<QPushButton>(u"addBiaodi"_s), Qt::LeftButton);
        QCOMPARE(bench_->toasts(), QStringList{u"请选择标的"_s});
        QCOMPARE(Registry::find<Toast>().currentSeconds(), 2.0);

        screen.choose(0);
        // Nothing has been typed yet, so the row takes the weight the entry starts with, 10.0,
        // which leaves 90.
        QTest::mouseClick(screen.find<QPushButton>(u"addBiaodi"_s), Qt::LeftButton);
        QCOMPARE(screen.find<QLineEdit>(u"itemWeight0"_s)->text(), u"10.0"_s);
        QCOMPARE(screen.entry(), u"90"_s);
        // One row of 35 on top of a constant 100; the second row further down adds another 35.
        QCOMPARE(screen.find<QWidget>(u"zuheTable"_s)->height(), 35 + 100);

        // 10 + 20 is well within 100, so only the duplicate check can refuse this.
        screen.add(0, u"20"_s);
        // toasts() keeps the earlier messages, so the count tells when the new one has come.
        QTRY_COMPARE(bench_->toasts().size(), 2);
        QCOMPARE(bench_->toasts().last(), u"标的重复"_s);
        QCOMPARE(Registry::find<Toast>().currentSeconds(), 3.0);

        // 10 + 95 makes 105. This refusal appears at the entry and not as a toast.
        screen.add(1, u"95"_s);
        QCOMPARE(screen.entryError(), u"组合总比例超出100"_s);
        screen.typeWeight(u"abc"_s);
        QTest::mouseClick(screen.find<QPushButton>(u"addBiaodi"_s), Qt::LeftButton);
        QCOMPARE(screen.entryError(), u"只能输入数字"_s);
        // Asks findChild directly, because find() would end the run on the row that is rightly
        // missing.
        QVERIFY(!screen.page->findChild<QLineEdit *>(u"itemWeight1"_s));

        screen.add(1, u"12.5"_s);
        QCOMPARE(screen.entryError(), QString());
        QCOMPARE(screen.find<QLineEdit>(u"itemWeight1"_s)->text(), u"12.5"_s);
        QCOMPARE(screen.entry(), u"78"_s);  // 100 − 22.5, rounded
        QCOMPARE(screen.find<QWidget>(u"zuheTable"_s)->height(), 2 * 35 + 100);
        QCOMPARE(responder_->requests.size(), 1);  // the index list only
        QVERIFY(!screen.chartShown());
    }

    // "确认" sends the composition and the ticked benchmarks over the shared range; benchmark
    // ticks send without a word, and checks that fail send nothing.
    void confirmSendsTheComposition() {
        const Screen screen = open();
        screen.add(0, u"40"_s);
        screen.add(2, u"30"_s);
        screen.confirm();
        // The chart appears only with the reply, so from here on the first backtest is complete.
        QTRY_VERIFY(screen.chartShown());
        QCOMPARE(responder_->requests.size(), 2);
        QCOMPARE(responder_->requests.last().target, huicePath);
        const QJsonObject sent = bodyOf(responder_->requests.last());
        QCOMPARE(sent[u"bd_list"_s].toArray(),
                 QJsonArray({QJsonObject{{u"bdid"_s, 11}, {u"weight"_s, 40}}, QJsonObject{{u"bdid"_s, 13}, {u"weight"_s, 30}}}));
        QCOMPARE(sent[u"base_bdids"_s].toArray(), QJsonArray());
        QCOMPARE(sent[u"begin_date"_s].toString(), u"2023-03-16"_s);
        QCOMPARE(sent[u"end_date"_s].toString(), u"2024-03-15"_s);
        // The columns come from the canned reply, which names a benchmark although none is ticked
        // yet.
        QCOMPARE(screen.find<ShouyiChart>(u"shouyiChart"_s)->state().colums(), QStringList({u"组合"_s, u"沪深300"_s}));

        // Benchmarks go in index-list order, whatever the order of ticking.
        screen.tick(2);
        // Waiting after each tick shows that every tick sends a request of its own.
        QTRY_COMPARE(responder_->requests.size(), 3);
        screen.tick(0);
        QTRY_COMPARE(responder_->requests.size(), 4);
        QCOMPARE(bodyOf(responder_->requests.last())[u"base_bdids"_s].toArray(), QJsonArray({11, 13}));
        QVERIFY(bench_->toasts().isEmpty());

        // A row that is no number: a tick sends nothing and says nothing, "确认" names the row.
        screen.setItemWeight(0, u"abc"_s);
        screen.tick(1);
        // That nothing is sent cannot be polled for, so a fixed wait gives an unwanted request
        // time to arrive.
        QTest::qWait(100);
        QCOMPARE(responder_->requests.size(), 4);
        QVERIFY(bench_->toasts().isEmpty());
        screen.confirm();
        QTRY_COMPARE(bench_->toasts(), QStringList{u"沪深300:只能输入数字"_s});
        QCOMPARE(Registry::find<Toast>().currentSeconds(), 3.0);

        // 60 and 50 are each valid alone; only their sum of 110 fails.
        screen.setItemWeight(0, u"60"_s);
        screen.setItemWeight(1, u"50"_s);
        screen.confirm();
        QTRY_COMPARE(bench_->toasts().size(), 2);
        QCOMPARE(bench_->toasts().last(), u"组合总比例超出100"_s);
        QCOMPARE(responder_->requests.size(), 4);
        QVERIFY(screen.chartShown());  // a failed check leaves the chart as it was
    }

    // After "最大" the chart re-sends at once with open ends, and so does the next "确认".
    void theChartsRangeGoesWithTheNextRequest() {
        const Screen screen = open();
        screen.add(0, u"40"_s);
        screen.confirm();
        QTRY_VERIFY(screen.chartShown());
        auto *chart = screen.find<ShouyiChart>(u"shouyiChart"_s);
        // "最大" belongs to the account set; the standard set opens its widest span with "近十年".
        Q_EMIT chart->rangeButtons()->pressed(chart->state().labels().indexOf(u"近十年"_s));
        QTRY_COMPARE(responder_->requests.size(), 3);
        QCOMPARE(bodyOf(responder_->requests.last())[u"begin_date"_s].toString(), u"2014-03-18"_s);
        // Empty dates in the shared controller stand for open ends, and the next "确认" must pass
        // them on as empty strings.
        Registry::find<ShouyiliDateRangeController>().updateDate(QString(), QString());
        screen.confirm();
        QTRY_COMPARE(responder_->requests.size(), 4);
        QCOMPARE(bodyOf(responder_->requests.last())[u"begin_date"_s].toString(), QString());
        QCOMPARE(bodyOf(responder_->requests.last())[u"end_date"_s].toString(), QString());
    }

    // Removing the last item clears the chart without a word; "确认" then says the portfolio is empty.
    void removingTheLastItemEmptiesTheChart() {
        const Screen screen = open();
        screen.add(0, u"40"_s);
        screen.add(1, u"30"_s);
        screen.confirm();
        QTRY_VERIFY(screen.chartShown());
        QTest::mouseClick(screen.find<QPushButton>(u"removeBiaodi0"_s), Qt::LeftButton);
        QCOMPARE(screen.entry(), u"70"_s);
        QTRY_COMPARE(responder_->requests.size(), 3);  // re-run silently with what is left
        QCOMPARE(bodyOf(responder_->requests.last())[u"bd_list"_s].toArray(),
                 QJsonArray({QJsonObject{{u"bdid"_s, 12}, {u"weight"_s, 30}}}));
        // Rows are renumbered after a removal, so the item that was row 1 is now row 0.
        QTest::mouseClick(screen.find<QPushButton>(u"removeBiaodi0"_s), Qt::LeftButton);
        QCOMPARE(screen.entry(), u"100"_s);
        // Checked without waiting: emptying the portfolio hides the chart at once, with no reply
        // involved.
        QVERIFY(!screen.chartShown());
        QVERIFY(!screen.find<QWidget>(u"zuheTable"_s)->isVisible());
        QTest::qWait(100);
        QCOMPARE(responder_->requests.size(), 3);
        QVERIFY(bench_->toasts().isEmpty());
        screen.confirm();
        QCOMPARE(bench_->toasts(), QStringList{u"组合为空"_s});
    }

    // A success without data clears the chart; a failure keeps what it shows.
    void repliesWithoutDataOrWithAnError() {
        const Screen screen = open();
        screen.add(0, u"40"_s);
        screen.confirm();
        QTRY_VERIFY(screen.chartShown());
        // The failure has to come before the empty success. Once the chart is hidden, nothing
        // could show that a failure keeps it.
        responder_->replyEnvelopeFor(huicePath, R"({"code":400,"message":"指数不存在"})");
        screen.confirm();
        // The toast proves that the failure has arrived; checking the chart earlier would pass
        // before the reply was handled.
        QTRY_COMPARE(bench_->toasts(), QStringList{u"指数不存在"_s});
        QVERIFY(screen.chartShown());
        responder_->replyEnvelopeFor(huicePath, R"({"code":200,"data":null})");
        screen.confirm();
        QTRY_VERIFY(!screen.chartShown());
    }

    void closingWhileLoadingDropsTheReply() {
        const Screen screen = open();
        screen.add(0, u"40"_s);
        // Set only after open() has received the index list, so the delay falls on the backtest
        // alone.
        responder_->answerAfter(300);
        QPointer<QWidget> page = screen.page;
        screen.confirm();
        // The request must be on its way before the page closes, or there would be no reply to
        // drop.
        QTRY_COMPARE(responder_->requests.size(), 2);
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(page.isNull());
            // Longer than the 300 ms delay, so the late reply comes in while the output is still
            // being captured.
            QTest::qWait(500);
        });
        QVERIFY2(replyDropped(log, "ZuHeHuiCeState", huicePath), log.constData());
    }

    // Against the real server and its demo indices: the list fills the dropdown and the
    // benchmarks, and a backtest of one of them is answered without an error.
    void backtestOnTheServer() {
        services_ = std::make_unique<DemoServices>();
        // Must precede the creation of the page, which would otherwise load its index list from
        // the responder. open() is no use here, since it waits for exactly three indices.
        Registry::find<HttpService>().init(services_->apiUrl());
        auto *page = new ZuHeHuiCePage;
        bench_->navigator().push(page);
        const Screen screen{page};
        auto *dropdown = screen.find<QComboBox>(u"biaodiDropdown"_s);
        QTRY_VERIFY(dropdown->count() >= 60);
        // Positions are looked up by name, as the server's order is not known here. The same
        // position serves the dropdown and the benchmark boxes, because both follow the index
        // list.
        const int hs300 = dropdown->findText(u"沪深300"_s);
        QVERIFY(hs300 >= 0);
        screen.add(hs300, u"60"_s);
        screen.tick(dropdown->findText(u"中证500"_s));
        screen.confirm();
        auto *chart = screen.find<ShouyiChart>(u"shouyiChart"_s);
        // The second column is the ticked benchmark, not the index in the portfolio, so the tick
        // has reached the server.
        QTRY_COMPARE(chart->state().colums(), QStringList({u"组合"_s, u"中证500"_s}));
        QVERIFY(chart->state().dates().size() >= 50);  // a year of weeks
        QVERIFY(screen.chartShown());
        QVERIFY2(bench_->toasts().isEmpty(), qPrintable(bench_->toasts().join(u'|')));
        QTest::qWait(300);  // the lines' animation
        saveScreenshot(bench_->window(), u"zuhe_huice"_s);
    }

private:
    // QVERIFY returns without a value and cannot be used in a function that returns a Screen, so
    // failures end the run through qFatal. The count of 3 matches the summaries set up in init().
    Screen open() {
        bench_->navigator().toNamed(u"/zuhe/huice"_s);
        auto *page = qobject_cast<ZuHeHuiCePage *>(bench_->navigator().topPage());
        if (!page)
            qFatal("the route opened no backtest page");
        const Screen screen{page};
        if (!QTest::qWaitFor([&] { return screen.find<QComboBox>(u"biaodiDropdown"_s)->count() == 3; }))
            qFatal("the index list did not arrive");
        return screen;
    }

    // Members are destroyed in reverse order, so the bench goes before both servers here as well.
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<DemoServices> services_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestZuheHuice)
#include "test_zuhe_huice.moc"
