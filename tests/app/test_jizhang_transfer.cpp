/*
 * Exercises the transfer panel of the bookkeeping account through its own widgets and compares
 * both what it shows and the JSON bodies it sends. A canned responder plays the server: a panel
 * test stages the reply for a path, pushes a new panel onto the navigator, and that push sends the
 * first query. The helpers build replies, flatten the listed rows into strings, filter the
 * recorded requests by path and imitate typing, clicking and date picking. The clock is pinned, so
 * default dates are fixed strings. Replies arrive through the event loop, so results that depend
 * on one are polled or waited for.
 */
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QToolButton>
#include <QtTest>

#include "pages/jizhang/account_transfer.h"
#include "pages/jizhang/account_transfer_state.h"
#include "pages/jizhang/currency_dropdown.h"
#include "test_zhishu_support.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/tap_tooltip.h"

using namespace Qt::StringLiterals;

namespace {

// requestsTo() matches these against the whole request target by equality, so a path here has to
// be exactly what the panel requests.
const QByteArray queryPath = "/api/jizhang/transfer/query";
const QByteArray addPath = "/api/jizhang/transfer/add";
const QByteArray deletePath = "/api/jizhang/transfer/del";
// The day the panel takes as today. The default range ends on it and begins 90 days earlier: 14
// days back is 2024-05-31, 75 back is 2024-03-31, 90 back is 2024-03-16. Changing it shifts the
// expected dates throughout the tests.
const QDateTime now(QDate(2024, 6, 14), QTime(10, 30));

// A change_type of 1 is listed as 转入 and 2 as 转出. The amount is a string, as the panel must show
// its decimals as received.
QJsonObject transfer(int id, int changeType, const char *amount, const char *currency, const char *day,
                     const char *mark = nullptr) {
    QJsonObject record{{u"id"_s, id},
                       {u"change_type"_s, changeType},
                       {u"amount"_s, QString::fromLatin1(amount)},
                       {u"currency"_s, QString::fromLatin1(currency)},
                       {u"create_time"_s, QString::fromLatin1(day)}};
    // A null mark leaves the key out, while "" sends an empty remark. listsAndPages() uses both
    // forms and expects the same empty remark from each.
    if (mark)
        record.insert(u"mark"_s, QString::fromUtf8(mark));
    return record;
}

// `count` records with ids from `firstId` down.
QJsonArray records(int firstId, int count) {
    QJsonArray list;
    // Ids descend, as the paging cursor is the id of the last row. The direction follows parity:
    // id 38 gives 1 + 0 = 1, 转入, and id 39 gives 2, 转出. records(40, 5) holds 40 down to 36.
    for (int id = firstId; id > firstId - count; --id)
        list.append(transfer(id, 1 + id % 2, "1000", "CNY", "2024-06-01"));
    return list;
}

// has_next sits beside data in the envelope rather than inside it; it decides whether the
// load-more button is shown.
QByteArray page(const QJsonArray &records, bool hasNext) {
    return QJsonDocument(QJsonObject{{u"code"_s, 200}, {u"data"_s, records}, {u"has_next"_s, hasNext}})
        .toJson(QJsonDocument::Compact);
}

// Each listed record as "direction|title|mark|date".
QStringList listed(QWidget *panel) {
    QStringList rows;
    for (QWidget *entry : panel->findChildren<QWidget *>(u"transferRecord"_s)) {
        // The remark label may be absent from a row, so a null one becomes an empty part and the
        // joined string still has four parts. The other three labels are required in a row.
        const auto *mark = entry->findChild<QLabel *>(u"recordMark"_s);
        rows << QStringList{entry->findChild<QLabel *>(u"recordDirection"_s)->text(),
                            entry->findChild<QLabel *>(u"recordTitle"_s)->text(), mark ? mark->text() : QString(),
                            entry->findChild<QLabel *>(u"recordDate"_s)->text()}
                    .join(u'|');
    }
    return rows;
}

// Keeps the order of the responder's list, so first() and last() on the result are the oldest and
// newest request for that path. Queries and saves can then be counted apart.
QList<TestResponder::Request> requestsTo(const TestResponder &responder, const QByteArray &path) {
    QList<TestResponder::Request> found;
    for (const TestResponder::Request &request : responder.requests)
        if (request.target == path)
            found << request;
    return found;
}

QLineEdit *field(QWidget *panel, const char *name) { return panel->findChild<QLineEdit *>(QString::fromLatin1(name)); }

// Types `text` as an input method commits it, so any character goes, as from a keyboard.
void type(QWidget *edit, const QString &text) {
    // Key clicks suit the plain digits of an amount; the Chinese remarks and the newline go in as
    // one committed string instead.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

QPlainTextEdit *remarkOf(QWidget *panel) { return panel->findChild<QPlainTextEdit *>(QStringLiteral("remark")); }

// Looking up QAbstractButton lets one helper reach push buttons, tool buttons and toggles alike,
// by object name.
void click(QWidget *panel, const char *name) {
    QTest::mouseClick(panel->findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Opens the picker by its calendar button, picks `day` and confirms.
void pickDay(QWidget *panel, const char *button, QDate day) {
    click(panel, button);
    DatePickerDialog *dialog = nullptr;
    // The dialog may appear only after the event loop has run, hence the polling. Visibility is
    // asked for too, so a dialog that exists but is not on screen is not used.
    QTRY_VERIFY((dialog = panel->findChild<DatePickerDialog *>()) != nullptr && dialog->isVisible());
    // Selecting a day only moves the calendar's selection; the click on pickerOk is what hands the
    // day to the panel. Callers poll the date field afterwards.
    dialog->findChild<QCalendarWidget *>()->setSelectedDate(day);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"pickerOk"_s), Qt::LeftButton);
}

}  // namespace

// Each test function, and each row of a data-driven one, gets its own responder and bench, so
// recorded requests and toasts can be counted from zero.
class TestJizhangTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The responder comes first because the bench is built with its address. The clock is pinned
    // before a test creates its panel, since the panel fills its default dates from it.
    void init() {
        responder_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(responder_->baseUrl());
        clock_now::setForTesting([] { return now; });
    }
    void cleanup() {
        // Reverse of init(): the bench, with the pages pushed on its navigator, goes before the
        // responder those pages send their requests to.
        bench_.reset();
        responder_.reset();
    }

    // The decimal limit is tested on both sides: 12.345 has three decimals and passes, 12.3456 has
    // four and fails. Spaces alone count as no amount, and a negative amount is accepted.
    void validatePrice_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");  // empty: the amount passes
        QTest::newRow("empty") << QString() << u"请输入金额"_s;
        QTest::newRow("spaces") << u"   "_s << u"请输入金额"_s;
        QTest::newRow("letters") << u"12a"_s << u"金额只能是数字"_s;
        QTest::newRow("four decimals") << u"12.3456"_s << u"金额小数点不能超过3位"_s;
        QTest::newRow("three decimals") << u"12.345"_s << QString();
        QTest::newRow("negative") << u"-50"_s << QString();
        QTest::newRow("whole") << u"100"_s << QString();
    }

    void validatePrice() {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        // A passing amount yields an empty optional. value_or() turns that into an empty string,
        // which equals the empty message column.
        QCOMPARE(ZichanAccountTrasferState::validatePrice(amount).value_or(QString()), message);
    }

    // The first page of the last 90 days for the id text, as received: direction, amount with the
    // currency's name, remark and date; the paging cursor of "点击加载更多" is the last id listed;
    // an empty further page ends the paging and changes nothing else.
    void listsAndPages() {
        const QJsonArray first{transfer(41, 1, "5000", "CNY", "2024-06-10", "工资"),
                               transfer(40, 2, "1200.5", "USD", "2024-06-02", ""),
                               transfer(39, 2, "300", "HKD", "2024-05-20")};
        // The reply has to be staged before the push, because pushing the panel sends the first
        // query.
        responder_->replyEnvelopeFor(queryPath, page(first, true));
        auto *panel = new ZichanAccountTrasfer(u"3,7"_s);
        bench_->navigator().push(panel);
        QTRY_COMPARE(listed(panel).size(), 3);
        // Thousands are grouped and decimals stay as sent: "1200.5" becomes "1,200.5", neither
        // padded nor rounded. Two spaces separate the amount from the currency's name.
        QCOMPARE(listed(panel), QStringList({u"转入|5,000  人民币|工资|2024-06-10"_s, u"转出|1,200.5  美元||2024-06-02"_s,
                                             u"转出|300  港币||2024-05-20"_s}));
        // The account text "3,7" goes out as one unchanged string, and last_id 0 asks for the
        // first page.
        QCOMPARE(bodyOf(responder_->requests.first()),
                 QJsonObject({{u"account_id"_s, u"3,7"_s}, {u"last_id"_s, 0}, {u"begin_date"_s, u"2024-03-16"_s},
                              {u"end_date"_s, u"2024-06-14"_s}}));
        auto *more = panel->findChild<QPushButton *>(u"loadMore"_s);
        QVERIFY(more->isVisible());
        QCOMPARE(more->text(), u"点击加载更多"_s);
        QVERIFY(!panel->findChild<QLabel *>(u"recordsEmpty"_s)->isVisible());
        QTest::mouseClick(panel->findChild<QToolButton *>(u"recordsHelp"_s), Qt::LeftButton);
        QCOMPARE(panel->findChild<TapTooltip *>()->text(), u"长按列表可删除"_s);

        // Replaces the staged reply, so the next query gets the further page. has_next stays true
        // to keep the button for a third click.
        responder_->replyEnvelopeFor(queryPath, page({transfer(38, 1, "80.125", "CNY", "2024-05-01")}, true));
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_COMPARE(listed(panel).size(), 4);
        // The first page ended with id 39, so that is the cursor. The new row is appended: 3 + 1 =
        // 4 rows.
        QCOMPARE(bodyOf(responder_->requests.last())[u"last_id"_s], 39);
        QCOMPARE(listed(panel).last(), u"转入|80.125  人民币||2024-05-01"_s);

        responder_->replyEnvelopeFor(queryPath, page({}, false));
        // The button hides on has_next false even though no rows came. The cursor of this query
        // was 38, the one row added by the page before, and the four listed rows stay.
        QTest::mouseClick(more, Qt::LeftButton);
        QTRY_VERIFY(!more->isVisible());
        QCOMPARE(bodyOf(responder_->requests.last())[u"last_id"_s], 38);
        QCOMPARE(listed(panel).size(), 4);
    }

    // A long press or the right-click menu asks first, naming the record; once confirmed the
    // record goes and the list restarts from its first page.
    void deleteReloadsTheFirstPage() {
        // Ids 60 down to 41; the next page adds 40 down to 36, which makes 25 rows. A reload is
        // then recognised by the count falling back to 20.
        responder_->replyEnvelopeFor(queryPath, page(records(60, 20), true));
        auto *panel = new ZichanAccountTrasfer(u"3"_s);
        bench_->navigator().push(panel);
        QTRY_COMPARE(listed(panel).size(), 20);
        responder_->replyEnvelopeFor(queryPath, page(records(40, 5), false));
        click(panel, "loadMore");
        QTRY_COMPARE(listed(panel).size(), 25);

        // Staged ahead of the confirmation because the reload follows the deletion. It is the
        // first page again, so what gets checked is the restart of the list, not the absence of id
        // 38.
        responder_->replyEnvelopeFor(queryPath, page(records(60, 20), true));
        // Rows 0 to 19 hold ids 60 to 41, row 20 is 40, row 21 is 39 and row 22 is 38. The record
        // is on the second page on purpose: the deletion must still return the list to the first.
        // Being even, 38 is a 转入, as the expected question says.
        QWidget *entry = panel->findChildren<QWidget *>(u"transferRecord"_s).at(22);  // id 38
        // simplified() reduces the two spaces between amount and currency in the row's title to
        // one, the form used in the question.
        const QString named = u"删除转账记录「2024-06-01 转入 %1」?"_s.arg(
            entry->findChild<QLabel *>(u"recordTitle"_s)->text().simplified());
        QCOMPARE(rightClickMenu(entry, u"删除"_s), QStringList{u"删除"_s});
        QTRY_COMPARE(confirmTexts(bench_->window()), QStringList({u"删除确认"_s, named}));
        // Declining must close the question and send nothing. The same question is then raised by
        // a long press, and the check that no delete request exists covers both the refusal and
        // the question still open.
        answerConfirm(bench_->window(), false);
        QTRY_VERIFY(confirmTexts(bench_->window()).isEmpty());
        QTest::mousePress(entry, Qt::LeftButton);
        // Holds the button 200 ms longer than the platform's press-and-hold interval. qWait()
        // keeps the event loop running, so a hold timer can fire before the release.
        QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
        QTest::mouseRelease(entry, Qt::LeftButton);
        QCOMPARE(confirmTexts(bench_->window()), QStringList({u"删除确认"_s, named}));
        QVERIFY(requestsTo(*responder_, deletePath).isEmpty());
        answerConfirm(bench_->window(), true);
        QTRY_COMPARE(requestsTo(*responder_, deletePath).size(), 1);
        // The body is a bare JSON array of ids, not an object, even for one record.
        QCOMPARE(QJsonDocument::fromJson(requestsTo(*responder_, deletePath).first().body).array(), QJsonArray{38});
        // 25 rows become 20, so the reloaded page replaces the list instead of being appended to
        // it, and its query starts again from last_id 0.
        QTRY_COMPARE(listed(panel).size(), 20);
        QCOMPARE(bodyOf(responder_->requests.last())[u"last_id"_s], 0);
        QVERIFY(panel->findChild<QPushButton *>(u"loadMore"_s)->isVisible());
    }

    void emptyList() {
        responder_->replyEnvelopeFor(queryPath, page({}, false));
        auto *panel = new ZichanAccountTrasfer(u"3"_s);
        bench_->navigator().push(panel);
        QTRY_COMPARE(responder_->requests.size(), 1);
        // A recorded request only shows that the query reached the responder. The extra wait gives
        // the panel time to handle the reply before the empty state is read.
        QTest::qWait(100);
        QVERIFY(panel->findChild<QLabel *>(u"recordsEmpty"_s)->isVisible());
        QCOMPARE(panel->findChild<QLabel *>(u"recordsEmpty"_s)->text(), u"查无数据~"_s);
        QVERIFY(!panel->findChild<QPushButton *>(u"loadMore"_s)->isVisible());
        QVERIFY(!panel->findChild<QToolButton *>(u"recordsHelp"_s)->isVisible());
    }

    // The switch clears amount and remark and keeps date and currency; 美元 stays shown and sent
    // through a save and a switch; the saved form clears, its list reloads.
    void formKeepsDateAndCurrency() {
        responder_->replyEnvelopeFor(queryPath, page({}, false));
        // The save is answered with null data, so the panel has to clear and reload by itself,
        // without a record in the reply.
        responder_->replyEnvelopeFor(addPath, envelope(QJsonValue::Null));
        auto *panel = new ZichanAccountTrasfer(u"3"_s);
        bench_->navigator().push(panel);
        QCOMPARE(field(panel, "date")->text(), u"2024-06-14"_s);
        auto *dropdown = panel->findChild<CurrecyDropDown *>();
        QCOMPARE(dropdown->currentText(), u"人民币"_s);

        QTest::keyClicks(field(panel, "amount"), u"12.5"_s);
        type(remarkOf(panel), u"年终奖"_s);
        // Emitting the signal stands in for a user's choice. It changes no text by itself, so the
        // 美元 read further down shows that the panel took up index 1.
        Q_EMIT dropdown->activated(1);
        pickDay(panel, "pickDate", QDate(2024, 5, 31));
        QTRY_COMPARE(field(panel, "date")->text(), u"2024-05-31"_s);
        // Switches to the second direction. toggle1 is sent as change_type 2 and toggle0 as 1, as
        // the two saves in this test show.
        click(panel, "toggle1");
        QCOMPARE(field(panel, "amount")->text(), QString());
        QCOMPARE(remarkOf(panel)->toPlainText(), QString());
        QCOMPARE(field(panel, "date")->text(), u"2024-05-31"_s);
        QCOMPARE(dropdown->currentText(), u"美元"_s);

        // A minus sign is kept: the amount is sent as the typed string "-50", with change_type
        // still 2 and not derived from the sign.
        QTest::keyClicks(field(panel, "amount"), u"-50"_s);
        type(remarkOf(panel), u"换汇"_s);
        click(panel, "save");
        QTRY_COMPARE(requestsTo(*responder_, addPath).size(), 1);
        // Compares the whole body, so an extra or missing field fails too. The currency travels as
        // its code USD, not as the shown name 美元.
        QCOMPARE(bodyOf(requestsTo(*responder_, addPath).first()),
                 QJsonObject({{u"mark"_s, u"换汇"_s}, {u"create_time"_s, u"2024-05-31"_s}, {u"account_id"_s, u"3"_s},
                              {u"change_type"_s, 2}, {u"currency"_s, u"USD"_s}, {u"amount"_s, u"-50"_s}}));
        QTRY_COMPARE(bench_->toasts(), QStringList{u"保存成功!"_s});
        QCOMPARE(Registry::find<Toast>().currentSeconds(), 1.0);
        // The first query came from the push; the second is the reload after the save. By then the
        // amount and remark must be empty.
        QTRY_COMPARE(requestsTo(*responder_, queryPath).size(), 2);
        QCOMPARE(field(panel, "amount")->text(), QString());
        QCOMPARE(remarkOf(panel)->toPlainText(), QString());
        QCOMPARE(dropdown->currentText(), u"美元"_s);

        // A second save after another switch shows that the kept currency is also sent, not merely
        // still displayed.
        click(panel, "toggle0");
        QTest::keyClicks(field(panel, "amount"), u"8"_s);
        click(panel, "save");
        QTRY_COMPARE(requestsTo(*responder_, addPath).size(), 2);
        QCOMPARE(bodyOf(requestsTo(*responder_, addPath).last())[u"currency"_s], u"USD"_s);
        QCOMPARE(bodyOf(requestsTo(*responder_, addPath).last())[u"change_type"_s], 1);
    }

    // A double press on "保存" saves once: the button is inert while its request is out.
    void aDoublePressSavesOnce() {
        responder_->replyEnvelopeFor(queryPath, page({}, false));
        responder_->replyEnvelopeFor(addPath, envelope(QJsonValue::Null));
        auto *panel = new ZichanAccountTrasfer(u"3"_s);
        bench_->navigator().push(panel);
        // The first query is waited for before replies are slowed down, so that both clicks fall
        // into a form whose opening query has already gone out.
        QTRY_COMPARE(requestsTo(*responder_, queryPath).size(), 1);
        // Holds replies back for 200 ms, so the second click lands while the first save is still
        // waiting for its answer.
        responder_->answerAfter(200);
        QTest::keyClicks(field(panel, "amount"), u"12.5"_s);
        QAbstractButton *press = panel->findChild<QPushButton *>(u"save"_s);
        QTest::mouseClick(press, Qt::LeftButton);  // twice in a row, as a double press
        QTest::mouseClick(press, Qt::LeftButton);
        // The reload starts only after the save has been answered. Waiting for it before counting
        // means a second save sent by the second click would have had time to show up.
        QTRY_COMPARE(requestsTo(*responder_, queryPath).size(), 2);  // the reload after the save
        QCOMPARE(requestsTo(*responder_, addPath).size(), 1);
        QCOMPARE(bench_->toasts(), QStringList{u"保存成功!"_s});
    }

    // The remark keeps 100 characters and grows to two lines, no further; the save sends what it
    // kept.
    void remarkGrowsToTwoLines() {
        responder_->replyEnvelopeFor(queryPath, page({}, false));
        responder_->replyEnvelopeFor(addPath, envelope(QJsonValue::Null));
        auto *panel = new ZichanAccountTrasfer(u"3"_s);
        bench_->navigator().push(panel);
        QPlainTextEdit *remark = remarkOf(panel);
        // Heights are compared with one another, not with pixel numbers, so the font and style in
        // use do not matter. An empty remark gives the height of one line.
        const int oneLine = remark->height();
        type(remark, u"年终奖"_s);
        QCOMPARE(remark->height(), oneLine);
        // The line break makes the second line certain, whatever the width of the field.
        type(remark, u"\n第二行"_s);
        const int twoLines = remark->height();
        QVERIFY(twoLines > oneLine);
        // The field holds 3 + 4 = 7 characters, counting the line break, so of these 150 only 93
        // fit under the limit of 100. The rest is dropped and the height stays at two lines.
        type(remark, QString(150, u'备'));
        QCOMPARE(remark->toPlainText().size(), 100);
        QCOMPARE(remark->height(), twoLines);
        QTest::keyClicks(field(panel, "amount"), u"8"_s);
        click(panel, "save");
        QTRY_COMPARE(requestsTo(*responder_, addPath).size(), 1);
        QCOMPARE(bodyOf(requestsTo(*responder_, addPath).first())[u"mark"_s].toString().size(), 100);
    }

    // Amount errors belong in the label beside the field and date errors in a toast, so each row
    // fills one of the last two columns and leaves the other empty.
    void saveRefuses_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("toast");
        QTest::newRow("four decimals") << u"12.3456"_s << u"2024-06-14"_s << u"金额小数点不能超过3位"_s << QString();
        QTest::newRow("no amount") << QString() << u"2024-06-14"_s << u"请输入金额"_s << QString();
        QTest::newRow("no date") << u"10"_s << QString() << QString() << u"请输入日期"_s;
        QTest::newRow("other date form") << u"10"_s << u"2024/06/14"_s << QString() << u"请输入正确格式的日期"_s;
    }

    // A refused form sends nothing and keeps what was typed.
    void saveRefuses() {
        QFETCH(QString, amount);
        QFETCH(QString, date);
        QFETCH(QString, fieldError);
        QFETCH(QString, toast);
        responder_->replyEnvelopeFor(queryPath, page({}, false));
        auto *panel = new ZichanAccountTrasfer(u"3"_s);
        bench_->navigator().push(panel);
        QTest::keyClicks(field(panel, "amount"), amount);
        // Sets the date through the panel's state, which lets a row use an empty date or one with
        // slashes instead of the yyyy-MM-dd text a picked day gives.
        panel->state().setDate(date);
        click(panel, "save");
        // There is no event to wait for when nothing should happen. The pause gives a request sent
        // by mistake time to reach the responder before the count of zero is checked.
        QTest::qWait(100);
        auto *error = panel->findChild<QLabel *>(u"amountError"_s);
        QCOMPARE(error->isVisible(), !fieldError.isEmpty());
        QCOMPARE(error->text(), fieldError);
        QCOMPARE(bench_->toasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(requestsTo(*responder_, addPath).size(), 0);
        QCOMPARE(field(panel, "amount")->text(), amount);
        // The rest concerns the label beside the amount, which the two date rows never show.
        if (fieldError.isEmpty())
            return;
        // Still wrong, the message stays; mended, it goes at once, before any save.
        QLineEdit *edit = field(panel, "amount");
        // 1.2345 still has four decimals, so the label stays visible. With the cursor moved to the
        // end, Backspace removes the 5; 1.234 is within the limit, and the label must hide without
        // another press on save.
        edit->setText(u"1.2345"_s);
        QVERIFY(error->isVisible());
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(!error->isVisible());
        QCOMPARE(panel->state().amount(), u"1.234"_s);
    }

    // The picked range is sent as it is, a begin after the end too.
    void queryRange() {
        responder_->replyEnvelopeFor(queryPath, page({}, false));
        auto *panel = new ZichanAccountTrasfer(u"3"_s);
        bench_->navigator().push(panel);
        QCOMPARE(field(panel, "beginDate")->text(), u"2024-03-16"_s);
        QCOMPARE(field(panel, "endDate")->text(), u"2024-06-14"_s);
        click(panel, "pickBegin");
        DatePickerDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = panel->findChild<DatePickerDialog *>()) != nullptr);
        auto *calendar = dialog->findChild<QCalendarWidget *>();
        // The picker opens on the day already in the field. Days can be chosen from 1990-01-01 up
        // to the pinned today.
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 16));
        QCOMPARE(calendar->minimumDate(), QDate(1990, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2024, 6, 14));
        calendar->setSelectedDate(QDate(2024, 6, 1));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"pickerOk"_s), Qt::LeftButton);
        // Leaves the end a month before the begin. The begin field must keep 2024-06-01: neither
        // date is moved or swapped to make the range valid.
        pickDay(panel, "pickEnd", QDate(2024, 5, 1));
        QTRY_COMPARE(field(panel, "endDate")->text(), u"2024-05-01"_s);
        QCOMPARE(field(panel, "beginDate")->text(), u"2024-06-01"_s);
        click(panel, "search");
        // Two requests in all, the push and the search. Picking a date does not query by itself.
        QTRY_COMPARE(responder_->requests.size(), 2);
        QCOMPARE(bodyOf(responder_->requests.last())[u"begin_date"_s], u"2024-06-01"_s);
        QCOMPARE(bodyOf(responder_->requests.last())[u"end_date"_s], u"2024-05-01"_s);
        QCOMPARE(bodyOf(responder_->requests.last())[u"last_id"_s], 0);
    }

    void closingWhileLoadingDropsTheReply() {
        // Three records are staged for a reply that comes 300 ms late, after the panel has been
        // closed.
        responder_->replyEnvelopeFor(queryPath, page(records(60, 3), false));
        responder_->answerAfter(300);
        // The QPointer turns null when the panel is destroyed, which lets the test wait for the
        // actual deletion and not just for the page to leave the navigator.
        QPointer<QWidget> panel = new ZichanAccountTrasfer(u"3"_s);
        bench_->navigator().push(panel);
        QTRY_COMPARE(responder_->requests.size(), 1);
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(panel.isNull());
            // 500 ms outlasts the 300 ms delay, so the reply arrives while the output is still
            // being captured and the panel is already gone.
            QTest::qWait(500);
        });
        // The drop is recognised by its entry in the captured output, looked up by the state's
        // name and the path. On failure the whole capture is printed.
        QVERIFY2(replyDropped(log, "ZichanAccountTrasferState", queryPath), log.constData());
    }

private:
    // Members are destroyed in reverse order, so the bench goes before the responder here as it
    // does in cleanup().
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestJizhangTransfer)
#include "test_jizhang_transfer.moc"
