/*
 * Drives the app's shared widgets and dialogs with real Qt events in an exposed window and checks
 * what a user would see: visibility, geometry, text, page depth, even pixel colours. Before each
 * test a window is built with a Toast registered on it and a MyApp inside it, which serves as
 * parent for dialogs and owner of the navigator. Tests reach inner parts by object name, so
 * renaming one in a widget breaks its test here. Pickers that wait for an answer are operated by a
 * zero-delay timer, which has to be queued before the waiting call starts.
 */
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "app_test_support.h"
#include "components/layout/app_bar.h"
#include "components/layout/expansion_title_card.h"
#include "components/layout/title_card.h"
#include "components/notice.h"
#include "components/show_html_content.h"
#include "my_app.h"
#include "navigator.h"
#include "registry.h"
#include "startup.h"
#include "utils/clock.h"
#include "utils/save_image.h"
#include "utils/show_toast.h"
#include "utils/utils.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/date_range_dialog.h"
#include "widgets/enter_confirms.h"
#include "widgets/joined_toggle_buttons.h"
#include "widgets/side_drawer.h"
#include "widgets/swipe_row.h"
#include "widgets/toast.h"

// Opens test-only addresses without a browser.
class UrlSink : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival and compared as a whole list, so a second delivery of one address
    // fails the test just as a missing one does.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by the name "open" passed as a string, so it has to stay a slot,
    // and renaming it breaks the call at run time, not at compile time.
    void open(const QUrl &url) { opened.append(url); }
};

// QtTest runs the private slots as tests, with init() before and cleanup() after each. A slot
// ending in _data supplies the rows for the test of the same name. The functions in the plain
// private section are helpers and are not run by themselves.
class TestViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Builds everything anew for each test, so page depth and toasts start from the same state.
    // MyApp gets the window's size by hand, because no layout stretches it over the window.
    void init() {
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        // Tests fetch this same object later through Registry::find, while the widget it draws is
        // found under window_ by the name "toast".
        Registry::put(std::make_unique<Toast>(window_.get()));
        initControllers();
        app_ = new MyApp(window_.get());
        app_->resize(800, 800);
        window_->show();
        // isVisible() is true only when all ancestors are shown, and grabs and geometry need a
        // laid-out window, so the tests start after exposure.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() {
        // The window goes first and takes MyApp, its child, with it while the stores still exist.
        // app_ points at nothing valid from here until the next init().
        window_.reset();
        stores_.reset();
    }

    // Asks for two toasts back to back and records each shown and gone signal with its time in
    // milliseconds. The recorded order proves that the second waits for the first instead of
    // replacing it.
    void toastsQueueAndEachKeepsItsDuration() {
        Toast &toast = Registry::find<Toast>();
        QElapsedTimer clock;
        clock.start();
        QList<std::pair<QString, qint64>> events;
        connect(&toast, &Toast::shown, this, [&](const QString &t) { events.append({"shown " + t, clock.elapsed()}); });
        connect(&toast, &Toast::gone, this, [&](const QString &t) { events.append({"gone " + t, clock.elapsed()}); });

        showToastForAllPlatform("第一条", 0.3);
        showToastForAllPlatform("第二条", 0.6);
        QCOMPARE(toast.currentText(), QString("第一条"));
        // Two toasts give four events, one shown and one gone for each.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, 10000);  // each stays long enough to be read

        QStringList order;
        for (const auto &event : events)
            order << event.first;
        QCOMPARE(order, QStringList({"shown 第一条", "gone 第一条", "shown 第二条", "gone 第二条"}));
        // Durations are asked for in seconds and measured in milliseconds, so 0.3 becomes 300.
        // Only a lower bound is checked, since a toast may stay longer than its caller asked.
        QVERIFY(events[1].second - events[0].second >= 300);
        QVERIFY(events[3].second - events[2].second >= 600);
        QCOMPARE(toast.currentText(), QString());
    }

    // In a column with spacing, an empty notice leaves the rows where they would be without it.
    void messageTipsTakesNoRoomWithoutTitle() {
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto *above = new QLabel("上");
        auto *below = new QLabel("下");
        layout->addWidget(above);
        layout->addWidget(new MessageTips(""));
        layout->addWidget(below);
        column.resize(300, 200);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QVERIFY(!column.findChild<MessageTips *>()->isVisible());
        // QRect::bottom() is y + height - 1, hence the + 1. If the upper label were 20 high at y
        // 0, its bottom would be 19 and the lower label would belong at 19 + 1 + 10 = 30; a notice
        // that still counted in the layout would add a second spacing and push it to 40 or beyond.
        QCOMPARE(below->y(), above->geometry().bottom() + 1 + layout->spacing());
        // The empty notice does not even build its labels, so it is more than hidden.
        QCOMPARE(column.findChild<MessageTips *>()->findChildren<QLabel *>().size(), 0);
    }

    // A text wider than the window wraps inside it, clear of its edges.
    void toastWrapsWithinTheWindow() {
        // Eleven characters repeated twelve times make 132, far too many for one line in a window
        // 800 wide.
        const QString text = QString("网络异常，请稍后再试。").repeated(12);
        showToastForAllPlatform(text, 1);
        auto *view = window_->findChild<QWidget *>("toast");
        QVERIFY(view->isVisible());
        // Takes 16 pixels off the left and right only, which leaves x from 16 to 783; vertically
        // the toast may use the whole window.
        const QRect inWindow = window_->rect().adjusted(16, 0, -16, 0);
        QVERIFY2(inWindow.contains(view->geometry()), qPrintable(QString("toast at %1,%2 %3×%4")
                                                                      .arg(view->x()).arg(view->y())
                                                                      .arg(view->width()).arg(view->height())));
        // The view holds the icon's label first and the text's label last. Adding another label
        // after the text would break this lookup, which the next comparison would show.
        auto *label = view->findChildren<QLabel *>().last();
        QCOMPARE(label->text(), text);
        // Higher than two lines of its font, so the text really wrapped and was not cut off.
        QVERIFY(label->height() > 2 * label->fontMetrics().height());
        QVERIFY(view->width() > window_->width() - 100);  // wrapped where the window ends, not sooner
        // The text is drawn beside its icon, not far off to the right: find the first column of
        // the toast's picture, right of the icon, that has a pixel of the text's blue.
        const QLabel *icon = view->findChildren<QLabel *>().first();
        QVERIFY2(icon->width() <= icon->pixmap().width() + 4, qPrintable(QString("icon %1 wide").arg(icon->width())));
        const QImage picture = view->grab().toImage();
        // White fails on its red and black on its blue, so neither counts as text. The green range
        // narrows the match to the text's own shade.
        const auto isText = [](QColor pixel) {
            return pixel.blue() > 180 && pixel.red() < 120 && pixel.green() > 100 && pixel.green() < 190;
        };
        // Stays -1 when no column matches. The break leaves only the inner loop; the outer one
        // stops because its condition tests firstText too.
        int firstText = -1;
        for (int x = icon->geometry().right() + 1; x < picture.width() && firstText < 0; ++x)
            for (int y = label->y(); y <= label->geometry().bottom(); ++y)
                if (isText(picture.pixelColor(x, y))) {
                    firstText = x;
                    break;
                }
        // The first half is needed: with firstText at -1 the distance would be negative and would
        // pass the limit of 20 pixels on its own.
        QVERIFY2(firstText >= 0 && firstText - icon->geometry().right() <= 20,
                 qPrintable(QString("icon ends at %1, text starts at %2").arg(icon->geometry().right()).arg(firstText)));
        saveScreenshot(window_.get(), "toast_wrapped");
    }

    void messageTipsOpensTheNoticeOnlyWithDetail() {
        // A depth of 1 means only the first page is on the stack, so a click that opens something
        // shows up as 2.
        Navigator &nav = app_->navigator();
        MessageTips plain("只有标题");
        plain.show();
        QTest::mouseClick(&plain, Qt::LeftButton);
        QCOMPARE(nav.depth(), 1);

        MessageTips tips("系统维护", "<p>今晚 22:00 维护</p>");
        tips.show();
        // The notice has no parent and is handed no navigator, yet the page it opens lands on top
        // of the app's own stack.
        QTest::mouseClick(&tips, Qt::LeftButton);
        QCOMPARE(nav.depth(), 2);
        auto *page = qobject_cast<ShowHtmlContent *>(nav.topPage());
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel *>("appBarTitle")->text(), QString("系统公告"));
        QVERIFY(page->findChild<QTextBrowser *>("noticeHtml")->toPlainText().contains("今晚 22:00 维护"));

        // Leaving by the notice's own button pops exactly the page that the click pushed.
        QTest::mouseClick(page->findChild<QPushButton *>("noticeBack"), Qt::LeftButton);
        QCOMPARE(nav.depth(), 1);
    }

    void appBarCentresTheTitleAndOffersBackOnlyWithAPageBelow() {
        // The bar has no parent here, so the unique_ptr owns it. Only the first page is on the
        // stack, which is why its arrow stays hidden.
        std::unique_ptr<QWidget> loose(createAppbar("标题"));
        loose->show();
        QCOMPARE(loose->height(), 40);
        QVERIFY(!loose->findChild<QWidget *>("appBarBack")->isVisible());

        // The bar is made before its page is pushed; the arrow shows once the page is on top.
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        QWidget *bar = createAppbar("详情");
        layout->addWidget(bar);
        layout->addStretch();
        app_->navigator().push(page);
        auto *back = bar->findChild<QToolButton *>("appBarBack");
        // Waits, because the arrow need not appear within the push() call itself.
        QTRY_VERIFY(back->isVisible());
        QLabel *title = bar->findChild<QLabel *>("appBarTitle");
        // The title is centred on the whole bar, not on the space the arrow leaves. The comparison
        // holds while the title is a direct child of the bar: geometry() is in the parent's
        // coordinates, rect() in the bar's own.
        QTRY_COMPARE(title->geometry().center().x(), bar->rect().center().x());
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(app_->navigator().depth(), 1);
    }

    void cardsShowTitleAndContent() {
        TitleCard card("指数估值", new QLabel("内容"));
        QCOMPARE(card.findChild<QLabel *>("cardTitle")->text(), QString("指数估值"));

        auto *child = new QLabel("子项");
        // Without a third argument the card starts collapsed; the last card of this test passes
        // true and starts open.
        ExpantionTitleCard closed("北向资金", {child});
        closed.show();
        QVERIFY(!closed.isExpanded());
        QVERIFY(!child->isVisible());
        // The click goes to the head, the part of the card that toggles it.
        QTest::mouseClick(closed.findChild<QWidget *>("expansionHead"), Qt::LeftButton);
        QVERIFY(closed.isExpanded());
        QVERIFY(child->isVisible());

        ExpantionTitleCard open("打开", {new QLabel}, true);
        QVERIFY(open.isExpanded());
    }

    // Goes through the ways a confirmation ends. The dialog never closes itself on "确定", so an
    // action that wants it gone has to call dismiss().
    void confirmDialog() {
        int actions = 0;
        ConfirmDialog *dialog = ConfirmDialog::open(app_, "退出登录", "确定要退出吗？", [&](ConfirmDialog &) { ++actions; });
        // A QPointer turns null when its object is destroyed, so waiting for null proves that the
        // dialog was deleted and not merely hidden.
        QPointer<ConfirmDialog> guard = dialog;
        // "确定" runs the action and leaves closing to it.
        QTest::mouseClick(dialog->findChild<QPushButton *>("confirmOk"), Qt::LeftButton);
        QCOMPARE(actions, 1);
        QVERIFY(dialog->isVisible());
        // "取消" closes without the action.
        QTest::mouseClick(dialog->findChild<QPushButton *>("confirmCancel"), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(actions, 1);

        // A tap outside the panel closes it; the action closes it too.
        guard = ConfirmDialog::open(app_, "删除", "删除此账户？", [](ConfirmDialog &d) { d.dismiss(); });
        // The dialog widget itself covers more than its panel: (5, 5) lies in its corner, outside
        // the panel, and the click is sent to the dialog rather than to a button.
        QTest::mouseClick(guard, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(guard.isNull());
        guard = ConfirmDialog::open(app_, "删除", "删除此账户？", [](ConfirmDialog &d) { d.dismiss(); });
        QTest::mouseClick(guard->findChild<QPushButton *>("confirmOk"), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
    }

    // Modal: with a field behind it, Tab and Shift+Tab stay among its buttons; Esc cancels.
    void confirmDialogKeepsTheKeyboard() {
        // This field is the bait: without the dialog's hold on the keyboard, Tab would move the
        // focus here.
        auto *behind = new QLineEdit(app_);
        behind->show();
        int actions = 0;
        QApplication::setActiveWindow(window_.get());  // a display without a window manager activates none
        QPointer<ConfirmDialog> dialog =
            ConfirmDialog::open(app_, "退出登录", "确定要退出吗？", [&](ConfirmDialog &) { ++actions; });
        // isAncestorOf(nullptr) is false, so this also waits while nothing has the focus yet.
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        saveScreenshot(window_.get(), "confirm_dialog");
        // Five steps are more than the two buttons need, so the focus has to wrap round inside the
        // dialog.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        // Escape has to remove the dialog and leave the action count at 0.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(actions, 0);
    }

    void openUrlToastsWhenTheSystemCannot() {
        UrlSink sink;
        // Registers the sink for this one scheme, so openUrl() succeeds without starting a
        // program, and a success must show no toast.
        QDesktopServices::setUrlHandler("lanxitest", &sink, "open");
        openUrl("lanxitest://page");
        QCOMPARE(sink.opened, QList<QUrl>({QUrl("lanxitest://page")}));
        QCOMPARE(Registry::find<Toast>().currentText(), QString());
        // Needed twice over: the sink is a local that must not stay registered, and the next
        // openUrl() has to reach the platform in order to fail.
        QDesktopServices::unsetUrlHandler("lanxitest");

        // The offscreen platform opens no addresses, as a system without a browser.
        openUrl("lanxitest://page");
        QCOMPARE(Registry::find<Toast>().currentText(), QString("不支持打开此链接"));
    }

    void saveLocalImageWritesIntoDocuments() {
        // On Linux, QStandardPaths looks up the documents folder in user-dirs.dirs under
        // XDG_CONFIG_HOME and falls back to Documents under HOME. With both pointing into an empty
        // temporary folder the fallback applies, and the user's real folder stays untouched.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        // The length is given explicitly: 8 bytes of PNG signature and 19 of text make 27. They
        // are no valid picture, which shows that the bytes are written as they come and not
        // decoded.
        const QByteArray bytes("\x89PNG\r\n\x1a\nnot really an image", 27);
        // Runs an event loop until the coroutine has finished, then hands back the path it
        // returned.
        const QString path = QCoro::waitFor(saveLocalImage(bytes));
        // Put back before the first check, because a failing QVERIFY returns at once and would
        // leave the changed environment to the tests after it.
        qputenv("HOME", oldHome);
        qunsetenv("XDG_CONFIG_HOME");

        QVERIFY(path.startsWith(home.path() + "/Documents/"));
        // The name is sixteen digits with the ending .jpeg, even for these bytes with a PNG
        // signature: the ending does not follow the content.
        QVERIFY(QRegularExpression("/\\d{16}\\.jpeg$").match(path).hasMatch());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        QCOMPARE(Registry::find<Toast>().currentText(), QString("图片已保存到文档"));
    }

    void joinedToggleButtons() {
        JoinedToggleButtons buttons({"近一月", "近一周", "今年"}, 1);
        // The signal stands for a press by the user. setSelected(2) moves the selection without
        // it, so code that sets the selection in a handler does not trigger itself; the click on
        // the first button emits it once with index 0.
        QSignalSpy pressed(&buttons, &JoinedToggleButtons::pressed);
        QCOMPARE(buttons.selected(), 1);
        buttons.setSelected(2);
        QCOMPARE(pressed.count(), 0);
        QTest::mouseClick(buttons.findChild<QToolButton *>("toggle0"), Qt::LeftButton);
        QCOMPARE(buttons.selected(), 0);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.first().first().toInt(), 0);
    }

    // Today is marked by the app's clock, which tests and the simulator's world may set apart.
    void dateRangeDialogMarksTheAppsToday() {
        // A fixed day in the past, so a calendar that marked the system's date instead would fail.
        const QDate appToday(2024, 3, 13);
        clock_now::setForTesting([&] { return QDateTime(appToday, QTime(10, 0)); });
        // pick() is awaited below in an event loop that ends only when the dialog is answered, so
        // the answer has to be queued first. The zero-delay timer fires once that loop runs, when
        // the dialog is there to be found.
        QTimer::singleShot(0, this, [this] {
            auto *dialog = app_->findChild<DateRangeDialog *>();
            auto *calendar = dialog->findChild<QCalendarWidget *>("rangeEnd");
            // The keys are the dates with a format of their own, so the comparison below also
            // fails if any day besides today is marked. They are copied out before Cancel closes
            // the dialog.
            marked_ = calendar->dateTextFormat().keys();
            clickInDialog("rangeCancel");
        });
        waitForResult(DateRangeDialog::pick(app_, QDate(2010, 1, 1), appToday, {QDate(2024, 1, 1), appToday}));
        // The clock function holds appToday by reference, so it has to be taken away before this
        // test returns.
        clock_now::setForTesting({});
        QCOMPARE(marked_, QList<QDate>{appToday});
    }

    void dateRangeDialog() {
        // first and last bound what can be chosen, and initial is what the dialog opens with. The
        // dates set below lie within the bounds, so only the rule about begin and end can change
        // them.
        const QDate first(2010, 1, 1), last(2024, 3, 15);
        const DateRange initial{QDate(2023, 3, 15), QDate(2024, 3, 15)};
        // Cancelled: nothing.
        QTimer::singleShot(0, this, [this] { clickInDialog("rangeCancel"); });
        // An empty optional is how the caller learns of a cancellation, as distinct from
        // confirming the range unchanged.
        QVERIFY(!waitForResult(DateRangeDialog::pick(app_, first, last, initial)).has_value());
        // Confirmed: the range shown, the end kept from coming before the begin.
        QTimer::singleShot(0, this, [this] {
            auto *dialog = app_->findChild<DateRangeDialog *>();
            dialog->findChild<QCalendarWidget *>("rangeBegin")->setSelectedDate(QDate(2020, 5, 1));
            // Tries to put the end, 1 January 2019, before the begin of 1 May 2020. The result
            // then has both on 1 May 2020: the end is moved up to the begin, and the begin stays.
            dialog->findChild<QCalendarWidget *>("rangeEnd")->setSelectedDate(QDate(2019, 1, 1));
            clickInDialog("rangeOk");
        });
        const auto picked = waitForResult(DateRangeDialog::pick(app_, first, last, initial));
        QVERIFY(picked.has_value());
        QCOMPARE(picked->begin, QDate(2020, 5, 1));
        QCOMPARE(picked->end, QDate(2020, 5, 1));
    }

    // A toast stays until its text can be read, however short a time its caller asked for; an
    // error has a sign and a colour of its own.
    void toastsStayToBeReadAndErrorsLookLikeErrors() {
        Toast &toast = Registry::find<Toast>();
        showToastForAllPlatform("已保存", 2);
        QCOMPARE(toast.shownSeconds(), 2.0);  // a short text keeps the time asked for
        // Taken now, because the error toast will be drawn in the same widget.
        const QImage info = window_->findChild<QWidget *>("toast")->grab().toImage();
        QCOMPARE(toast.currentKind(), Toast::Kind::Info);

        const QString sentence("网络异常，请稍后再试。您的修改尚未保存，请检查网络后重新提交");
        showErrorToast(sentence, 1);
        // The error waits its turn behind the first toast's two seconds, which fits in the five
        // seconds QTRY_COMPARE waits by default.
        QTRY_COMPARE(toast.currentText(), sentence);
        QCOMPARE(toast.currentKind(), Toast::Kind::Error);
        // currentSeconds() still gives the 1 second asked for, while shownSeconds() gives the time
        // the toast really stays: for this long sentence between 6 and 10 seconds.
        QCOMPARE(toast.currentSeconds(), 1.0);
        QVERIFY2(toast.shownSeconds() >= 6, qPrintable(QString::number(toast.shownSeconds())));
        QVERIFY(toast.shownSeconds() <= 10);
        // Reddish where the info toast is blue, in its sign and its text.
        const QImage error = window_->findChild<QWidget *>("toast")->grab().toImage();
        // Counts the pixels for which the given test holds, so one function serves both colours
        // and both pictures.
        const auto count = [](const QImage &image, auto test) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += test(image.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        // Red needs a red part above 150 and blue one below 120, so no pixel can count as both.
        // Asking for more than 20 matches keeps a few stray edge pixels from passing as a sign or
        // text.
        const auto red = [](QColor c) { return c.red() > 150 && c.blue() < 100 && c.green() < 100; };
        const auto blue = [](QColor c) { return c.blue() > 180 && c.red() < 120; };
        QVERIFY(count(info, blue) > 20);
        QCOMPARE(count(info, red), 0);
        QVERIFY(count(error, red) > 20);
        QCOMPARE(count(error, blue), 0);
        saveScreenshot(window_.get(), "toast_error");
    }

    // Right-click offers a swiped row's actions; each runs as its button would, the row closed.
    void swipeRowOffersItsActionsByRightClick() {
        // The row's actions append to this list by reference, so it has to outlive each click on
        // the row.
        QStringList ran;
        SwipeRow *row = swipeRowBesideAnother(ran);
        row->open();
        // Returns the menu's entries and chooses "删除". That action's button shows no text, so its
        // menu entry comes from the separate name it was given.
        QCOMPARE(rightClickMenu(row->findChild<QLabel *>(), "删除"), QStringList({"修改", "删除"}));
        QTRY_COMPARE(ran, QStringList{"删除"});
        QVERIFY(!row->isOpen());
    }

    // An open row closes when the user presses anywhere else; presses on the row stay its own.
    void aSwipedRowClosesOnAPressElsewhere() {
        QStringList ran;
        SwipeRow *row = swipeRowBesideAnother(ran);
        row->open();
        // The press lands on a label outside the row, and the row is closed as soon as the click
        // returns.
        QTest::mouseClick(app_->findChild<QLabel *>("beside"), Qt::LeftButton);
        QVERIFY(!row->isOpen());
        row->open();
        // If a press on the row's own button counted as one elsewhere, the row could close before
        // the action ran and the list would stay empty.
        QTest::mouseClick(row->findChild<QToolButton *>("edit"), Qt::LeftButton);
        QCOMPARE(ran, QStringList{"修改"});
    }

    void backKeysGoBack_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("Alt+Left") << "alt-left";
        QTest::newRow("mouse back button") << "mouse";
    }

    // Esc, Alt+Left and the mouse's back button do what the back arrow does, from anywhere in the
    // window: an open side drawer closes first; a confirmation over the window keeps its keys.
    void backKeysGoBack() {
        QFETCH(QString, gesture);
        QApplication::setActiveWindow(window_.get());
        // Sends the row's gesture to the given widget, which lets the steps below start from a
        // field, a drawer, a dialog or the app itself.
        const auto press = [&](QWidget *target) {
            if (gesture == "esc")
                QTest::keyClick(target, Qt::Key_Escape);
            else if (gesture == "alt-left")
                QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
            else
                QTest::mouseClick(target, Qt::BackButton);
        };
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(createAppbar("详情"));
        auto *field = new QLineEdit(page);
        layout->addWidget(field);
        int arrowPresses = 0;
        // The callback runs when the page is left, so its count shows that a gesture went back
        // once and not twice.
        app_->navigator().push(page, [&](const QVariant &) { ++arrowPresses; });
        QTRY_VERIFY(page->findChild<QToolButton *>("appBarBack")->isVisible());

        // The drawer holds a text field, so the gesture has to work from inside a widget that
        // handles keys itself. It uses up the gesture: the depth stays at 2 and the page
        // underneath remains.
        auto *drawer = new SideDrawer(new QLineEdit, 200, page, Qt::RightEdge);
        drawer->open();
        press(drawer->findChild<QLineEdit *>());
        QTRY_VERIFY(!drawer->isVisible());
        QCOMPARE(app_->navigator().depth(), 2);

        QPointer<ConfirmDialog> dialog = ConfirmDialog::open(app_, "提示", "确定吗？", [](ConfirmDialog &) {});
        // Keys go to the dialog's focused widget, but the mouse press goes to the field behind the
        // dialog; in neither case may the page be left.
        press(gesture == "mouse" ? static_cast<QWidget *>(field) : dialog->focusWidget());
        QCOMPARE(app_->navigator().depth(), 2);
        // Whether the dialog is still there depends on the gesture, as Esc cancels it, so it is
        // dismissed only if it still exists.
        if (dialog)
            dialog->dismiss();
        QTRY_VERIFY(dialog.isNull());

        // With drawer and dialog gone the same gesture finally leaves the page: the depth falls
        // from 2 to 1 and the callback has run once.
        field->setFocus();
        press(field);
        QCOMPARE(app_->navigator().depth(), 1);
        QCOMPARE(arrowPresses, 1);
        press(app_);  // nothing below the first page
        QCOMPARE(app_->navigator().depth(), 1);
    }

    // Enter confirms a confirmation, unless "取消" has the focus.
    void enterConfirmsAConfirmation() {
        QApplication::setActiveWindow(window_.get());
        int actions = 0;
        QPointer<ConfirmDialog> dialog = ConfirmDialog::open(app_, "删除确认", "删除?", [&](ConfirmDialog &) { ++actions; });
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        // Key_Return is the main key and Key_Enter the keypad's; one is used for confirming and
        // the other for cancelling. The action does not dismiss the dialog, so it is still open
        // for the second half.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(actions, 1);
        dialog->findChild<QPushButton *>("confirmCancel")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        // Closed by "取消" this time: the dialog is gone and the count has not moved from 1.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(actions, 1);
    }

    // Enter in a field of a form presses its button; a multi-line field keeps Enter for its lines.
    void enterConfirmsAForm() {
        auto *form = new QWidget(app_);
        auto *layout = new QVBoxLayout(form);
        auto *line = new QLineEdit;
        auto *remark = new QPlainTextEdit;
        auto *save = new QPushButton("保存");
        layout->addWidget(line);
        layout->addWidget(remark);
        layout->addWidget(save);
        form->show();
        confirmOnEnter(form, save);
        // Counting clicked shows that Enter goes through the button, so whatever is connected to
        // the button also runs for Enter.
        QSignalSpy saved(save, &QPushButton::clicked);
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(saved.count(), 1);
        // The editor takes this Enter for itself: the button's count stays at 1 and the text
        // becomes a single line break.
        QTest::keyClick(remark, Qt::Key_Return);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(remark->toPlainText(), QString("\n"));
    }

    // A year typed in the picker's year box and confirmed with Enter is the year picked.
    void datePickerTakesTheTypedYearOnEnter() {
        QTimer::singleShot(0, this, [] {
            // Found through the application as the active modal widget. A failing QVERIFY in here
            // leaves only the lambda, not the test.
            auto *dialog = qobject_cast<DatePickerDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *calendar = dialog->findChild<QCalendarWidget *>("pickerCalendar");
            // The two qt_calendar_ names are object names that QCalendarWidget gives its own
            // parts. The click swaps the year's button for the spin box, which is hidden until
            // then.
            QTest::mouseClick(calendar->findChild<QToolButton *>("qt_calendar_yearbutton"), Qt::LeftButton);
            auto *year = calendar->findChild<QSpinBox *>("qt_calendar_yearedit");
            QTRY_VERIFY(year->isVisible());
            // Selected first, so that the typed digits replace the old year instead of being added
            // to it.
            year->selectAll();
            QTest::keyClicks(year, "2019");
            // This one key both ends the typing and confirms the dialog; no button is pressed
            // afterwards.
            QTest::keyClick(year, Qt::Key_Return);
        });
        const auto picked = waitForResult(DatePickerDialog::pick(app_, QDate(2010, 1, 1), QDate(2024, 3, 15), QDate(2023, 6, 8)));
        QVERIFY(picked.has_value());
        // Only the year was typed, so month and day come from the initial 8 June 2023.
        QCOMPARE(*picked, QDate(2019, 6, 8));
    }

private:
    // A row of two actions ("修改", and "删除" shown by its sign only) above a label "beside".
    SwipeRow *swipeRowBesideAnother(QStringList &ran) {
        // Parented to app_, so tests can find its parts from there and it is deleted with the app.
        // The layout passes row and label to this widget.
        auto *list = new QWidget(app_);
        auto *layout = new QVBoxLayout(list);
        auto *content = new QLabel("招商银行储蓄");
        content->setAutoFillBackground(true);
        // "edit" and "delete" become the object names of the action buttons. The second action
        // leaves its text empty and gives "删除" as a last value, which the right-click menu shows.
        auto *row = new SwipeRow(content,
                                 {{"修改", {}, Qt::green, [&ran] { ran << "修改"; }, "edit"},
                                  {{}, {}, Qt::red, [&ran] { ran << "删除"; }, "delete", "删除"}},
                                 0.4);
        auto *beside = new QLabel("别处");
        beside->setObjectName("beside");
        layout->addWidget(row);
        layout->addWidget(beside);
        list->setGeometry(0, 0, 400, 200);
        list->show();
        return row;
    }

    // A dialog answered earlier may still be a child of app_ until it is deleted, so hidden ones
    // are passed over. The button has to be the object name of a QPushButton in the dialog.
    void clickInDialog(const char *button) {
        for (auto *dialog : app_->findChildren<DateRangeDialog *>())
            if (!dialog->isHidden())
                dialog->findChild<QPushButton *>(button)->click();
    }

    // Declared before window_, so members are destroyed window first, the same order cleanup()
    // uses.
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child; never deleted through this pointer.
    MyApp *app_ = nullptr;
    // Filled by the timer's lambda while the range dialog is open and read after the dialog has
    // closed.
    QList<QDate> marked_;
};

// Supplies main() with a QApplication. The .moc line after it is needed because classes with
// Q_OBJECT are defined in a .cpp file.
QTEST_MAIN(TestViews)
#include "test_views.moc"
