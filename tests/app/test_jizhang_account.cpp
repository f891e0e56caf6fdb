/*
 * Drives the account list page through simulated mouse and key input and checks the widgets, the
 * page's state object, the toasts and the requests that result. Each test first sets a canned
 * reply on the responder, then opens the page, which sends its first list request, and waits until
 * the request or its rows show up. Replies arrive through the event loop, so effects of a request
 * are polled with QTRY macros, while purely local effects are checked at once. One test replaces
 * the responder with a real server, and two exercise the dropdown and the swipe row without a
 * page.
 */
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include "components/notice.h"
#include "pages/jizhang/account.h"
#include "pages/jizhang/account_state.h"
#include "pages/jizhang/currency_dropdown.h"
#include "api_client.h"
#include "repository/token_storage.h"
#include "test_zhishu_support.h"
#include "widgets/confirm_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/side_drawer.h"
#include "widgets/swipe_row.h"

using namespace Qt::StringLiterals;

namespace {

// The three paths are compared with whole request targets, so they carry the /api prefix and no
// host.
const QByteArray listPath = "/api/jizhang/accounts";
const QByteArray addPath = "/api/jizhang/accounts/add";
const QByteArray delPath = "/api/jizhang/accounts/del";
// The day the fixed clock reports: it is the new form's default date and the last day the date
// picker accepts.
const QDate appToday(2024, 3, 13);

// Builds one account as the list reply carries it: the amount and the date are texts, and the id
// is a raw JSON value so that a test decides its type. The remark is the same for each account, so
// a test can expect it after filling the form.
QJsonObject account(QJsonValue id, const QString &name, const QString &currency = u"CNY"_s,
                    const QString &amount = u"10000.00"_s, const QString &date = u"2023-01-01"_s) {
    return {{u"id"_s, id},          {u"name"_s, name},
            {u"init_amount"_s, amount}, {u"init_amount_date"_s, date},
            {u"init_currency"_s, currency}, {u"mark"_s, u"工资卡"_s}};
}

// Lets a redraw finish: its new widgets show and the old ones, which it deletes later, go.
void settle() {
    // The order matters: the first call lets pending work run, which may itself call deleteLater.
    // Those deletions are delivered by the second call, because processEvents alone does not carry
    // out deferred deletes when no event loop is running around it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Settles first, so that a search straight after a click sees the redrawn widgets and not the ones
// about to be deleted. Visibility is judged relative to the page, so a widget counts as shown when
// nothing between it and the page is hidden, whatever the state of the window. A null name, as
// `{}` gives, matches widgets of the type under any name.
template <typename W>
QList<W *> allShown(QWidget *page, const QString &name) {
    settle();
    QList<W *> widgets;
    for (W *widget : page->findChildren<W *>(name))
        if (widget->isVisibleTo(page))
            widgets << widget;
    return widgets;
}

// Gives the first match, or null when there is none, since value(0) on an empty list returns a
// default pointer. Tests rely on that null to assert that something is absent.
template <typename W>
W *shown(QWidget *page, const QString &name) {
    return allShown<W>(page, name).value(0);
}

// The pointers are good until the next redraw, so tests call this again after an action instead of
// keeping a list.
QList<SwipeRow *> rowsOf(QWidget *page) { return allShown<SwipeRow>(page, u"accountRow"_s); }

// Presses at `from` on `widget`, drags `dx` sideways in small steps and lets go, as a pointer
// that stays put in the window while the content moves under it.
void dragSideways(QWidget *widget, QPoint from, int dx) {
    QWidget *window = widget->window();
    // The start is fixed in window coordinates before the press. Each later position is mapped
    // back into the widget when it is needed, because the widget may have moved by then: with a
    // press at 380 and content already shifted 10 to the left, a pointer moved by -20 is at window
    // x 360, which is 370 inside the widget.
    const QPoint start = widget->mapTo(window, from);
    const auto at = [&](int moved) { return widget->mapFrom(window, start + QPoint(moved, 0)); };
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // Moves go in steps of 10 as far as the distance allows, and the release lands on the exact
    // end: for -95 the moves stop at -90 and the release is at -95. A distance of 0 makes no move
    // at all, just a press and a release.
    const int step = dx < 0 ? -10 : 10;
    for (int moved = step; std::abs(moved) <= std::abs(dx); moved += step)
        QTest::mouseMove(widget, at(moved));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at(dx));
}

// The last request sent to `path`.
TestResponder::Request lastTo(const TestResponder &responder, const QByteArray &path) {
    // Walks backwards so that the newest request wins when a path was called more than once.
    // Without a match the result is an empty request, which makes the caller's comparison fail.
    for (auto request = responder.requests.rbegin(); request != responder.requests.rend(); ++request)
        if (request->target == path)
            return *request;
    return {};
}

// Types `text` as key presses, Chinese included (which keyClicks cannot send).
void type(QWidget *widget, const QString &text) {
    // The key code says nothing here; the text inside the event is what the field inserts.
    // Characters go one UTF-16 unit at a time, and an empty text sends no event, which the rows
    // with an empty field depend on.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A point on the card beside its name: the card's own margin.
QPoint besideTheName(SwipeRow *row) { return QPoint(row->width() - 40, row->height() / 2); }

// The card is the part of the row that slides, so drags and taps on an account are sent to it.
QWidget *cardOf(SwipeRow *row) { return row->findChild<QWidget *>(u"accountCard"_s); }

// Half the row's width is dragged to the left, which has to exceed half the width of the actions
// for the row to stay open. A failed check returns from this helper alone: the test is marked as
// failed, but the caller carries on.
void swipeOpen(SwipeRow *row) {
    dragSideways(cardOf(row), besideTheName(row), -row->width() / 2);
    QVERIFY(row->isOpen());
}

// Whether some request's path names the account id text (the comma kept or encoded).
bool requestedIds(const TestResponder &responder, const QByteArray &ids) {
    // The comma may be sent as it is or as %2C, so "3,7,12" is also looked for as "3%2C7%2C12".
    // The slash put in front ties the match to the start of a path segment, so that 5 is not found
    // inside 15.
    QByteArray encoded = ids;
    encoded.replace(",", "%2C");
    for (const TestResponder::Request &request : responder.requests)
        if (request.target.contains("/" + ids) || request.target.contains("/" + encoded))
            return true;
    return false;
}

}  // namespace

// Qt Test calls each private slot as a test, and those ending in _data supply the rows for the
// slot of the same name. init and cleanup run around every row, so no row sees the requests,
// toasts or page of another.
class TestJizhangAccount : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // The responder must exist first, because the bench is built with its address.
        responder_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
        TestStores::logIn();
        // Fixes the time at 10:00 on the chosen day, so that default dates and the picker's upper
        // limit do not depend on when the tests run.
        clock_now::setForTesting([] { return QDateTime(appToday, QTime(10, 0)); });
    }
    void cleanup() {
        // The bench goes before the responder, in reverse order of creation, so the pages are gone
        // before the server they were talking to.
        bench_.reset();
        responder_.reset();
    }

    void currencyDropDown_data() {
        // Column names must equal the variable names given to QFETCH, which looks the values up by
        // name.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QString() << u"人民币"_s;
        QTest::newRow("USD") << u"USD"_s << u"美元"_s;
        QTest::newRow("HKD") << u"HKD"_s << u"港币"_s;
        // EUR is not among the three entries, so it falls back to the first one, just as a null
        // value does.
        QTest::newRow("unknown") << u"EUR"_s << u"人民币"_s;
    }

    // The dropdown shows its owner's code; a pick reports the code, an owner's redraw shows it again.
    void currencyDropDown() {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QStringList changes;
        // The lambda records each code the dropdown reports, which lets the test tell a user's
        // pick from a value set by the owner.
        CurrecyDropDown dropdown(value, [&](const QString &code) { changes << code; });
        QCOMPARE(dropdown.currentText(), shown);
        QCOMPARE(dropdown.placeholderText(), u"请选择货币"_s);
        QVERIFY(!dropdown.hasFrame());
        QCOMPARE(dropdown.count(), 3);

        // Setting a value from code must stay silent, otherwise an owner that redraws on a change
        // would trigger itself. It also puts every data row on the first entry, so the Down key
        // below reaches USD whatever value the row began with.
        dropdown.setValue(u"CNY"_s);
        QVERIFY(changes.isEmpty());
        dropdown.show();
        dropdown.setFocus();
        QTest::keyClick(&dropdown, Qt::Key_Down);  // the next entry, as a pick from the list
        QCOMPARE(changes, QStringList{u"USD"_s});
        QCOMPARE(dropdown.currentText(), u"美元"_s);
        dropdown.setValue(u"USD"_s);
        QCOMPARE(dropdown.currentText(), u"美元"_s);
        // An empty value goes back to 人民币, again without a report: the count stays at the single
        // pick made by key.
        dropdown.setValue({});
        QCOMPARE(dropdown.currentText(), u"人民币"_s);
        QCOMPARE(changes.size(), 1);
    }

    // Dragged past half of its actions the row opens; less, it closes again. An action closes the
    // row and runs; a tap on the closed row is a tap, on an open one it only closes it.
    void swipeRow() {
        QWidget window;
        window.resize(400, 80);
        auto *content = new QLabel(u"招商银行"_s);
        content->setAutoFillBackground(true);
        QStringList ran;
        // The two actions together take 0.5 of the row: 200 of its 400 pixels, 100 for each
        // button. Half of that, 100, is the distance that decides between opening and closing.
        auto *row = new SwipeRow(content,
                                 {{u"修改"_s, {}, Qt::green, [&] { ran << u"修改"_s; }, u"edit"_s},
                                  {u"删除"_s, {}, Qt::red, [&] { ran << u"删除"_s; }, u"delete"_s}},
                                 0.5, &window);
        row->setGeometry(0, 0, 400, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy taps(row, &SwipeRow::tapped);
        QCOMPARE(row->actionsWidth(), 200);

        // 90 is short of the 100 needed, so the row springs back, and the drag must not be taken
        // for a tap either.
        dragSideways(content, QPoint(380, 40), -90);
        QVERIFY(!row->isOpen());
        QCOMPARE(taps.count(), 0);
        dragSideways(content, QPoint(380, 40), -110);
        // Past the threshold the row opens to its full 200, not just to the 110 that were dragged.
        QCOMPARE(row->offset(), 200);
        QCOMPARE(content->x(), -200);
        auto *remove = row->findChild<QToolButton *>(u"delete"_s);
        QVERIFY(remove->isVisible());
        QCOMPARE(remove->text(), u"删除"_s);
        // With the actions filling x 200 to 400, the second button begins at 300.
        QVERIFY(remove->mapTo(row, QPoint()).x() >= 300);  // in order: 修改, then 删除 at the end
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(ran, QStringList{u"删除"_s});
        QVERIFY(!row->isOpen());
        QCOMPARE(content->x(), 0);

        QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(taps.count(), 1);
        dragSideways(content, QPoint(380, 40), -150);
        QVERIFY(row->isOpen());
        // The open content starts at -200, so its local x 300 is at x 100 of the row, within the
        // half that is still visible.
        QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(300, 40));  // the part still in view
        QVERIFY(!row->isOpen());
        QCOMPARE(taps.count(), 1);
        // Dragged back to the right it closes.
        dragSideways(content, QPoint(200, 40), -150);
        // Dragging back by 150 leaves 50 of the 200 open, less than half, so the row closes.
        dragSideways(content, QPoint(100, 40), 150);
        QVERIFY(!row->isOpen());
        // The count is still the one from the click on 删除: neither drags nor taps on the content
        // ran an action.
        QCOMPARE(ran.size(), 1);
    }

    // No accounts: no notice and no merge button, only the add button. One account: both, and
    // ticking it alone is not enough for a merged view.
    void noticeAndMergeButtonComeWithAccounts() {
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{}));
        JizhangAccountList *page = openList();
        QTRY_COMPARE(responder_->count(listPath), 1);
        // The count reaches 1 when the request arrives, before the page has drawn the reply. The
        // absence checks below would also pass on a page still loading, so the reply gets time to
        // be handled.
        QTest::qWait(50);
        QVERIFY(!shown<MessageTips>(page, {}));
        QVERIFY(!shown<QPushButton>(page, u"mergeButton"_s));
        QVERIFY(shown<QToolButton>(page, u"addAccount"_s));

        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(5, u"招商银行"_s)}));
        // Reloads through the state and waits for the result, so the new account is there for the
        // checks without polling.
        waitForResult(page->state()._loadData());
        QCOMPARE(shown<MessageTips>(page, {})->findChild<QLabel *>(u"tipsTitle"_s)->text(),
                 u"左滑可修改、可删除。账户金融资产价格自动更新"_s);
        QCOMPARE(shown<QLabel>(page, u"accountName"_s)->text(), u"招商银行"_s);
        QVERIFY(shown<QLabel>(page, u"accountName"_s)->font().bold());
        auto *merge = shown<QPushButton>(page, u"mergeButton"_s);
        QCOMPARE(merge->text(), u"开启多账户合并统计"_s);
        // The same button has two roles: the first press turns merge mode on and relabels it 确认,
        // and a press in that mode tries to open the merged view.
        QTest::mouseClick(merge, Qt::LeftButton);
        QCOMPARE(shown<QPushButton>(page, u"mergeButton"_s)->text(), u"确认"_s);
        QVERIFY(shown<QPushButton>(page, u"mergeCancel"_s));
        auto *tick = shown<QCheckBox>(page, u"accountTick"_s);
        QCOMPARE(tick->text(), u"招商银行"_s);
        QVERIFY(!tick->isChecked());
        QTest::mouseClick(tick, Qt::LeftButton);
        // The index is the position in the list, not the account's id, which is 5 here.
        QVERIFY(page->state().isChecked(0));
        QTest::mouseClick(shown<QPushButton>(page, u"mergeButton"_s), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"至少选择两个账户"_s});
        // With one tick the press gives the toast and does not navigate, so the list is still on
        // top.
        QCOMPARE(bench_->navigator().topPage(), page);
    }

    // Ticked accounts open together by their ids in list order; 取消 clears the ticks, and so does
    // leaving the merged view.
    void mergedAccountsOpenByTheirIdText() {
        // The ids differ from the row positions, so a mix-up of the two would show in the
        // requested path.
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(3, u"招商银行"_s), account(5, u"支付宝"_s),
                                                                   account(7, u"盈透证券"_s, u"USD"_s),
                                                                   account(12, u"富途证券"_s, u"HKD"_s)}));
        JizhangAccountList *page = openList();
        QTRY_COMPARE(rowsOf(page).size(), 4);
        // Enters merge mode and ticks the given rows. The boxes are looked up again for every
        // click, so that no pointer is used after a redraw has replaced its widget.
        const auto tick = [&](std::initializer_list<int> rows) {
            QTest::mouseClick(shown<QPushButton>(page, u"mergeButton"_s), Qt::LeftButton);
            for (int i : rows)
                QTest::mouseClick(allShown<QCheckBox>(page, u"accountTick"_s)[i], Qt::LeftButton);
        };
        // Checks both the state and the widgets: mode off, each of the four ticks cleared, no box
        // shown and the button back to its first label.
        const auto expectMergeEnded = [&] {
            QVERIFY(!page->state().mergeMode());
            for (int i = 0; i < 4; ++i)
                QVERIFY(!page->state().isChecked(i));
            QVERIFY(!shown<QCheckBox>(page, u"accountTick"_s));
            QCOMPARE(shown<QPushButton>(page, u"mergeButton"_s)->text(), u"开启多账户合并统计"_s);
        };
        tick({3, 0, 2});  // ticked out of order: the id text follows the list
        // A tap on the card beside the tickable row still opens that one account; coming back
        // from it, merge mode and the ticks are as they were.
        QTest::mouseClick(cardOf(rowsOf(page)[1]), Qt::LeftButton, {}, besideTheName(rowsOf(page)[1]));
        // Tapping row 1 must request id 5 alone, although rows 3, 0 and 2 are ticked at that
        // moment.
        QCOMPARE(bench_->navigator().topRoute(), u"/jizhang/account/detail"_s);
        QTRY_VERIFY(requestedIds(*responder_, "5"));
        bench_->navigator().back();
        QCOMPARE(bench_->navigator().topPage(), page);
        QVERIFY(page->state().mergeMode());
        QVERIFY(page->state().isChecked(3));
        QTest::mouseClick(shown<QPushButton>(page, u"mergeCancel"_s), Qt::LeftButton);
        expectMergeEnded();

        // Ticking the same rows again also proves that the cancel cleared them: a tick left over
        // would be switched off by its second click, and its id would be missing below.
        tick({3, 0, 2});
        QTest::mouseClick(shown<QPushButton>(page, u"mergeButton"_s), Qt::LeftButton);
        QCOMPARE(bench_->navigator().topRoute(), u"/jizhang/account/detail"_s);
        // Rows 0, 2 and 3 hold the ids 3, 7 and 12, while row 1 with id 5 was left out.
        QTRY_VERIFY(requestedIds(*responder_, "3,7,12"));
        QVERIFY(bench_->toasts().isEmpty());
        // Coming back from the merged view ends merge mode, unlike coming back from a single
        // account above.
        bench_->navigator().back();
        expectMergeEnded();
    }

    // Beside its name a card shows the net assets the backend stored for the account, in their
    // currency; an account without them shows none.
    void cardsShowTheStoredNetAssets() {
        QJsonObject counted = account(7, u"盈透证券"_s, u"USD"_s);
        // The figure is stored as text and has to appear digit for digit, with no rounding or
        // padding: "200000.5" becomes "净资产 200000.5 USD".
        counted.insert(u"jzc"_s, u"200000.5"_s);
        counted.insert(u"jzc_currency"_s, u"USD"_s);
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{counted, account(5, u"支付宝"_s)}));
        JizhangAccountList *page = openList();
        QTRY_COMPARE(rowsOf(page).size(), 2);
        const QLabel *figure = shown<QLabel>(rowsOf(page)[0], u"accountNetAssets"_s);
        QVERIFY(figure);
        QCOMPARE(figure->text(), u"净资产 200000.5 USD"_s);
        QVERIFY(!shown<QLabel>(rowsOf(page)[1], u"accountNetAssets"_s));
    }

    void amountChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("nameMessage");
        QTest::addColumn<QString>("amountMessage");
        // Blank text counts as missing and gets the same message as an empty field, not the one
        // for a wrong number.
        QTest::newRow("spaces") << u"招商银行"_s << u"   "_s << QString() << u"请输入初始金额"_s;
        QTest::newRow("empty") << u"招商银行"_s << QString() << QString() << u"请输入初始金额"_s;
        QTest::newRow("letters") << u"招商银行"_s << u"12a"_s << QString() << u"只能输入数字"_s;
        QTest::newRow("two points") << u"招商银行"_s << u"1.2.3"_s << QString() << u"只能输入数字"_s;
        // The next three rows set the limits of what passes: a sign, an exponent and more than two
        // decimals are all accepted.
        QTest::newRow("negative") << u"招商银行"_s << u"-5"_s << QString() << QString();
        QTest::newRow("exponent") << u"招商银行"_s << u"1e3"_s << QString() << QString();
        QTest::newRow("decimals") << u"招商银行"_s << u"1234.567"_s << QString() << QString();
        // Both fields fail at once and each must show its own message, so the check may not stop
        // at the first error.
        QTest::newRow("no name") << u"  "_s << u"12a"_s << u"请输入账户名称"_s << u"只能输入数字"_s;
    }

    // Each failing field says why under itself and nothing is sent; a passing form is sent as typed.
    void amountChecks() {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QString, nameMessage);
        QFETCH(QString, amountMessage);
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{}));
        JizhangAccountList *page = openList();
        // Waits for the opening load, so that the count of 2 expected after a save can only come
        // from the reload.
        QTRY_COMPARE(responder_->count(listPath), 1);
        QTest::mouseClick(shown<QToolButton>(page, u"addAccount"_s), Qt::LeftButton);
        QVERIFY(page->findChild<SideDrawer *>()->isOpen());
        type(page->findChild<QLineEdit *>(u"nameField"_s), name);
        type(page->findChild<QLineEdit *>(u"amountField"_s), amount);
        QTest::mouseClick(page->findChild<QPushButton *>(u"saveAccount"_s), Qt::LeftButton);

        // Reads a message the way a user sees it: a hidden label counts as no message, even if it
        // still holds an old text.
        const auto message = [&](const char *field) {
            auto *label = page->findChild<QLabel *>(QString::fromLatin1(field));
            return label->isVisibleTo(page) ? label->text() : QString();
        };
        QCOMPARE(message("nameFieldError"), nameMessage);
        QCOMPARE(message("amountFieldError"), amountMessage);
        const bool passes = nameMessage.isEmpty() && amountMessage.isEmpty();
        if (!passes) {
            // Gives a request sent by mistake time to arrive; checked at once, the count of 0
            // would prove little.
            QTest::qWait(100);
            QCOMPARE(responder_->count(addPath), 0);
            QVERIFY(page->findChild<SideDrawer *>()->isOpen());
            // Mended, each message goes at once, before another save.
            for (const char *field : {"nameField", "amountField"}) {
                auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(field));
                edit->selectAll();
                // A single 5 replaces the selected text and is valid both as a name and as an
                // amount, so one loop can mend either field.
                QTest::keyClicks(edit, u"5"_s);
            }
            QCOMPARE(message("nameFieldError"), QString());
            QCOMPARE(message("amountFieldError"), QString());
            return;
        }
        QTRY_COMPARE(responder_->count(addPath), 1);
        // The amount is sent as the text that was typed, so "1e3" stays "1e3". The date, the
        // currency and the empty remark are the form's defaults.
        QCOMPARE(bodyOf(lastTo(*responder_, addPath)),
                 QJsonObject({{u"name"_s, name}, {u"init_amount"_s, amount}, {u"init_amount_date"_s, u"2024-03-13"_s},
                              {u"init_currency"_s, u"CNY"_s}, {u"mark"_s, QString()}}));
        // Saved: the form is cleared, the drawer closed and the list loaded again.
        QTRY_COMPARE(responder_->count(listPath), 2);
        QVERIFY(!page->findChild<SideDrawer *>()->isOpen());
        QCOMPARE(page->findChild<QLineEdit *>(u"amountField"_s)->text(), QString());
    }

    // 修改 fills the form from the account, currency included, and saves to its id; 取消 resets the
    // form to 人民币 and today.
    void editFillsTheFormAndCancelResetsIt() {
        // Values that differ from the form's defaults in currency, date and sign, so that a field
        // left unfilled would be noticed.
        QJsonObject usd = account(12, u"盈透证券"_s, u"USD"_s, u"-250.5"_s, u"2021-06-30"_s);
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(3, u"招商银行"_s), usd,
                                                                   account(15, u"支付宝余额宝"_s),
                                                                   account(21, u"富途证券"_s, u"HKD"_s)}));
        JizhangAccountList *page = openList();
        QTRY_COMPARE(rowsOf(page).size(), 4);
        SwipeRow *row = rowsOf(page)[1];
        swipeOpen(row);
        QTest::mouseClick(row->findChild<QToolButton *>(u"editAccount"_s), Qt::LeftButton);
        auto *drawer = page->findChild<SideDrawer *>();
        QVERIFY(drawer->isOpen());
        // Choosing an action closes its row, so the list is back in place behind the drawer.
        QVERIFY(!row->isOpen());
        QCOMPARE(page->findChild<QLineEdit *>(u"nameField"_s)->text(), u"盈透证券"_s);
        QCOMPARE(page->findChild<QLineEdit *>(u"amountField"_s)->text(), u"-250.5"_s);
        QCOMPARE(page->findChild<QLineEdit *>(u"dateField"_s)->text(), u"2021-06-30"_s);
        QCOMPARE(page->findChild<QPlainTextEdit *>(u"remarkField"_s)->toPlainText(), u"工资卡"_s);
        auto *currency = drawer->findChild<CurrecyDropDown *>();
        QCOMPARE(currency->currentText(), u"美元"_s);
        QCOMPARE(currency->width(), 80);
        QCOMPARE(page->state().formMode(), u"update"_s);
        // The id arrived as the number 12 and is kept as text, ready to end the update path.
        QCOMPARE(page->state().editedId(), u"12"_s);
        // The drawer comes from the right.
        auto *panel = drawer->findChild<QWidget *>(u"sideDrawerPanel"_s);
        // QRect::right() is x plus width minus 1, hence the minus 1 when the panel touches the
        // drawer's edge.
        QCOMPARE(panel->geometry().right(), drawer->width() - 1);

        QTest::mouseClick(page->findChild<QPushButton *>(u"cancelForm"_s), Qt::LeftButton);
        QVERIFY(!drawer->isOpen());
        QCOMPARE(currency->currentText(), u"人民币"_s);
        QCOMPARE(page->state().form().currency, u"CNY"_s);
        QCOMPARE(page->findChild<QLineEdit *>(u"dateField"_s)->text(), u"2024-03-13"_s);
        QCOMPARE(page->findChild<QLineEdit *>(u"nameField"_s)->text(), QString());
        // Cancelling resets the fields but leaves the mode at update, so the mode does not tell
        // whether an edit is in progress.
        QCOMPARE(page->state().formMode(), u"update"_s);

        // Edited and saved: the update goes to the account's id with the five texts.
        swipeOpen(rowsOf(page)[1]);
        QTest::mouseClick(rowsOf(page)[1]->findChild<QToolButton *>(u"editAccount"_s), Qt::LeftButton);
        auto *name = page->findChild<QLineEdit *>(u"nameField"_s);
        name->clear();
        type(name, u"盈透"_s);
        currency->setFocus();
        // One step down from 美元, the currency loaded with this account; it would be a different
        // entry if the form had not been filled again.
        QTest::keyClick(currency, Qt::Key_Down);  // 港币
        QTest::mouseClick(page->findChild<QPushButton *>(u"saveAccount"_s), Qt::LeftButton);
        QTRY_COMPARE(responder_->count("/api/jizhang/accounts/update/12"), 1);
        // The changed name and currency are sent together with the untouched amount, date and
        // remark: an update carries the whole form, not just the differences.
        QCOMPARE(bodyOf(lastTo(*responder_, "/api/jizhang/accounts/update/12")),
                 QJsonObject({{u"name"_s, u"盈透"_s}, {u"init_amount"_s, u"-250.5"_s},
                              {u"init_amount_date"_s, u"2021-06-30"_s}, {u"init_currency"_s, u"HKD"_s},
                              {u"mark"_s, u"工资卡"_s}}));
        // The drawer waits for the reply before it closes, so this is polled, whereas the cancel
        // above closes it at once.
        QTRY_VERIFY(!drawer->isOpen());
        QTRY_COMPARE(responder_->count(listPath), 2);
    }

    // The calendar runs from 1990-01-01 to today, shows the field's day and marks today; a chosen
    // day fills the field, a cancelled pick changes nothing.
    void datePickerFillsTheDate() {
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{}));
        JizhangAccountList *page = openList();
        QTest::mouseClick(shown<QToolButton>(page, u"addAccount"_s), Qt::LeftButton);
        auto *date = page->findChild<QLineEdit *>(u"dateField"_s);
        QCOMPARE(date->text(), u"2024-03-13"_s);

        QTest::mouseClick(page->findChild<QToolButton *>(u"pickDate"_s), Qt::LeftButton);
        DatePickerDialog *dialog = nullptr;
        // The dialog may appear after a turn of the event loop, so the search is repeated and its
        // result assigned inside the condition. The extra parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((dialog = page->findChild<DatePickerDialog *>()));
        auto *calendar = dialog->findChild<QCalendarWidget *>();
        QCOMPARE(calendar->minimumDate(), QDate(1990, 1, 1));
        QCOMPARE(calendar->maximumDate(), appToday);
        QCOMPARE(calendar->selectedDate(), appToday);
        // The map holds the days with a format of their own, so a single key means that today and
        // no other day is marked.
        QCOMPARE(calendar->dateTextFormat().keys(), QList<QDate>{appToday});
        calendar->setSelectedDate(QDate(2020, 2, 29));
        dialog->findChild<QPushButton *>(u"pickerOk"_s)->click();
        QTRY_COMPARE(date->text(), u"2020-02-29"_s);

        // The old dialog has to be gone before the next one opens, or findChild could return the
        // one that is closing.
        QTRY_VERIFY(!page->findChild<DatePickerDialog *>());
        QTest::mouseClick(page->findChild<QToolButton *>(u"pickDate"_s), Qt::LeftButton);
        QTRY_VERIFY((dialog = page->findChild<DatePickerDialog *>()));
        calendar = dialog->findChild<QCalendarWidget *>();
        // The calendar opens at the day in the field rather than at today.
        QCOMPARE(calendar->selectedDate(), QDate(2020, 2, 29));
        // Another day is selected before cancelling, so the unchanged field proves that the
        // selection was dropped.
        calendar->setSelectedDate(QDate(2001, 1, 1));
        dialog->findChild<QPushButton *>(u"pickerCancel"_s)->click();
        QTRY_VERIFY(!page->findChild<DatePickerDialog *>());
        QCOMPARE(date->text(), u"2020-02-29"_s);

        // Typed: a text that is no day is kept, as the form's date too, with a message under the
        // field once typing ends; the message goes as soon as the text reads as a day.
        auto *message = page->findChild<QLabel *>(u"pickDateError"_s);
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, u"2020-02-30"_s);
        QVERIFY(message->isHidden());
        // While typing goes on the form keeps its last valid day, although the field already reads
        // 2020-02-30.
        QCOMPARE(page->state().form().date, u"2020-02-29"_s);
        // Return ends the typing: from here the message shows, and the form takes over the wrong
        // text instead of keeping an older day that the user no longer sees.
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), u"请输入正确格式的日期"_s);
        QCOMPARE(date->text(), u"2020-02-30"_s);
        QCOMPARE(page->state().form().date, u"2020-02-30"_s);
        // Two backspaces leave "2020-02-", and 28 completes a real day. The form follows at once,
        // without another Return.
        QTest::keyClick(date, Qt::Key_Backspace);
        QTest::keyClick(date, Qt::Key_Backspace);
        QTest::keyClicks(date, u"28"_s);
        QVERIFY(message->isHidden());
        QCOMPARE(page->state().form().date, u"2020-02-28"_s);
        // A day after today is out of the picker's range.
        date->selectAll();
        // One day past the fixed today. The text is a proper date, so it gets the range message
        // and not the one about the format.
        QTest::keyClicks(date, u"2024-03-14"_s);
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(message->text(), u"日期应在1990-01-01至今天之间"_s);
    }

    // A failed save keeps the drawer open with what was entered; a bad date stops with a toast.
    void aFailedSaveKeepsTheForm() {
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{}));
        // The failure is in the envelope's code, and its message is what the toast repeats.
        responder_->replyEnvelopeFor(addPath, R"({"code":400,"message":"账户名称不能超过15个字符"})");
        JizhangAccountList *page = openList();
        QTest::mouseClick(shown<QToolButton>(page, u"addAccount"_s), Qt::LeftButton);
        type(page->findChild<QLineEdit *>(u"nameField"_s), u"招商银行"_s);
        type(page->findChild<QLineEdit *>(u"amountField"_s), u"100"_s);
        type(page->findChild<QPlainTextEdit *>(u"remarkField"_s), u"备注"_s);
        QTest::mouseClick(page->findChild<QPushButton *>(u"saveAccount"_s), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"账户名称不能超过15个字符"_s});
        QVERIFY(page->findChild<SideDrawer *>()->isOpen());
        QCOMPARE(page->findChild<QLineEdit *>(u"nameField"_s)->text(), u"招商银行"_s);
        QCOMPARE(page->findChild<QLineEdit *>(u"amountField"_s)->text(), u"100"_s);
        QCOMPARE(page->findChild<QPlainTextEdit *>(u"remarkField"_s)->toPlainText(), u"备注"_s);
        // A failed save must not reload: the opening load is still the only list request.
        QCOMPARE(responder_->count(listPath), 1);

        // An account being edited can carry a date the picker never wrote.
        for (const auto &[stored, toast] : {std::pair{u""_s, u"请输入初始日期"_s}, {u"2023/01/05"_s, u"请输入正确格式的初始日期"_s}}) {
            // Puts each stored date into the list and reloads, so that the edit starts from it. An
            // empty date asks for one, while 2023/01/05 is refused for its slashes.
            responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(4, u"现金"_s, u"CNY"_s, u"1"_s, stored)}));
            waitForResult(page->state()._loadData());
            page->state().startEdit(0);
            // Counted after the reload, so that any request made by the save itself would raise
            // the number.
            const qsizetype sent = responder_->requests.size();
            waitForResult(page->state().doSave());
            // Toasts pile up over the test, the one of the failed save included, so the newest is
            // compared.
            QTRY_COMPARE(bench_->toasts().last(), toast);
            QCOMPARE(responder_->requests.size(), sent);
        }
    }

    // 删除, swiped or from the right-click menu, asks first, naming the account; 确定 sends the one
    // id in an array, reloads and closes the dialog. A failed delete keeps the dialog.
    void deleteSendsTheIdInAnArray() {
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(3, u"招商银行"_s), account(12, u"富途证券"_s)}));
        responder_->replyEnvelopeFor(delPath, R"({"code":500,"message":"服务繁忙"})");
        JizhangAccountList *page = openList();
        QTRY_COMPARE(rowsOf(page).size(), 2);
        const auto askToDelete = [&] {
            swipeOpen(rowsOf(page)[1]);
            QTest::mouseClick(rowsOf(page)[1]->findChild<QToolButton *>(u"deleteAccount"_s), Qt::LeftButton);
        };
        askToDelete();
        // The dialog is searched for from the window, since it is not looked up among the page's
        // own children.
        auto *dialog = bench_->window()->findChild<ConfirmDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        QStringList texts;
        for (auto *label : dialog->findChildren<QLabel *>())
            texts << label->text();
        QCOMPARE(texts, QStringList({u"删除确认"_s, u"删除账户「富途证券」及其全部资产和记录?"_s}));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"服务繁忙"_s});
        // After the error the dialog is still open, so the user can try again or cancel, and the
        // list was not reloaded.
        QVERIFY(dialog->isVisible());
        QCOMPARE(responder_->count(listPath), 1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmCancel"_s), Qt::LeftButton);
        // Waits until the dialog is destroyed and not merely hidden, because the next search must
        // find the new one.
        QTRY_VERIFY(!bench_->window()->findChild<ConfirmDialog *>());

        responder_->replyEnvelopeFor(delPath, envelope(QJsonValue()));
        // Chooses 删除 from the context menu and compares its entries, which are the same two, in
        // the same order, as the swipe actions.
        QCOMPARE(rightClickMenu(rowsOf(page)[1], u"删除"_s), QStringList({u"修改"_s, u"删除"_s}));
        QTRY_VERIFY((dialog = bench_->window()->findChild<ConfirmDialog *>()));
        // The shorter list is set before confirming, because the reload follows the delete
        // directly.
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(3, u"招商银行"_s)}));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
        QTRY_VERIFY(!bench_->window()->findChild<ConfirmDialog *>());
        // One request from the failed attempt and one from this; cancelling in between sent none.
        QCOMPARE(responder_->count(delPath), 2);
        const TestResponder::Request sent = lastTo(*responder_, delPath);
        QCOMPARE(sent.method, QByteArray("POST"));
        // The exact bytes count: an array even for a single account, with the id still a number as
        // it came from the list.
        QCOMPARE(sent.body, QByteArray("[12]"));
        QCOMPARE(responder_->count(listPath), 2);
        QCOMPARE(rowsOf(page).size(), 1);
    }

    void aDoublePressWritesOnce_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("add") << u"add"_s << addPath;
        // Ends in the id of the one account that the test lists.
        QTest::newRow("edit") << u"edit"_s << QByteArray("/api/jizhang/accounts/update/3");
        QTest::newRow("delete") << u"delete"_s << delPath;
    }

    // A double press on the form's "确认" or the dialog's "确定" sends one write: the button is
    // inert while its request is out.
    void aDoublePressWritesOnce() {
        QFETCH(QString, write);
        QFETCH(QByteArray, path);
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(3, u"招商银行"_s)}));
        JizhangAccountList *page = openList();
        QTRY_COMPARE(rowsOf(page).size(), 1);
        // Set after the list has loaded. From here each reply takes 200 ms, so the first write is
        // still unanswered when the second click comes.
        responder_->answerAfter(200);
        // The save button serves both adding and editing; for a delete it is replaced below by the
        // dialog's button, which exists once the dialog is open.
        QPushButton *press = page->findChild<QPushButton *>(u"saveAccount"_s);
        if (write == u"add") {
            QTest::mouseClick(shown<QToolButton>(page, u"addAccount"_s), Qt::LeftButton);
            type(page->findChild<QLineEdit *>(u"nameField"_s), u"支付宝"_s);
            type(page->findChild<QLineEdit *>(u"amountField"_s), u"100"_s);
        } else {
            swipeOpen(rowsOf(page)[0]);
            const QString action = write == u"edit" ? u"editAccount"_s : u"deleteAccount"_s;
            QTest::mouseClick(rowsOf(page)[0]->findChild<QToolButton *>(action), Qt::LeftButton);
            if (write == u"delete")
                press = bench_->window()->findChild<ConfirmDialog *>()->findChild<QPushButton *>(u"confirmOk"_s);
        }
        QTest::mouseClick(press, Qt::LeftButton);  // twice in a row, as a double press
        QTest::mouseClick(press, Qt::LeftButton);
        // Waiting for the reload means that the first write is complete, so a second one would
        // have had time to arrive and be counted.
        QTRY_COMPARE(responder_->count(listPath), 2);  // the reload that follows the write
        QCOMPARE(responder_->count(path), 1);
        QVERIFY(bench_->toasts().isEmpty());
    }

    // A pull reloads the list and ends with "刷新完成"; a reload drops the ticks, not merge mode.
    void pullReloads() {
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(3, u"招商银行"_s), account(7, u"支付宝"_s)}));
        JizhangAccountList *page = openList();
        QTRY_COMPARE(rowsOf(page).size(), 2);
        // The first press turns merge mode on, and the tick makes sure that there is something for
        // the reload to drop.
        page->state().onMergePressed();
        page->state().setChecked(0, true);
        responder_->replyEnvelopeFor(listPath, envelope(QJsonArray{account(3, u"招商银行"_s)}));
        // The delay keeps the strip in its refreshing phase long enough to be seen right after the
        // release.
        responder_->answerAfter(200);
        auto *strip = page->findChild<PullToRefresh *>();
        // Pulled from a card, where most presses land.
        QWidget *card = cardOf(rowsOf(page)[0]);
        const QPoint start(card->width() - 40, 10);
        QTest::mousePress(card, Qt::LeftButton, {}, start);
        // Pulls down by 200 in steps of 10, as a real drag would, so the strip sees a movement and
        // not a single jump.
        for (int dy = 10; dy <= 200; dy += 10)
            QTest::mouseMove(card, start + QPoint(0, dy));
        QTest::mouseRelease(card, Qt::LeftButton, {}, start + QPoint(0, 200));
        QCOMPARE(strip->phase(), PullToRefresh::Phase::Refreshing);
        QTRY_COMPARE(strip->phase(), PullToRefresh::Phase::Completed);
        QCOMPARE(page->findChild<QLabel *>(u"refreshCompletedText"_s)->text(), u"刷新完成"_s);
        QCOMPARE(strip->completedHold(), std::chrono::milliseconds(600));
        QCOMPARE(rowsOf(page).size(), 1);
        QVERIFY(page->state().mergeMode());
        // Account 3 is in row 0 before and after the reload, so the tick is gone because it was
        // cleared, not because its row vanished.
        QVERIFY(!page->state().isChecked(0));
        QCOMPARE(bench_->navigator().topPage(), page);  // the pull was no tap on the card
    }

    void closingWhileLoadingDropsTheReply() {
        // The responder holds back its answer, so the page is closed while its load is still
        // pending.
        responder_->stall();
        // A QPointer turns null when the page is destroyed, which a plain pointer could not show.
        QPointer<QWidget> page = openList();
        QTRY_COMPARE(responder_->count(listPath), 1);
        // Closing and waiting both happen inside the capture, so that what is logged when the
        // request ends is in the text examined below. The log doubles as the failure message.
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(page.isNull());
            QTest::qWait(200);
        });
        QVERIFY2(replyDropped(log, "JizhangAccountListState", listPath), log.constData());
    }

    // The demo user's accounts from the real server; an account added through the form is listed.
    void accountsFromTheServer() {
        // Removes the fixed time that init set, since this test works with a real server.
        clock_now::setForTesting({});
        TestServices services;
        ApiClient api(services.server().port());
        const nlohmann::json tokens = api.loginBySms(services.dataDir(), "13800000001");
        // The tokens come in another JSON library's type and are carried over as text into the
        // object that the token store takes.
        token_storage::setTokenInfo(QJsonDocument::fromJson(QByteArray::fromStdString(tokens.dump())).object());
        // Points the HTTP service away from the responder to the real server. It has to happen
        // before the page opens, because opening sends the first list request.
        Registry::find<HttpService>().init(QString::fromStdString(services.server().baseUrl()) + u"/api"_s);

        JizhangAccountList *page = openList();
        QTRY_COMPARE(rowsOf(page).size(), 2);
        QCOMPARE(allShown<QLabel>(page, u"accountName"_s)[0]->text(), u"招商银行储蓄"_s);
        QCOMPARE(allShown<QLabel>(page, u"accountName"_s)[1]->text(), u"美股账户"_s);

        QTest::mouseClick(shown<QToolButton>(page, u"addAccount"_s), Qt::LeftButton);
        type(page->findChild<QLineEdit *>(u"nameField"_s), u"富途港股"_s);
        type(page->findChild<QLineEdit *>(u"amountField"_s), u"80000.5"_s);
        auto *currency = page->findChild<CurrecyDropDown *>();
        currency->setFocus();
        // End jumps to the last entry, which does not depend on the one currently selected.
        QTest::keyClick(currency, Qt::Key_End);  // 港币
        // The date is set on the state directly; typing and the calendar have a test of their own.
        page->state().setDate(u"2022-05-16"_s);
        type(page->findChild<QPlainTextEdit *>(u"remarkField"_s), u"港股打新与长期持有"_s);
        settle();
        saveScreenshot(bench_->window(), u"jizhang_account_form"_s);
        QTest::mouseClick(page->findChild<QPushButton *>(u"saveAccount"_s), Qt::LeftButton);
        QTRY_COMPARE(rowsOf(page).size(), 3);
        QVERIFY(!page->findChild<SideDrawer *>()->isOpen());
        QVERIFY(bench_->toasts().isEmpty());
        // The new account is expected at the end of the list, and its values are read from the
        // reloaded data, so they have been through the server. The currency comes back as the code
        // HKD, not as the label that was picked.
        const QJsonObject added = page->state().accounts().last();
        QCOMPARE(added.value(u"name"_s).toString(), u"富途港股"_s);
        QCOMPARE(added.value(u"init_currency"_s).toString(), u"HKD"_s);
        QCOMPARE(added.value(u"init_amount_date"_s).toString(), u"2022-05-16"_s);
        QCOMPARE(added.value(u"mark"_s).toString(), u"港股打新与长期持有"_s);
        QCOMPARE(allShown<QLabel>(page, u"accountName"_s)[2]->text(), u"富途港股"_s);

        // The row is opened so that the second picture shows the list together with its swipe
        // actions.
        swipeOpen(rowsOf(page)[1]);
        settle();
        saveScreenshot(bench_->window(), u"jizhang_account_list"_s);
    }

private:
    // Opens the page by its route and returns it without waiting for the load, so callers that
    // need rows must poll for them. The page belongs to the navigator and is gone after going
    // back. A wrong page type aborts the run, because the check macros cannot be used in a
    // function that returns a value.
    JizhangAccountList *openList() {
        bench_->navigator().toNamed(u"/jizhang/account"_s);
        auto *page = qobject_cast<JizhangAccountList *>(bench_->navigator().topPage());
        if (!page)
            qFatal("the route opened no account list");
        return page;
    }

    // Declared before the bench and therefore destroyed after it, the same order that cleanup
    // follows.
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

// Supplies main with an application object able to run widgets. The include below it is needed
// because a class with Q_OBJECT in a source file has its generated code compiled into that same
// file.
QTEST_MAIN(TestJizhangAccount)
#include "test_jizhang_account.moc"
