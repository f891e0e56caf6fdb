/*
 * Drives the app as a user would, by clicks and keys on widgets found by object name or text,
 * against the servers of TestServices. The journey steps build on one another: they generally
 * expect a certain page on top and wait with QTRY macros until the app shows the outcome. A
 * failing QVERIFY, QCOMPARE or QTRY macro only returns from the function it stands in, so the
 * calling step carries on; a caller that must stop has to ask QTest::currentTestFailed().
 */
#include "journey_steps.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include "controller/userinfo_ctl.h"
#include "my_app.h"
#include "navigator.h"
#include "pages/asset_search.h"
#include "pages/home.h"
#include "pages/jizhang/account_detail.h"
#include "pages/jizhang/asset_manage.h"
#include "registry.h"
#include "service/http_service.h"
#include "startup.h"
#include "utils/number_text.h"
#include "widgets/countdown_ring.h"
#include "widgets/frozen_column_table.h"
#include "widgets/joined_toggle_buttons.h"
#include "widgets/side_drawer.h"
#include "widgets/toast.h"

using namespace Qt::StringLiterals;

namespace {

// The button of a toggle row (the asset kind, the transfer direction) that reads `text`.
QAbstractButton *toggleButton(QWidget *root, const QString &toggleName, const QString &text) {
    // The result is null both when the row is not shown and when no button reads `text`; click()
    // turns the null into a test failure.
    auto *toggle = shown<JoinedToggleButtons>(root, toggleName);
    if (!toggle)
        return nullptr;
    for (QAbstractButton *button : toggle->findChildren<QAbstractButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Whether asset management's table lists an asset named `name`.
bool lists(const JizhangAssetManage *manage, const QString &name) {
    // Column 1 holds the asset's name. Without a table the answer is false, so callers can poll
    // this while the page is still filling.
    const FrozenColumnTable *table = manage->table();
    for (int row = 0; table && row < table->rowCount(); ++row)
        if (table->text(row, 1) == name)
            return true;
    return false;
}

// The open side drawer of `page`.
SideDrawer *openDrawer(QWidget *page) {
    for (SideDrawer *drawer : page->findChildren<SideDrawer *>())
        if (drawer->isOpen())
            return drawer;
    return nullptr;
}

}  // namespace

void typeKeys(QWidget *widget, const QString &text) {
    // The characters travel as the event's text, with no real key code, so input without a key of
    // its own, such as Chinese, can be typed too.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void settle() {
    QCoreApplication::processEvents();
    // processEvents() may leave objects given to deleteLater() alive, so their deletion is sent by
    // hand. It comes second to catch what the first call has just scheduled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

JourneyApp::JourneyApp()
    : services_(std::make_unique<TestServices>(TestServices::MarketData::simulator)),
      stores_(std::make_unique<TestStores>()), window_(std::make_unique<QWidget>()) {
    window_->resize(800, 800);
    // The registrations have to follow the construction of TestStores, which clears the registry.
    // The controllers and the app are set up last, once the services are in place.
    Registry::put(std::make_unique<Toast>(window_.get()));
    Registry::put(std::make_unique<HttpService>()).init(QString::fromStdString(services_->server().baseUrl()) + "/api");
    registerMarketService(QString::fromStdString(services_->marketsim().baseUrl()));
    initControllers();
    app_ = new MyApp(window_.get());
    app_->resize(800, 800);
    window_->show();
}

JourneyApp::~JourneyApp() {
    // The window goes first, while the registry and the servers its pages may still use are alive.
    // Dropping the stores then clears the registry, and the services are released last.
    window_.reset();
    stores_.reset();
    services_.reset();
}

Navigator &JourneyApp::navigator() const { return app_->navigator(); }

QWidget *JourneyApp::top() const { return navigator().topPage(); }

void JourneyApp::click(const QString &name) const {
    QWidget *widget = nullptr;
    QTRY_VERIFY2((widget = shown<QWidget>(window_.get(), name)), qPrintable(name + " is not shown"));
    click(widget);
}

void JourneyApp::click(QWidget *widget) const {
    QVERIFY(widget);
    QVERIFY2(widget->isVisible(), qPrintable(widget->objectName() + " is not shown"));
    // A check box takes a click on its box, which sits at its left.
    const QPoint at = qobject_cast<QCheckBox *>(widget) ? QPoint(8, widget->height() / 2) : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    settle();
}

void JourneyApp::type(const QString &name, const QString &text, QWidget *root) const {
    QLineEdit *edit = nullptr;
    // With a `root` the search stays inside it, for names that may also occur elsewhere in the
    // window.
    QTRY_VERIFY2((edit = shown<QLineEdit>(root ? root : window_.get(), name)), qPrintable(name + " is not shown"));
    click(edit);
    // Empties the field, so that the new text replaces the old instead of being added to it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeKeys(edit, text);
}

void JourneyApp::logInFromHome(const QString &mobile) const {
    QCOMPARE(navigator().topRoute(), QString("/"));
    click(u"homeTab3"_s);
    click(u"productLogin"_s);
    QTRY_COMPARE(navigator().topRoute(), QString("/login"));
    type(u"smsMobile"_s, mobile);
    click(u"getCode"_s);
    QTRY_VERIFY(shown<CountdownRing>(top(), u"countdownRing"_s));
    // Read once, without a retry: the countdown ring is waited for first, as the sign that the
    // code was requested.
    const auto code = latestSmsCode(services_->dataDir(), mobile.toStdString());
    QVERIFY(code);
    type(u"smsCode"_s, QString::fromStdString(*code));
    click(u"agreement"_s);
    QVERIFY(shown<QCheckBox>(top(), u"agreement"_s)->isChecked());
    click(u"loginSubmit"_s);
    QTRY_COMPARE(navigator().topRoute(), QString("/"));
    QTRY_VERIFY(Registry::find<UserInfoController>().isLogin());
    // The tab the user was on now lists the accounts.
    QTRY_VERIFY(shown<QWidget>(top(), u"accountScroll"_s));
}

void JourneyApp::createAccount(const QString &name, const QString &amount) const {
    click(u"addAccount"_s);
    QTRY_VERIFY(openDrawer(top()));
    type(u"nameField"_s, name);
    type(u"amountField"_s, amount);
    click(u"saveAccount"_s);
    QTRY_VERIFY(!openDrawer(top()));
    QTRY_VERIFY(shownWithText<QLabel>(top(), name));
}

void JourneyApp::openAccount(const QString &name) const {
    QLabel *label = nullptr;
    QTRY_VERIFY((label = shownWithText<QLabel>(top(), name)));
    click(label);
    QTRY_COMPARE(navigator().topRoute(), QString("/jizhang/account/detail"));
    auto *detail = qobject_cast<JizhangAccountDetail *>(top());
    QVERIFY(detail);
    QTRY_COMPARE(shown<QLabel>(detail, u"accountName"_s)->text(), name);
}

void JourneyApp::openAssetManage() const {
    click(u"assetManage"_s);
    QTRY_COMPARE(navigator().topRoute(), QString("/jizhang/account/asset_manage"));
}

// Expects asset management on top. Picking goes through a second page, the search, and the form
// must survive the trip, so the drawer and its fields are looked up afresh afterwards rather than
// kept in variables.
void JourneyApp::addListedSecurity(const QString &query, const QString &pick, const QString &num) const {
    auto *manage = qobject_cast<JizhangAssetManage *>(top());
    QVERIFY(manage);
    click(u"newAsset"_s);
    QTRY_VERIFY(openDrawer(manage));
    click(toggleButton(openDrawer(manage), u"assetKind"_s, u"金融资产"_s));
    click(u"financeName"_s);
    AssetSearch *search = nullptr;
    QTRY_VERIFY((search = qobject_cast<AssetSearch *>(top())));
    typeKeys(shown<QLineEdit>(search, u"assetSearchQuery"_s), query);
    auto *list = search->findChild<QListWidget *>(u"assetSearchSuggestions"_s);
    // An entry may carry more text in front of the name, so it is matched by its end.
    QTRY_VERIFY(list->isVisible() && !list->findItems(pick, Qt::MatchEndsWith).isEmpty());
    QListWidgetItem *item = list->findItems(pick, Qt::MatchEndsWith).value(0);
    // A list item is not a widget; the click goes to the viewport, in whose coordinates
    // visualItemRect() answers.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    // Back on asset management, with the form still open and the pick in it.
    QTRY_COMPARE(top(), manage);
    QTRY_VERIFY2(openDrawer(manage), "the add form is gone after the pick");
    QLineEdit *name = nullptr;
    QTRY_VERIFY((name = shown<QLineEdit>(openDrawer(manage), u"financeName"_s)));
    QTRY_COMPARE(name->text(), pick);
    QTRY_VERIFY(!shown<QLabel>(openDrawer(manage), u"financePrice"_s)->text().isEmpty());
    saveScreenshot(window_.get(), u"asset_add_picked"_s);
    type(u"assetNum"_s, num, openDrawer(manage));
    click(shown<QWidget>(openDrawer(manage), u"addAsset"_s));
    QTRY_VERIFY(lists(manage, pick));
}

void JourneyApp::addOtherAsset(const QString &name, const QString &price, const QString &num) const {
    auto *manage = qobject_cast<JizhangAssetManage *>(top());
    QVERIFY(manage);
    // A drawer still open from an earlier asset is used as it is, so several assets can be added
    // in a row.
    if (!openDrawer(manage))
        click(u"newAsset"_s);
    QTRY_VERIFY(openDrawer(manage));
    click(toggleButton(openDrawer(manage), u"assetKind"_s, u"其他资产"_s));
    type(u"otherName"_s, name, openDrawer(manage));
    type(u"otherPrice"_s, price, openDrawer(manage));
    type(u"assetNum"_s, num, openDrawer(manage));
    click(shown<QWidget>(openDrawer(manage), u"addAsset"_s));
    QTRY_VERIFY(lists(manage, name));
}

void JourneyApp::goBack() const {
    // Taken before the click, so that the check at the end proves exactly one page was left.
    const qsizetype depth = navigator().depth();
    QToolButton *back = nullptr;
    // If no back button is shown, `back` stays null and click() fails the test.
    for (QToolButton *button : allShown<QToolButton>(top()))
        if (button->objectName() == u"appBarBack"_s || button->objectName() == u"assetSearchBack"_s)
            back = button;
    click(back);
    QTRY_COMPARE(navigator().depth(), depth - 1);
}

void JourneyApp::recordTransfer(const QString &direction, const QString &amount) const {
    if (!openDrawer(top()))
        click(u"transfer"_s);
    SideDrawer *drawer = nullptr;
    QTRY_VERIFY((drawer = openDrawer(top())));
    // The records of this direction and amount, as the list shows them.
    const auto matching = [drawer, direction, amount] {
        qsizetype count = 0;
        // The space after the amount ends the number: 100 does not match a record whose title
        // begins with 100.50.
        for (QWidget *record : allShown<QWidget>(drawer, u"transferRecord"_s))
            count += record->findChild<QLabel *>(u"recordDirection"_s)->text() == direction &&
                     record->findChild<QLabel *>(u"recordTitle"_s)->text().startsWith(withThousandsSeparators(amount) + u' ');
        return count;
    };
    click(toggleButton(drawer, u"directionSwitch"_s, direction));
    type(u"amount"_s, amount, drawer);
    click(shown<QWidget>(drawer, u"save"_s));
    // Exactly one match is expected, so this step fails if a record of the same direction and
    // amount is already listed.
    QTRY_COMPARE(matching(), 1);
}

void JourneyApp::closeDrawer() const {
    SideDrawer *drawer = openDrawer(top());
    QVERIFY(drawer);
    // The backdrop is the part of the drawer the panel leaves free.
    QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(10, drawer->height() / 2));
    QTRY_VERIFY(!openDrawer(top()));
}

void JourneyApp::logOut() const {
    toHome();
    auto *home = qobject_cast<HomePage *>(top());
    QVERIFY(home);
    click(u"openDrawer"_s);
    QTRY_VERIFY(home->drawer().isOpen());
    QLabel *title = nullptr;
    QTRY_VERIFY((title = shownWithText<QLabel>(&home->drawer(), u"退出登录"_s)));
    // The label only carries the entry's text; the click goes to the widget around it.
    click(title->parentWidget());
    click(u"confirmOk"_s);
    QTRY_VERIFY(!Registry::find<UserInfoController>().isLogin());
    QTRY_COMPARE(navigator().depth(), 1);
    QCOMPARE(navigator().topRoute(), QString("/"));
}

void JourneyApp::toHome() const {
    while (navigator().depth() > 1) {
        goBack();
        // A failed check in goBack() returns only from there and may leave the depth as it was;
        // without this test the loop might never end.
        if (QTest::currentTestFailed())
            return;
    }
}
