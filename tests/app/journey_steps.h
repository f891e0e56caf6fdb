#pragma once

// The steps a user takes through the real app, for journey tests: the whole app (MyApp, from the
// home screen) over the real lanxi-server and lanxi-marketsim, driven with mouse and key events on
// the widgets the user sees. A step that fails records its failure with QtTest and returns; the
// test goes on only while none did (JOURNEY_STEP).

#include <QString>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "app_test_support.h"
#include "test_services.h"

class MyApp;
class Navigator;

// Runs a step, and ends the test function when the step failed.
#define JOURNEY_STEP(step)                                                                                          \
    do {                                                                                                            \
        step;                                                                                                       \
        if (QTest::currentTestFailed())                                                                             \
            return;                                                                                                 \
    } while (false)

// Types `text` as key presses, Chinese included (which QTest::keyClicks cannot send).
void typeKeys(QWidget *widget, const QString &text);

// Lets pending events run and deferred deletions happen, so that what a redraw replaced is gone.
void settle();

// The widgets named `name` that are shown within `root` (visible as far as `root`).
template <typename W>
QList<W *> allShown(QWidget *root, const QString &name = {}) {
    settle();
    QList<W *> widgets;
    for (W *widget : root->findChildren<W *>(name))
        if (widget->isVisibleTo(root))
            widgets << widget;
    return widgets;
}

template <typename W>
W *shown(QWidget *root, const QString &name = {}) {
    return allShown<W>(root, name).value(0);
}

// The shown widget of a kind in `root` whose text is `text` (buttons, labels).
template <typename W>
W *shownWithText(QWidget *root, const QString &text) {
    for (W *widget : allShown<W>(root))
        if (widget->text() == text)
            return widget;
    return nullptr;
}

// The app on the offscreen platform as its window shows it, with both services and fresh local
// stores; every journey starts on the home screen, logged out.
class JourneyApp {
public:
    JourneyApp();
    ~JourneyApp();

    [[nodiscard]] MyApp &app() const { return *app_; }
    [[nodiscard]] Navigator &navigator() const;
    [[nodiscard]] TestServices &services() const { return *services_; }
    // The page on top of the navigation stack.
    [[nodiscard]] QWidget *top() const;

    // Clicks the shown widget `name` in the window (pages below the top one do not show); fails
    // when none shows.
    void click(const QString &name) const;
    void click(QWidget *widget) const;
    // Types `text` into the shown line edit `name` of `root` (the window by default), after
    // clearing it.
    void type(const QString &name, const QString &text, QWidget *root = nullptr) const;

    // Home screen, tab "理财记账", the login button, SMS code from the server's outbox.
    void logInFromHome(const QString &mobile) const;
    // From the account list: the add button, the form in its drawer, "确认"; waits for the card.
    void createAccount(const QString &name, const QString &amount) const;
    // Taps the account's card in the list and waits for its detail.
    void openAccount(const QString &name) const;
    // From the account detail: its asset management page.
    void openAssetManage() const;
    // From asset management: "+", then the name field opens the security search; `query` is
    // typed and the suggestion `pick` tapped; back in the form, the quantity is entered and
    // "添加" pressed. Waits for the asset table to list the security.
    void addListedSecurity(const QString &query, const QString &pick, const QString &num) const;
    // From asset management: "+", 其他资产, name, price and quantity typed, "添加".
    void addOtherAsset(const QString &name, const QString &price, const QString &num) const;
    // The back arrow of the top page; waits for the page below.
    void goBack() const;
    // From the account detail: the transfer drawer, direction (转入 or 转出), amount, "保存";
    // the drawer stays open. Waits for the transfer to be listed, the only one of its direction
    // and amount.
    void recordTransfer(const QString &direction, const QString &amount) const;
    // Closes the open drawer of the top page by a tap on its backdrop.
    void closeDrawer() const;
    // The user drawer of the home screen, "退出登录", confirmed.
    void logOut() const;
    // Back to the home screen.
    void toHome() const;

private:
    std::unique_ptr<TestServices> services_;
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    MyApp *app_ = nullptr;
};
