/*
 * Walks one user from the SMS login through opening an account to buying an asset with its cash,
 * and reads the account's figures before and after. init() starts the servers first, registers the
 * services built on their addresses and only then creates the app. The steps go through visible
 * widgets found by object name. After the purchase the detail page is closed and opened again, so
 * the second reading comes from a new page and not from figures left on the old one.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app_test_support.h"
#include "my_app.h"
#include "navigator.h"
#include "pages/home.h"
#include "pages/jizhang/account.h"
#include "pages/jizhang/account_detail.h"
#include "pages/jizhang/asset_add_form.h"
#include "pages/jizhang/asset_manage.h"
#include "pages/login/phone_login.h"
#include "registry.h"
#include "service/http_service.h"
#include "startup.h"
#include "test_services.h"
#include "widgets/countdown_ring.h"
#include "widgets/frozen_column_table.h"
#include "widgets/joined_toggle_buttons.h"
#include "widgets/swipe_row.h"
#include "widgets/toast.h"

using namespace Qt::StringLiterals;

namespace {

// Types into a field as a user does: select what is there, delete it, and type, as an input
// method commits text (so any character goes).
void type(QWidget *root, const QString &name, const QString &text) {
    auto *field = root->findChild<QLineEdit *>(name);
    // A hidden field fails the test like a missing one, with the name as the message. The macro
    // returns from this helper only; the caller runs on to its next check.
    QVERIFY2(field && field->isVisible(), qPrintable(name));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QCoreApplication::sendEvent(field, &typed);
}

// Demands visibility, so a step cannot press a button the user would not see at that moment.
void press(QWidget *root, const QString &name) {
    auto *button = root->findChild<QAbstractButton *>(name);
    QVERIFY2(button && button->isVisible(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// A label that does not exist reads as an empty string. A polling comparison can therefore start
// before the page has built its labels.
QString labelText(QWidget *root, const QString &name) {
    const auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Gives the text of the first checked button, or an empty string when none is checked, which then
// fails the comparison with a readable value.
QString chosen(const JoinedToggleButtons *toggle) {
    for (const QAbstractButton *button : toggle->findChildren<QAbstractButton *>())
        if (button->isChecked())
            return button->text();
    return {};
}

}  // namespace

// The bookkeeping journey of a new user, from the home screen against the real lanxi-server and
// lanxi-marketsim: an account opened with an amount shows no profit, and an asset paid from the
// account's cash leaves 净资产 and 总盈亏 as they were.
class TestJourneyCash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The order matters: the servers supply the addresses, the registry must hold the toast and
    // the services before the controllers and the app are created, and the toast needs the window.
    void init() {
        services_ = std::make_unique<TestServices>();
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        Registry::put(std::make_unique<Toast>(window_.get()));
        Registry::put(std::make_unique<HttpService>())
            .init(QString::fromStdString(services_->server().baseUrl()) + u"/api"_s);
        registerMarketService(QString::fromStdString(services_->marketsim().baseUrl()));
        initControllers();
        // Not held by a smart pointer: the app is built on the window, and cleanup() releases the
        // window alone.
        app_ = new MyApp(window_.get());
        app_->resize(800, 800);
        window_->show();
    }

    void cleanup() {
        // The window goes first, so that its pages are gone before the stores and the servers they
        // work with.
        window_.reset();
        stores_.reset();
        services_.reset();
    }

    void anOpeningAmountIsCashAndAnAssetPaidFromItIsNoProfit() {
        logInBySms(u"13900000077"_s);
        Navigator &nav = app_->navigator();
        QTRY_COMPARE(nav.topRoute(), u"/"_s);
        auto *home = qobject_cast<HomePage *>(nav.topPage());
        QVERIFY(home);
        press(home, u"homeTab3"_s);
        QTRY_VERIFY(home->findChild<JizhangAccountList *>());
        auto *list = home->findChild<JizhangAccountList *>();

        press(list, u"addAccount"_s);
        // The form is looked up before it is shown, so its visibility is what tells that
        // addAccount has opened it.
        QWidget *form = list->findChild<QWidget *>(u"accountForm"_s);
        QTRY_VERIFY(form->isVisible());
        type(form, u"nameField"_s, u"招商银行"_s);
        type(form, u"amountField"_s, u"100000"_s);
        press(form, u"saveAccount"_s);
        // The row appears once the save has gone through, so openAccount() has something to tap.
        QTRY_COMPARE(list->findChildren<SwipeRow *>(u"accountRow"_s).size(), 1);

        // A new account opens at 总盈亏 0: its opening amount is its cash.
        JizhangAccountDetail *detail = openAccount(list);
        QVERIFY(detail);
        // The figures are polled because they come from the server. Once jzc is filled in, the
        // profit and the total are read at once.
        QTRY_COMPARE(labelText(detail, u"jzc"_s), u"100,000.00"_s);
        QCOMPARE(labelText(detail, u"profit"_s), u"0.00"_s);
        // Remembered and not compared with a fixed text: the later check only needs it to be
        // unchanged.
        const QString total = labelText(detail, u"total"_s);

        press(detail, u"assetManage"_s);
        QTRY_VERIFY(qobject_cast<JizhangAssetManage *>(nav.topPage()));
        auto *manage = qobject_cast<JizhangAssetManage *>(nav.topPage());
        // One row is there before any asset has been added, so the purchase must bring the table
        // to two.
        QTRY_COMPARE(manage->table()->rowCount(), 1);
        press(manage, u"newAsset"_s);
        QTRY_VERIFY(manage->findChild<AssetAddForm *>());
        auto *add = manage->findChild<AssetAddForm *>();
        QTRY_VERIFY(add->isVisible());
        auto *kind = add->findChild<JoinedToggleButtons *>(u"assetKind"_s);
        // The kind is found by its caption, so the order of the toggle buttons does not matter.
        for (QAbstractButton *button : kind->findChildren<QAbstractButton *>())
            if (button->text() == u"其他资产"_s)
                QTest::mouseClick(button, Qt::LeftButton);
        type(add, u"otherName"_s, u"黄金"_s);
        // 400.5 for each of 10 units makes 4005.
        type(add, u"otherPrice"_s, u"400.5"_s);
        type(add, u"assetNum"_s, u"10"_s);
        // The account's 100000 covers 4005, so the form offers to pay from it.
        auto *funding = add->findChild<JoinedToggleButtons *>(u"assetFunding"_s);
        QVERIFY(funding);
        // Nothing has pressed this toggle: the cash must already be the chosen source once name,
        // price and number are filled in.
        QTRY_COMPARE(chosen(funding), u"账户现金"_s);
        press(add, u"addAsset"_s);
        QTRY_COMPARE(manage->table()->rowCount(), 2);
        // The form is still open after the asset is added, as press() needs a visible button, so
        // it has to be closed before going back.
        press(add, u"cancelAsset"_s);
        press(manage, u"appBarBack"_s);
        // The same page object must come back to the top. After the next step back it is no longer
        // used; the pointer gets a new page from openAccount().
        QTRY_COMPARE(nav.topPage(), detail);
        press(detail, u"appBarBack"_s);
        QTRY_COMPARE(nav.topPage(), home);

        // Opened again, the account reads its figures afresh: paying from cash changed neither.
        detail = openAccount(list);
        QVERIFY(detail);
        // 100000 - 4005 leaves 95995 in cash, and the gold adds 4005 again, so the sum is still
        // 100,000.00 and the profit still zero.
        QTRY_COMPARE(labelText(detail, u"jzc"_s), u"100,000.00"_s);
        QCOMPARE(labelText(detail, u"profit"_s), u"0.00"_s);
        QCOMPARE(labelText(detail, u"total"_s), total);
    }

private:
    // Taps the list's only account, as a user does, and gives the detail page it opens.
    JizhangAccountDetail *openAccount(JizhangAccountList *list) {
        // value(0) gives null for an empty list, which ends in a null result that the caller
        // checks.
        auto *row = list->findChildren<SwipeRow *>(u"accountRow"_s).value(0);
        auto *card = row ? row->findChild<QWidget *>(u"accountCard"_s) : nullptr;
        if (!card)
            return nullptr;
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 8, card->height() / 2));
        Navigator &nav = app_->navigator();
        // qWaitFor() is used here because the QTRY macros leave a function with a plain return,
        // which one that returns a pointer cannot have.
        if (!QTest::qWaitFor([&] { return qobject_cast<JizhangAccountDetail *>(nav.topPage()) != nullptr; }))
            return nullptr;
        return qobject_cast<JizhangAccountDetail *>(nav.topPage());
    }

    void logInBySms(const QString &mobile) {
        Navigator &nav = app_->navigator();
        nav.toNamed(u"/login"_s);
        auto *page = qobject_cast<PhoneLogin *>(nav.topPage());
        QVERIFY(page);
        QTest::keyClicks(page->findChild<QLineEdit *>(u"smsMobile"_s), mobile);
        QTest::mouseClick(page->findChild<QPushButton *>(u"getCode"_s), Qt::LeftButton);
        // The ring shows that the request for a code has gone through. Only then is the code read
        // from the server's data directory, where it would not be found earlier.
        QTRY_VERIFY(page->findChild<CountdownRing *>(u"countdownRing"_s)->isVisible());
        const auto code = latestSmsCode(services_->dataDir(), mobile.toStdString());
        QVERIFY(code);
        QTest::keyClicks(page->findChild<QLineEdit *>(u"smsCode"_s), QString::fromStdString(*code));
        // The agreement is ticked before the submit button is pressed.
        page->findChild<QCheckBox *>(u"agreement"_s)->setChecked(true);
        QTest::mouseClick(page->findChild<QPushButton *>(u"loginSubmit"_s), Qt::LeftButton);
        // Waits only until the login page is left. Which page follows is for the caller to check.
        QTRY_VERIFY(nav.topRoute() != u"/login"_s);
    }

    // Declared in the order of creation, so destruction runs window, stores, services, as in
    // cleanup().
    std::unique_ptr<TestServices> services_;
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    MyApp *app_ = nullptr;
};

QTEST_MAIN(TestJourneyCash)
#include "test_journey_cash.moc"
