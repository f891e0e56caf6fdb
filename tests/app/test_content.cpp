/*
 * Checks the app's content pages inside a full app window: the settings texts, the product
 * introduction with its carousel, and the feedback image that a long press saves. One test server
 * is started for the whole run, while stores, window, toast, HTTP service and app are rebuilt for
 * each test. Tests of failures and delays replace the HTTP service with one aimed at their own
 * responder before creating the page. The carousel tests need no backend and work on bare widgets.
 */
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "app_test_support.h"
#include "lanxi_version.h"
#include "components/show_setting_html_state.h"
#include "my_app.h"
#include "navigator.h"
#include "pages/feedback.h"
#include "pages/html_content_page.h"
#include "pages/product_introduce.h"
#include "registry.h"
#include "service/http_service.h"
#include "startup.h"
#include "test_responder.h"
#include "test_services.h"
#include "widgets/carousel.h"
#include "widgets/fitted_image.h"
#include "widgets/toast.h"

namespace {

using PageFactory = SettingValueHtml *(*)();

// A constructor has no address, so these plain functions let a data row name the page class to
// create.
SettingValueHtml *newAboutUs() { return new AboutUs; }
SettingValueHtml *newPrivatePolicy() { return new PrivatePolicy; }
SettingValueHtml *newUserAgreement() { return new UserAgreement; }

// The opener's view of a page's result: none yet, or the value handed back.
struct Opener {
    // A result that was never set is an invalid QVariant and reads as false, so called is what
    // tells "no callback" from "handed back nothing".
    bool called = false;
    QVariant result;
    // The callback captures this object by pointer, so the Opener must outlive the page it is
    // passed along with.
    Navigator::ResultCallback callback() {
        return [this](const QVariant &value) {
            called = true;
            result = value;
        };
    }
};

// Decides by the current widget of the stack, not by which widgets exist, since the hidden bodies
// remain findable. A current body that is neither the HTML view nor the holder of the error label
// counts as loading.
QString visibleBody(const SettingValueHtml &page) {
    const QWidget *shown = page.findChild<QStackedWidget *>()->currentWidget();
    if (shown->objectName() == "settingHtml")
        return "html";
    return shown->findChild<QLabel *>("settingError") ? "error" : "loading";
}

// A slide duration of 0 lets the index and the visible page be checked right after a move. Each
// page is a label with its own index as text, and the caller owns the returned carousel.
Carousel *quickCarousel(int pages) {
    auto *carousel = new Carousel;
    carousel->setSlideDuration(0);
    carousel->resize(400, 300);
    for (int i = 0; i < pages; ++i)
        carousel->addPage(new QLabel(QString::number(i)));
    return carousel;
}

}  // namespace

// Lets Qt Test keep the function pointer in a data column and fetch it again. The macro has to
// stand outside the namespace.
Q_DECLARE_METATYPE(PageFactory)

class TestContent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The server is shared by all tests, while init() below renews everything that holds state in
    // the app.
    void initTestCase() { services_ = std::make_unique<TestServices>(); }
    void cleanupTestCase() { services_.reset(); }

    void init() {
        // The order matters: the toast and the app both take the window, and the backend and
        // controllers are set up before the app is built on them.
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        Registry::put(std::make_unique<Toast>(window_.get()));
        useBackend(QString::fromStdString(services_->server().baseUrl()) + "/api");
        initControllers();
        app_ = new MyApp(window_.get());
        app_->resize(800, 800);
        window_->show();
    }

    void cleanup() {
        // The window goes before the stores, so widgets are gone by the time the stores are. app_
        // was created with the window as its parent and is not deleted here.
        window_.reset();
        stores_.reset();
    }

    void settingsTextsFromTheServer_data() {
        QTest::addColumn<PageFactory>("create");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::newRow("about") << &newAboutUs << "关于" << "关于岚溪理财";
        QTest::newRow("privacy") << &newPrivatePolicy << "隐私政策" << "岚溪理财隐私政策";
        QTest::newRow("agreement") << &newUserAgreement << "用户协议" << "岚溪理财用户协议";
    }

    // "确认" hands true to the opener; the back arrow closes with no result.
    void settingsTextsFromTheServer() {
        QFETCH(PageFactory, create);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        Navigator &nav = app_->navigator();
        // Each page is opened twice, first closed by the confirm button and then by the back
        // arrow.
        for (const bool confirm : {true, false}) {
            Opener opener;
            // QPointer turns null when the page is deleted, so the wait further down can tell that
            // without touching a dead object.
            QPointer<SettingValueHtml> page = create();
            nav.push(page, opener.callback());
            QCOMPARE(page->findChild<QLabel *>("appBarTitle")->text(), title);
            QTRY_COMPARE(visibleBody(*page), QString("html"));
            QVERIFY(page->findChild<QTextBrowser *>("settingHtml")->toPlainText().startsWith(heading));
            saveScreenshot(window_.get(), "setting_" + page->state().settingKey());
            // The two buttons may be of different classes, so the lookup goes through their common
            // base, QAbstractButton.
            const char *button = confirm ? "settingConfirm" : "appBarBack";
            QTest::mouseClick(page->findChild<QAbstractButton *>(button), Qt::LeftButton);
            // Deleted or merely hidden both count as closed; the depth of 1 then shows that just
            // the root page is left.
            QTRY_VERIFY(page.isNull() || !page->isVisible());
            QCOMPARE(nav.depth(), 1);
            // An untouched result reads as false, so one comparison covers both rounds. Whether
            // the callback runs at all is required for the confirm round alone.
            QCOMPARE(opener.result.toBool(), confirm);
            if (confirm)
                QVERIFY(opener.called);
        }
    }

    void failedAndEmptyTexts_data() {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toast");
        // An error code leads to the error body and a toast with the message. A null or empty text
        // under a success code is a valid answer: it shows as an empty HTML body and raises no
        // toast.
        QTest::newRow("backend error") << QByteArray(R"({"code":500,"message":"设置不存在"})") << "error"
                                       << "设置不存在";
        QTest::newRow("null text") << QByteArray(R"({"code":200,"data":null})") << "html" << "";
        QTest::newRow("empty text") << QByteArray(R"({"code":200,"data":""})") << "html" << "";
    }

    void failedAndEmptyTexts() {
        QFETCH(QByteArray, envelope);
        QFETCH(QString, body);
        QFETCH(QString, toast);
        // From here the page talks to this scripted responder, because useBackend() replaces the
        // service that init() registered.
        TestResponder responder;
        responder.replyEnvelope(envelope);
        useBackend(responder.baseUrl());
        Opener opener;
        auto *page = new UserAgreement;
        app_->navigator().push(page, opener.callback());
        QTRY_COMPARE(visibleBody(*page), body);
        QCOMPARE(responder.requests.first().target, QByteArray("/api/system/settings/agreement"));
        QCOMPARE(Registry::find<Toast>().currentText(), toast);
        // The text view exists behind the error body too, and must hold no text in all three
        // cases.
        QCOMPARE(page->findChild<QTextBrowser *>("settingHtml")->toPlainText(), QString());
        QVERIFY(page->findChild<QPushButton *>("settingConfirm")->isVisible());
        if (body == "error") {
            QVERIFY(page->findChild<QLabel *>("settingError")->isVisible());
            QCOMPARE(page->findChild<QLabel *>("settingError")->text(), QString("发生错误，请稍后重试"));
            saveScreenshot(window_.get(), "setting_error");
        }
        // "确认" closes with true after a failure too.
        QTest::mouseClick(page->findChild<QPushButton *>("settingConfirm"), Qt::LeftButton);
        // Compared as a whole QVariant, so a missing result fails here instead of passing as some
        // other value.
        QCOMPARE(opener.result, QVariant(true));
    }

    void aStoppedServerShowsTheErrorText() {
        auto responder = std::make_unique<TestResponder>();
        useBackend(responder->baseUrl());
        // Starting and then stopping the responder yields an address that was just in use but now
        // refuses connections.
        responder.reset();  // nothing listens there any more
        auto *page = new AboutUs;
        app_->navigator().push(page);
        // No event loop has run since the push, so the failure cannot have been reported yet and
        // the page must still be loading.
        QCOMPARE(visibleBody(*page), QString("loading"));
        QTRY_COMPARE(visibleBody(*page), QString("error"));
        QVERIFY(!Registry::find<Toast>().currentText().isEmpty());
        // The version is the app's own: it shows without the backend's text.
        const QLabel *version = page->findChild<QLabel *>("aboutVersion");
        QVERIFY(version && version->isVisible());
        // The literals are joined at compile time, so LANXI_VERSION has to be a string literal.
        QCOMPARE(version->text(), QString("版本：" LANXI_VERSION));
    }

    void closingWhileLoadingDropsTheReply() {
        TestResponder responder;
        responder.replyEnvelope(R"({"code":200,"data":"<p>隐私政策</p>"})");
        responder.answerAfter(300);
        useBackend(responder.baseUrl());
        QPointer<SettingValueHtml> page = new PrivatePolicy;
        app_->navigator().push(page);
        // Waits until the responder has the request. Closing earlier could end the page before
        // there was anything to abort.
        QTRY_COMPARE(responder.requests.size(), 1);
        const QByteArray log = capturedStdout([&] {
            app_->navigator().back();
            QTRY_VERIFY(page.isNull());
            QTest::qWait(100);  // the answer would come 300 ms after the request
        });
        // The request was aborted as the page went, and its operation ended without touching it.
        QVERIFY2(log.contains("aborted: its screen closed"), log.constData());
        QVERIFY2(log.contains("late reply dropped: SettingValueHtmlState"), log.constData());
    }

    void carouselOrderAndWrap() {
        std::unique_ptr<Carousel> carousel(quickCarousel(5));
        carousel->show();
        // Counts the signal as well as the index: five clicks must give exactly five changes, the
        // wrap included.
        QSignalSpy changed(carousel.get(), &Carousel::currentChanged);
        auto *next = carousel->findChild<QToolButton *>("carouselNext");
        auto *previous = carousel->findChild<QToolButton *>("carouselPrevious");
        QCOMPARE(carousel->currentIndex(), 0);
        QList<int> seen;
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(next, Qt::LeftButton);
            seen << carousel->currentIndex();
        }
        // From page 0, five steps forward give 1, 2, 3, 4 and then 0 again; one step back from
        // there must give 4.
        QCOMPARE(seen, QList<int>({1, 2, 3, 4, 0}));
        QCOMPARE(changed.count(), 5);
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(carousel->currentIndex(), 4);
        QVERIFY(carousel->currentPage()->isVisible());
        QCOMPARE(static_cast<QLabel *>(carousel->currentPage())->text(), QString("4"));
        int visiblePages = 0;
        // Pages are direct children of the carousel, so counting visible labels at that level
        // shows that the earlier pages were really hidden.
        for (const QLabel *label : carousel->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            visiblePages += label->isVisible() ? 1 : 0;
        QCOMPARE(visiblePages, 1);

        // A single page has nothing to move to and no arrows.
        std::unique_ptr<Carousel> single(quickCarousel(1));
        single->show();
        single->move(1);
        QCOMPARE(single->currentIndex(), 0);
        QVERIFY(!single->findChild<QToolButton *>("carouselNext")->isVisible());
    }

    void autoAdvanceStopsOnceTheUserMovesIt_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("arrow") << "arrow";
        QTest::newRow("drag to the left") << "drag";
    }

    void autoAdvanceStopsOnceTheUserMovesIt() {
        QFETCH(QString, gesture);
        std::unique_ptr<Carousel> carousel(quickCarousel(3));
        carousel->show();
        carousel->setAutoAdvanceInterval(20);
        QVERIFY(carousel->isAutoAdvancing());
        QSignalSpy changed(carousel.get(), &Carousel::currentChanged);
        // With three pages the first four changes lead to 1, 2, 0 and 1, so waiting for four is
        // sure to include the wrap.
        QTRY_VERIFY(changed.count() >= 4);  // 1, 2, then wrapped to 0 and on
        QVERIFY(changed.contains(QVariantList{0}));

        // Read right before the gesture, with no wait between, so that a timer step does not shift
        // the expected page.
        const int before = carousel->currentIndex();
        if (gesture == "arrow") {
            QTest::mouseClick(carousel->findChild<QToolButton *>("carouselNext"), Qt::LeftButton);
        } else {
            // The pointer travels 100 pixels to the left, which must count as one step forward,
            // the same as the arrow.
            QTest::mousePress(carousel.get(), Qt::LeftButton, {}, QPoint(300, 150));
            QTest::mouseRelease(carousel.get(), Qt::LeftButton, {}, QPoint(200, 150));
        }
        // The remainder covers a start on the last page: from 2 the next index is 3 % 3, which is
        // 0.
        QCOMPARE(carousel->currentIndex(), (before + 1) % 3);
        QVERIFY(!carousel->isAutoAdvancing());
        // Asking again does not bring it back once the user took over.
        carousel->setAutoAdvanceInterval(20);
        QVERIFY(!carousel->isAutoAdvancing());
        const int moved = carousel->currentIndex();
        // 150 ms would hold about seven steps at the 20 ms interval, so a timer still running
        // would show.
        QTest::qWait(150);
        QCOMPARE(carousel->currentIndex(), moved);
    }

    void aShortDragIsNoMove() {
        std::unique_ptr<Carousel> carousel(quickCarousel(3));
        carousel->show();
        // The interval of a minute keeps the timer from moving the page during the test, so an
        // index of 0 speaks for the drag alone. That drag covers 20 pixels, and must also leave
        // auto-advance running.
        carousel->setAutoAdvanceInterval(60000);
        QTest::mousePress(carousel.get(), Qt::LeftButton, {}, QPoint(200, 150));
        QTest::mouseRelease(carousel.get(), Qt::LeftButton, {}, QPoint(180, 150));
        QCOMPARE(carousel->currentIndex(), 0);
        QVERIFY(carousel->isAutoAdvancing());
    }

    void productIntroduction() {
        auto *page = new ProductIntroduce;
        app_->navigator().push(page);
        Carousel &carousel = page->carousel();
        QVERIFY(carousel.isAutoAdvancing());
        QCOMPARE(carousel.count(), 5);
        QCOMPARE(carousel.currentIndex(), 0);
        // The height is polled because the layout settles after the push.
        QTRY_COMPARE(carousel.height(), page->height() - 50);  // the band below it
        // Set once the page is open, so each click below has settled before the next image is
        // read.
        carousel.setSlideDuration(0);
        // The image is checked before the click, so the rounds see product1 to product5 and the
        // fifth click wraps back to index 0.
        for (int i = 1; i <= 5; ++i) {
            auto *image = qobject_cast<FittedImage *>(carousel.currentPage());
            QCOMPARE(image->resource(), QString(":/images/product%1.svg").arg(i));
            // A missing or unreadable image gives a null pixmap, so this checks the resource
            // itself and not just its name.
            QVERIFY(!QIcon(image->resource()).pixmap(QSize(80, 60)).isNull());
            saveScreenshot(window_.get(), QString("product%1").arg(i));
            QTest::mouseClick(page->findChild<QToolButton *>("carouselNext"), Qt::LeftButton);
        }
        QCOMPARE(carousel.currentIndex(), 0);
        QVERIFY(!carousel.isAutoAdvancing());

        QTest::mouseClick(page->findChild<QPushButton *>("productLogin"), Qt::LeftButton);
        QCOMPARE(app_->navigator().topRoute(), QString("/login"));
    }

    void longPressOnTheFeedbackImageSavesItEachTime() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        // On Linux, Qt can take the Documents folder from a user-dirs file in the config folder.
        // An empty config folder makes it fall back to HOME/Documents, inside the temporary
        // directory.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        auto *page = new FeedBackPage;
        app_->navigator().push(page);
        QSignalSpy toasts(&Registry::find<Toast>(), &Toast::shown);
        auto *image = page->findChild<QLabel *>("feedbackImage");
        const QDir documents(home.path() + "/Documents");

        // A tap saves nothing.
        QTest::mouseClick(image, Qt::LeftButton);
        // Nothing is expected to happen, so there is no condition to poll for; the wait gives a
        // wrong save time to appear.
        QTest::qWait(100);
        QVERIFY(documents.entryList(QDir::Files).isEmpty());

        // The file must appear while the button is still down, so it is the holding that saves,
        // not the release. The count goes to 1 and then 2, so the second save must not overwrite
        // the first.
        for (int press = 1; press <= 2; ++press) {
            QTest::mousePress(image, Qt::LeftButton);
            QTRY_COMPARE(documents.entryList(QDir::Files).size(), press);
            QTest::mouseRelease(image, Qt::LeftButton);
        }
        // The toasts are waited for separately from the files, with up to 10 seconds for the
        // second one.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 2, 10000);
        saveScreenshot(window_.get(), "feedback");
        for (const auto &shown : toasts)
            QCOMPARE(shown.first().toString(), QString("图片已保存到文档"));
        // Reads the file back as a PNG and checks its size, so an empty or broken file does not
        // pass.
        const QImage saved(documents.filePath(documents.entryList(QDir::Files).first()), "PNG");
        QCOMPARE(saved.size(), QSize(600, 800));
        qputenv("HOME", oldHome);
        qunsetenv("XDG_CONFIG_HOME");
    }

private:
    // Registers a new HTTP service in place of the current one and sets its base address. Call it
    // before creating a page, so that the page's request goes to the new address.
    static void useBackend(const QString &baseUrl) { Registry::put(std::make_unique<HttpService>()).init(baseUrl); }

    std::unique_ptr<TestServices> services_;
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    // A plain pointer, renewed by each init(); it must not be used after the window has been
    // reset.
    MyApp *app_ = nullptr;
};

QTEST_MAIN(TestContent)
#include "test_content.moc"
