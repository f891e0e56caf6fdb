#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>
#include <utility>

#include "journey_steps.h"
#include "my_app.h"
#include "navigator.h"
#include "pages/home.h"
#include "pages/jizhang/account_detail.h"
#include "pages/jizhang/account_performance.h"
#include "pages/nav_row.h"
#include "registry.h"
#include "widgets/side_drawer.h"
#include "widgets/toast.h"

using namespace Qt::StringLiterals;

namespace {

// The figure a label of the account detail shows, read as a user reads it.
double figure(QWidget *page, const QString &name) {
    const QLabel *label = shown<QLabel>(page, name);
    if (!label)
        return qQNaN();
    static const QRegularExpression number(u"-?[0-9][0-9,]*(\\.[0-9]+)?"_s);
    const QRegularExpressionMatch match = number.match(label->text());
    return match.hasMatch() ? match.captured().remove(u',').toDouble() : qQNaN();
}

// The share of a page's pixels below its title bar that differ from its most common colour: a
// page that drew nothing but its background has none.
double inkShare(QWidget *page) {
    constexpr int titleBar = 60;
    const QImage image = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    qint64 all = 0;
    for (int y = titleBar; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++all)
            ++counts[image.pixel(x, y)];
    qint64 background = 0;
    for (const qint64 count : std::as_const(counts))
        background = std::max(background, count);
    return all == 0 ? 0.0 : double(all - background) / double(all);
}

}  // namespace

// The routes a user takes through the whole app, from the home screen, against the real services.
class TestJourneys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Log in, make an account, add a listed security through the search and another asset, move
    // cash in and out, watch the figures follow, log out.
    void bookkeepingFromLoginToLogout() {
        JourneyApp journey;
        JOURNEY_STEP(journey.logInFromHome(u"13900001234"_s));
        JOURNEY_STEP(journey.createAccount(u"招商银行储蓄"_s, u"0"_s));
        JOURNEY_STEP(journey.openAccount(u"招商银行储蓄"_s));
        auto *detail = qobject_cast<JizhangAccountDetail *>(journey.top());
        QTRY_COMPARE(figure(detail, u"total"_s), 0.0);
        auto *performance = detail->findChild<AccountPerformanceView *>();
        QVERIFY(performance);
        // A new account has no weeks behind it yet: the card says so instead of drawing nothing.
        QTRY_VERIFY(shown<QLabel>(performance, u"performanceNotice"_s));

        JOURNEY_STEP(journey.openAssetManage());
        JOURNEY_STEP(journey.addListedSecurity(u"600519"_s, u"贵州茅台"_s, u"100"_s));
        saveScreenshot(journey.top(), u"journey-asset-manage"_s);
        JOURNEY_STEP(journey.addOtherAsset(u"自住房"_s, u"500000"_s, u"1"_s));
        JOURNEY_STEP(journey.closeDrawer());
        JOURNEY_STEP(journey.goBack());
        QCOMPARE(journey.top(), detail);
        // Back on the detail, the totals hold both assets: the house and 100 shares.
        QTRY_VERIFY(figure(detail, u"total"_s) > 500000.0);
        const double total = figure(detail, u"total"_s);
        const double profit = figure(detail, u"profit"_s);

        // Cash moved in or out is no gain or loss: the profit moves against it at once, while the
        // drawer is still open; the assets stay.
        JOURNEY_STEP(journey.recordTransfer(u"转入"_s, u"10000"_s));
        QTRY_COMPARE(figure(detail, u"profit"_s), profit - 10000.0);
        JOURNEY_STEP(journey.recordTransfer(u"转出"_s, u"3000"_s));
        QTRY_COMPARE(figure(detail, u"profit"_s), profit - 7000.0);
        QCOMPARE(figure(detail, u"total"_s), total);
        JOURNEY_STEP(journey.closeDrawer());
        QVERIFY(shown<QLabel>(performance, u"performanceNotice"_s));

        JOURNEY_STEP(journey.logOut());
        QVERIFY(!shown<QWidget>(journey.top(), u"accountScroll"_s));
    }

    // Every tab, every data tool and every page of the user centre opens to something drawn,
    // for a visitor and for a user.
    void everyScreenFromHomeShowsSomething() {
        JourneyApp journey;
        JOURNEY_STEP(visitEveryScreen(journey));
        JOURNEY_STEP(journey.logInFromHome(u"13900005678"_s));
        JOURNEY_STEP(visitEveryScreen(journey));
        JOURNEY_STEP(awaitNoToast());
        JOURNEY_STEP(openFromUserCentre(journey, nullptr));  // the profile, from the head band
    }

private:
    static void visitEveryScreen(JourneyApp &journey) {
        for (int tab = 0; tab < 4; ++tab) {
            JOURNEY_STEP(awaitNoToast());
            JOURNEY_STEP(journey.click(u"homeTab%1"_s.arg(tab)));
            JOURNEY_STEP(expectDrawn(journey, u"tab %1"_s.arg(tab)));
        }
        for (const QString tool : {u"指数指标"_s, u"收益对比"_s, u"组合回测"_s, u"全球资产收益"_s}) {
            JOURNEY_STEP(awaitNoToast());
            JOURNEY_STEP(journey.click(u"homeTab1"_s));
            JOURNEY_STEP(journey.click(navRow(journey.top(), tool)));
            QTRY_VERIFY(journey.navigator().depth() == 2);
            JOURNEY_STEP(expectDrawn(journey, tool));
            JOURNEY_STEP(journey.goBack());
        }
        for (const QString row : {u"用户协议"_s, u"隐私政策"_s, u"关于"_s, u"交流反馈"_s}) {
            JOURNEY_STEP(awaitNoToast());
            JOURNEY_STEP(openFromUserCentre(journey, &row));
            JOURNEY_STEP(expectDrawn(journey, row));
            JOURNEY_STEP(journey.goBack());
        }
    }

    // Opens the user drawer of the home screen and taps its row `title`, or its head band.
    static void openFromUserCentre(JourneyApp &journey, const QString *title) {
        auto *home = qobject_cast<HomePage *>(journey.top());
        QVERIFY(home);
        JOURNEY_STEP(journey.click(u"openDrawer"_s));
        QTRY_VERIFY(home->drawer().isOpen());
        JOURNEY_STEP(expectDrawn(journey, u"user centre"_s));
        if (title) {
            JOURNEY_STEP(journey.click(navRow(&home->drawer(), *title)));
        } else {
            JOURNEY_STEP(journey.click(shown<QLabel>(&home->drawer(), u"ucNickname"_s)));
        }
        QTRY_COMPARE(journey.navigator().depth(), 2);
        if (!title)
            JOURNEY_STEP(expectDrawn(journey, u"profile"_s));
    }

    static QWidget *navRow(QWidget *root, const QString &title) {
        for (NavRow *row : allShown<NavRow>(root))
            if (shownWithText<QLabel>(row, title))
                return row;
        return nullptr;
    }

    // Whatever an earlier step said has gone, so that a toast seen next is the next screen's.
    static void awaitNoToast() { QTRY_VERIFY_WITH_TIMEOUT(Registry::find<Toast>().currentText().isEmpty(), 10000); }

    // The top page draws more than its background and shows no error.
    static void expectDrawn(JourneyApp &journey, const QString &what) {
        QTRY_VERIFY2_WITH_TIMEOUT(inkShare(journey.top()) > 0.01, qPrintable(what + u" is blank"_s), 10000);
        settle();
        QVERIFY2(Registry::find<Toast>().currentText().isEmpty(),
                 qPrintable(what + u" said: "_s + Registry::find<Toast>().currentText()));
    }
};

QTEST_MAIN(TestJourneys)
#include "test_journeys.moc"
