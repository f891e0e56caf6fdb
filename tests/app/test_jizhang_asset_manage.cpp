#include <QAction>
#include <QHeaderView>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolButton>
#include <QtTest>

#include "api_client.h"
#include "controller/asset_manage_drawer_ctl.h"
#include "pages/jizhang/asset_add_form.h"
#include "pages/jizhang/asset_manage.h"
#include "pages/jizhang/asset_manage_state.h"
#include "pages/jizhang/tag_choose.h"
#include "pages/jizhang/tag_manage.h"
#include "repository/token_storage.h"
#include "test_zhishu_support.h"
#include "widgets/joined_toggle_buttons.h"
#include "widgets/side_drawer.h"
#include "widgets/tap_tooltip.h"

using namespace Qt::StringLiterals;

namespace {

const QString route = u"/jizhang/account/asset_manage"_s;
const QByteArray allAssetsPath = "/api/jizhang/assets/bytag/5/0";
const QByteArray saveAllPath = "/api/jizhang/assets/save_all/5";
const QByteArray addTagsPath = "/api/jizhang/assets/add_tags";

enum Column { Tick, Name, Num, Tags, Price, Action };

QJsonObject asset(qint64 id, const QString &name, int itemType, const QString &num, const QString &price,
                  const QStringList &tags = {}) {
    QJsonArray tagRecords;
    for (qsizetype i = 0; i < tags.size(); ++i)
        tagRecords.append(QJsonObject{{u"id"_s, 100 + i}, {u"name"_s, tags[i]}});
    return {{u"id"_s, id},       {u"name"_s, name},   {u"item_type"_s, itemType},
            {u"num"_s, num},     {u"price"_s, price}, {u"tags"_s, tagRecords}};
}

// A house entered by hand and a fund whose price the system updates.
QJsonArray twoAssets(const QString &fundPrice = u"3.500"_s) {
    return {asset(11, u"自住房产"_s, 0, u"1.000"_s, u"2500000.000"_s, {u"房产"_s}),
            asset(12, u"沪深300ETF"_s, 1, u"2000"_s, fundPrice)};
}

// The tag tree of one root, 资产类别, with one child, 股票 (id 4).
QJsonArray oneTagRoot() {
    const QJsonArray children{QJsonObject{{u"id"_s, 4}, {u"name"_s, u"股票"_s}}};
    return {QJsonObject{{u"id"_s, 1}, {u"name"_s, u"资产类别"_s}, {u"children"_s, children}}};
}

QToolButton *button(QWidget *page, const char *name) { return page->findChild<QToolButton *>(QString::fromLatin1(name)); }

QWidget *cell(const JizhangAssetManage *page, int row, Column column) { return page->table()->cellWidget(row, column); }

QLineEdit *field(const JizhangAssetManage *page, int row, Column column) {
    QWidget *widget = cell(page, row, column);
    return widget ? widget->findChild<QLineEdit *>() : nullptr;
}

// The tag chips of a row; none while the row is not there.
QList<QToolButton *> chips(const JizhangAssetManage *page, int row) {
    QWidget *tags = row < page->table()->rowCount() ? cell(page, row, Tags) : nullptr;
    return tags ? tags->findChildren<QToolButton *>(u"tagChip"_s) : QList<QToolButton *>();
}

QCheckBox *tick(const JizhangAssetManage *page, int row) { return cell(page, row, Tick)->findChild<QCheckBox *>(); }

// Replaces a field's text as the user would: select, delete, type.
void edit(QLineEdit *edit, const QString &text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Holds the button down past the press-and-hold time; what it did may have removed it by the release.
void longPress(QWidget *widget) {
    const QPointer<QWidget> pressed(widget);
    QTest::mousePress(widget, Qt::LeftButton);
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 200);
    if (pressed)
        QTest::mouseRelease(widget, Qt::LeftButton);
}

QStringList names(const JizhangAssetManage *page) {
    QStringList shown;
    for (int r = 0; r < page->table()->rowCount(); ++r)
        shown << page->table()->text(r, Name);
    return shown;
}

QStringList buttonTexts(QWidget *row) {
    QStringList texts;
    for (const QPushButton *button : row->findChildren<QPushButton *>(u"filterTag"_s))
        texts << button->text();
    return texts;
}

QPushButton *filterButton(QWidget *row, const QString &name) {
    for (QPushButton *button : row->findChildren<QPushButton *>(u"filterTag"_s))
        if (button->text() == name)
            return button;
    return nullptr;
}

QStringList namesOf(const nlohmann::json &assets) {
    QStringList result;
    for (const nlohmann::json &record : assets)
        result << QString::fromStdString(record.at("name").get<std::string>());
    return result;
}

QList<qint64> idsOf(const nlohmann::json &ids) {
    QList<qint64> result;
    for (const nlohmann::json &id : ids)
        result << id.get<qint64>();
    return result;
}

// The path of the latest asset list asked for from request `from` on; empty for none.
QByteArray lastListPath(const TestResponder &responder, qsizetype from = 0) {
    for (qsizetype i = responder.requests.size() - 1; i >= from; --i) {
        const QByteArray path = responder.requests[i].target.split('?').first();
        if (path.startsWith("/api/jizhang/assets/bytag/") || path.startsWith("/api/jizhang/assets/notag/"))
            return path;
    }
    return {};
}

QString checkedText(QWidget *row) {
    for (const QPushButton *button : row->findChildren<QPushButton *>(u"filterTag"_s))
        if (button->isChecked())
            return button->text();
    return {};
}

QJsonObject tagRecord(qint64 id, const QString &name) { return {{u"id"_s, id}, {u"name"_s, name}}; }

}  // namespace

class TestJizhangAssetManage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        backend_ = std::make_unique<TestResponder>();
        bench_ = std::make_unique<ZhishuTestBench>(backend_->baseUrl());
        TestStores::logIn();
        Registry::find<AssetManageDrawerController>().setTagIds({});
        backend_->replyEnvelopeFor("/api/jizhang/tags/root", envelope(QJsonArray()));
    }
    void cleanup() {
        bench_.reset();
        backend_.reset();
    }

    void saveAllChecks_data() {
        QTest::addColumn<QString>("num");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("fundPrice");  // as the server sent it; the table shows it read-only
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity below 1") << u"0.5"_s << u"100"_s << u"3.5"_s << u"持仓数量必须大于0"_s;
        QTest::newRow("quantity empty") << u""_s << u"100"_s << u"3.5"_s << u"请输入持仓数量"_s;
        QTest::newRow("quantity not a number") << u"1e"_s << u"100"_s << u"3.5"_s << u"持仓数量只能是数字"_s;
        QTest::newRow("price with 4 decimals") << u"1"_s << u"1.2345"_s << u"3.5"_s << u"价格小数点不能超过3位"_s;
        QTest::newRow("price not a number") << u"1"_s << u"12.a"_s << u"3.5"_s << u"价格只能是数字"_s;
        QTest::newRow("price empty") << u"1"_s << u" "_s << u"3.5"_s << u"请输入资产价格"_s;
        QTest::newRow("fund price with 4 decimals") << u"1"_s << u"100"_s << u"3.5012"_s << u"价格小数点不能超过3位"_s;
        QTest::newRow("all accepted") << u"1"_s << u"-12.345"_s << u"3.500"_s << u"保存成功!"_s;
    }

    // Every listed row is checked before anything is sent; the first refusal is the only toast.
    // Accepted, the fields' texts go out with the fund's price as received.
    void saveAllChecks() {
        QFETCH(QString, num);
        QFETCH(QString, price);
        QFETCH(QString, fundPrice);
        QFETCH(QString, message);
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets(fundPrice)));
        auto *page = open();
        QTRY_COMPARE(page->table()->rowCount(), 2);
        QCOMPARE(field(page, 0, Num)->text(), u"1"_s);
        QCOMPARE(field(page, 0, Price)->text(), u"2500000"_s);
        edit(field(page, 0, Num), num);
        edit(field(page, 0, Price), price);
        QTest::mouseClick(button(page, "saveAll"), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{message});
        const QList<TestResponder::Request> saves = backend_->requestsTo(saveAllPath);
        if (message != u"保存成功!"_s) {
            QCOMPARE(Registry::find<Toast>().currentSeconds(), 2.0);
            QTest::qWait(100);
            QVERIFY(backend_->requestsTo(saveAllPath).isEmpty());
            QVERIFY(!page->state().changed());
            return;
        }
        QCOMPARE(saves.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(saves.first().body).array(),
                 QJsonArray({QJsonObject{{u"id"_s, 11}, {u"num"_s, num}, {u"price"_s, price}},
                             QJsonObject{{u"id"_s, 12}, {u"num"_s, u"2000"_s}, {u"price"_s, fundPrice}}}));
        QVERIFY(page->state().changed());
        QTRY_COMPARE(backend_->requestsTo(allAssetsPath).size(), 2);  // the list again
    }

    // The cells: chips widen the tag column by 100 each and the table with it; a price field only
    // for an asset priced by hand; "--" without tags; stored numbers without trailing zeros, which
    // a reload the user agreed to writes back over unsaved edits.
    void tableCells() {
        QJsonArray assets = twoAssets(u"3.140"_s);
        assets.append(asset(13, u"车位"_s, 0, u"2.500"_s, u"80000"_s,
                            {u"股票"_s, u"A股"_s, u"高"_s, u"长期"_s, u"自用"_s}));
        backend_->replyEnvelopeFor(allAssetsPath, envelope(assets));
        auto *page = open();
        QTRY_COMPARE(page->table()->rowCount(), 3);
        QCOMPARE(names(page), QStringList({u"自住房产"_s, u"沪深300ETF"_s, u"车位"_s}));
        QCOMPARE(page->state().getMaxTagsLen(), 5);
        // The view lays its cell widgets out in a posted event, later on a slow (sanitised) build.
        QTRY_COMPARE(cell(page, 2, Tags)->width(), 500);
        QCOMPARE(cell(page, 2, Tags)->findChildren<QToolButton *>(u"tagChip"_s).size(), 5);
        // The window (900) is narrower than the table: the fixed part and the scrolling columns
        // add up to the table's least width, and it scrolls.
        auto *frozen = page->table()->findChild<QTableWidget *>(u"frozenPart"_s);
        auto *scrolling = page->table()->findChild<QTableWidget *>(u"scrollingPart"_s);
        QCOMPARE(frozen->width() + scrolling->horizontalHeader()->length(), 1050);
        QVERIFY(scrolling->horizontalScrollBar()->maximum() > 0);

        QVERIFY(field(page, 0, Price));
        QVERIFY(!field(page, 1, Price));
        QCOMPARE(page->table()->text(1, Price), u"3.14"_s);
        QVERIFY(field(page, 2, Price));
        QVERIFY(cell(page, 1, Tags)->findChild<QLabel *>(u"noTags"_s));
        QCOMPARE(cell(page, 1, Tags)->findChild<QLabel *>(u"noTags"_s)->text(), u"--"_s);
        QCOMPARE(field(page, 2, Num)->text(), u"2.5"_s);

        // The clear sign empties the field and puts the cursor in it.
        field(page, 2, Num)->findChild<QAction *>(u"clearField"_s)->trigger();
        QCOMPARE(field(page, 2, Num)->text(), QString());
        QCOMPARE(page->state().entryOf(13).num, QString());
        edit(field(page, 2, Num), u"7"_s);
        QCOMPARE(page->state().entryOf(13).num, u"7"_s);
        QTest::mouseClick(button(page, "refresh"), Qt::LeftButton);
        answerConfirm(bench_->window(), true);  // the edit is given up
        QCOMPARE(bench_->toasts(), QStringList{u"刷新成功"_s});
        QTRY_COMPARE(backend_->requestsTo(allAssetsPath).size(), 2);
        QTRY_COMPARE(field(page, 2, Num)->text(), u"2.5"_s);

        backend_->replyEnvelopeFor(allAssetsPath, envelope(QJsonArray()));
        QTest::mouseClick(button(page, "refresh"), Qt::LeftButton);
        QTRY_COMPARE(page->table()->rowCount(), 0);
        QCOMPARE(page->table()->emptyText(), u"暂无资产"_s);
        QCOMPARE(page->state().getMaxTagsLen(), 1);
        scrolling = page->table()->findChild<QTableWidget *>(u"scrollingPart"_s);
        QTRY_COMPARE(scrolling->horizontalHeader()->length(), 150 + 100 + 150 + 50);
    }

    // The header box ticks and clears every row; a row's box ticks that row only.
    void tickBoxes() {
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        auto *page = open();
        QTRY_COMPARE(page->table()->rowCount(), 2);
        auto *all = page->findChild<QCheckBox *>(u"tickAll"_s);
        QTest::mouseClick(tick(page, 1), Qt::LeftButton);
        QVERIFY(tick(page, 1)->isChecked());
        QVERIFY(!all->isChecked());
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(tick(page, 0)->isChecked() && tick(page, 1)->isChecked());
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(!tick(page, 0)->isChecked() && !tick(page, 1)->isChecked());
    }

    // Nothing ticked: tagging and deleting ask for an asset and open nothing; a long press only
    // shows what a sign does. In the tag drawer "确认" asks for a tag before it asks for an asset.
    // The chooser shows chosen tags that arrive after it drew.
    void nothingTicked() {
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        backend_->replyEnvelopeFor("/api/jizhang/assets/get_tags/11", envelope(QJsonArray()));
        backend_->replyEnvelopeFor("/api/jizhang/tags/tree", envelope(oneTagRoot()));
        auto *page = open();
        QTRY_COMPARE(page->table()->rowCount(), 2);
        longPress(button(page, "batchDelete"));
        auto *tooltip = page->findChild<TapTooltip *>();
        QVERIFY(tooltip->isVisible());
        QCOMPARE(tooltip->text(), u"批量删除资产"_s);
        QCOMPARE(button(page, "batchDelete")->toolTip(), u"批量删除资产"_s);  // the same on hover
        QVERIFY(bench_->toasts().isEmpty());

        QTest::mouseClick(button(page, "batchTag"), Qt::LeftButton);
        QTest::mouseClick(button(page, "batchDelete"), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList(2, u"请至少选择一条资产"_s));
        QCOMPARE(Registry::find<Toast>().currentSeconds(), 1.0);
        QVERIFY(!page->drawer());
        QVERIFY(!bench_->window()->findChild<QWidget *>(u"confirmDialog"_s));

        QTest::mouseClick(tick(page, 0), Qt::LeftButton);
        QTest::mouseClick(button(page, "batchTag"), Qt::LeftButton);
        QVERIFY(page->drawer());
        QCOMPARE(page->state().drawerController().mode(), u"tag"_s);
        page->state().setSelected(0, false);  // under the drawer
        auto *confirm = page->drawer()->findChild<QPushButton *>(u"confirmTags"_s);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(lastToast(), u"请至少选择一个标签"_s);
        // An asset's tags that arrive after the chooser drew show as chosen.
        QTRY_VERIFY(page->chooser() && page->chooser()->findChild<QPushButton *>(u"tagChoice"_s));
        page->state().drawerController().setTagIds({4});
        QTRY_COMPARE(shownChosen(page), QList<qint64>{4});
        QCOMPARE(page->chooser()->selectedIdList(), QList<qint64>{4});
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(lastToast(), u"请至少选择一条资产"_s);
        QVERIFY(backend_->requestsTo(addTagsPath).isEmpty());
        QVERIFY(page->drawer()->isVisible());
    }

    void aDoublePressWritesOnce_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("save all") << u"saveAll"_s << saveAllPath;
        QTest::newRow("batch delete") << u"batchDelete"_s << QByteArray("/api/jizhang/assets/del/5");
        QTest::newRow("batch tags") << u"batchTag"_s << addTagsPath;
    }

    // A double press on the bar's save, the delete dialog's "确定" or the tag drawer's "确认" sends
    // one write: the button is inert while its request is out.
    void aDoublePressWritesOnce() {
        QFETCH(QString, write);
        QFETCH(QByteArray, path);
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        backend_->replyEnvelopeFor("/api/jizhang/tags/tree", envelope(oneTagRoot()));
        auto *page = open();
        QTRY_COMPARE(page->table()->rowCount(), 2);
        QTest::mouseClick(tick(page, 1), Qt::LeftButton);
        QAbstractButton *press = button(page, "saveAll");
        if (write == u"batchDelete") {
            QTest::mouseClick(button(page, "batchDelete"), Qt::LeftButton);
            press = bench_->window()->findChild<QWidget *>(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s);
        } else if (write == u"batchTag") {
            QTest::mouseClick(button(page, "batchTag"), Qt::LeftButton);
            QTRY_VERIFY(page->chooser() && page->chooser()->findChild<QPushButton *>(u"tagChoice"_s));
            page->state().drawerController().setTagIds({4});
            QTRY_COMPARE(page->chooser()->selectedIdList(), QList<qint64>{4});
            press = page->drawer()->findChild<QPushButton *>(u"confirmTags"_s);
        }
        backend_->answerAfter(200);
        QTest::mouseClick(press, Qt::LeftButton);  // twice in a row, as a double press
        QTest::mouseClick(press, Qt::LeftButton);
        QTRY_COMPARE(backend_->requestsTo(allAssetsPath).size(), 2);  // the list again, after the write
        QCOMPARE(backend_->requestsTo(path).size(), 1);
    }

    // A refused delete shows the server's message and leaves the dialog, the list and the result
    // as they were.
    void refusedDeleteChangesNothing() {
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        backend_->replyEnvelopeFor("/api/jizhang/assets/del/5", R"({"code":404,"message":"资产不存在"})");
        auto *page = open();
        QTRY_COMPARE(page->table()->rowCount(), 2);
        QTest::mouseClick(tick(page, 1), Qt::LeftButton);
        QTest::mouseClick(button(page, "batchDelete"), Qt::LeftButton);
        auto *dialog = bench_->window()->findChild<QWidget *>(u"confirmDialog"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"资产不存在"_s});
        QCOMPARE(QJsonDocument::fromJson(backend_->requestsTo("/api/jizhang/assets/del/5").first().body).array(),
                 QJsonArray{12});
        QTest::qWait(200);
        QVERIFY(bench_->window()->findChild<QWidget *>(u"confirmDialog"_s));
        QCOMPARE(backend_->requestsTo(allAssetsPath).size(), 1);
        QVERIFY(!page->state().changed());
    }

    // The answer to an asset's tags that comes after the screen closed is dropped: the chosen tags
    // the app keeps stay as they were.
    void lateReplyIsDropped() {
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        backend_->replyEnvelopeFor("/api/jizhang/assets/get_tags/11", envelope(QJsonArray{4, 9}));
        auto *controller = &Registry::find<AssetManageDrawerController>();
        QPointer<JizhangAssetManage> page = open();
        QTRY_COMPARE(page->table()->rowCount(), 2);
        controller->setTagIds({99});
        QTest::mouseClick(tick(page, 0), Qt::LeftButton);
        backend_->answerAfter(300);
        QTest::mouseClick(button(page, "batchTag"), Qt::LeftButton);
        QTRY_COMPARE(backend_->requestsTo("/api/jizhang/assets/get_tags/11").size(), 1);
        const QByteArray log = capturedStdout([&] {
            bench_->navigator().back();
            QTRY_VERIFY(page.isNull());
            QTest::qWait(600);
        });
        QVERIFY2(replyDropped(log, "JizhangAssetManageState", "/api/jizhang/assets/get_tags/11"), log.constData());
        QCOMPARE(controller->tagIds(), QList<qint64>{99});
    }

    // Tags of one ticked asset that arrive after the drawer was opened again for two are not
    // taken as chosen: "确认" would put the first asset's tags on both.
    void tagsOfAnEarlierOpeningAreDropped() {
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        backend_->replyEnvelopeFor("/api/jizhang/assets/get_tags/11", envelope(QJsonArray{4, 9}));
        auto *controller = &Registry::find<AssetManageDrawerController>();
        auto *page = open();
        QTRY_COMPARE(page->table()->rowCount(), 2);
        QTest::mouseClick(tick(page, 0), Qt::LeftButton);
        backend_->answerAfter(1000);
        QTest::mouseClick(button(page, "batchTag"), Qt::LeftButton);
        QTRY_COMPARE(backend_->requestsTo("/api/jizhang/assets/get_tags/11").size(), 1);
        backend_->answerAfter(0);
        QTest::mouseClick(page->drawer()->findChild<QPushButton *>(u"cancelTags"_s), Qt::LeftButton);
        QTRY_VERIFY(!page->drawer());
        QTest::mouseClick(tick(page, 1), Qt::LeftButton);
        QTest::mouseClick(button(page, "batchTag"), Qt::LeftButton);
        QVERIFY(controller->tagIds().isEmpty());
        QTest::qWait(1300);
        QCOMPARE(controller->tagIds(), QList<qint64>());
        QTRY_VERIFY(page->chooser());
        QVERIFY(page->chooser()->selectedIdList().isEmpty());
        QTest::mouseClick(page->drawer()->findChild<QPushButton *>(u"confirmTags"_s), Qt::LeftButton);
        QTRY_COMPARE(lastToast(), u"请至少选择一个标签"_s);
        QVERIFY(backend_->requestsTo(addTagsPath).isEmpty());
    }

    // Replies for a filter the user has left are dropped: the list of a refresh that answers after
    // 无标签资产 was tapped, and the children of a root left for 无标签资产.
    void repliesOfALeftFilterAreDropped() {
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        backend_->replyEnvelopeFor("/api/jizhang/tags/root", envelope(QJsonArray{tagRecord(1, u"资产类别"_s)}));
        backend_->replyEnvelopeFor("/api/jizhang/tags/child/1", envelope(QJsonArray{tagRecord(4, u"股票"_s)}));
        backend_->replyEnvelopeFor("/api/jizhang/assets/notag/5", envelope(QJsonArray{twoAssets()[1]}));
        auto *page = open();
        auto *roots = page->findChild<QScrollArea *>(u"rootRow"_s);
        auto *children = page->findChild<QScrollArea *>(u"childRow"_s);
        QTRY_COMPARE(page->table()->rowCount(), 2);
        QTRY_COMPARE(buttonTexts(roots), QStringList({u"资产类别"_s, u"无标签资产"_s}));

        backend_->answerAfter(1000);
        QTest::mouseClick(button(page, "refresh"), Qt::LeftButton);
        QTRY_COMPARE(backend_->requestsTo(allAssetsPath).size(), 2);
        backend_->answerAfter(0);
        QTest::mouseClick(filterButton(roots, u"无标签资产"_s), Qt::LeftButton);
        QTRY_COMPARE(names(page), QStringList{u"沪深300ETF"_s});
        QTest::qWait(1300);
        QCOMPARE(names(page), QStringList{u"沪深300ETF"_s});

        backend_->answerAfter(1000);
        QTest::mouseClick(filterButton(roots, u"资产类别"_s), Qt::LeftButton);
        QTRY_COMPARE(backend_->requestsTo("/api/jizhang/tags/child/1").size(), 1);
        backend_->answerAfter(0);
        QTest::mouseClick(filterButton(roots, u"无标签资产"_s), Qt::LeftButton);
        QTest::qWait(1300);
        QVERIFY(buttonTexts(children).isEmpty());
        QCOMPARE(children->height(), 1);
    }

    void tagManagerClosing_data() {
        QTest::addColumn<bool>("leaveRoot");  // 无标签资产 tapped after the child was chosen
        QTest::addColumn<QJsonArray>("rootsAfter");
        QTest::addColumn<QJsonArray>("childrenAfter");
        QTest::addColumn<QStringList>("childRow");
        QTest::addColumn<QString>("checkedChild");
        QTest::addColumn<QByteArray>("listPath");   // asked for as the drawer closes
        QTest::addColumn<QByteArray>("savedPath");  // after 资产类别 (when there) and a save
        const QJsonArray kinds{tagRecord(1, u"资产类别"_s)};
        const QJsonArray both{tagRecord(4, u"股票"_s), tagRecord(5, u"债券"_s)};
        const QJsonArray bonds{tagRecord(5, u"债券"_s)};
        const QByteArray stocks = "/api/jizhang/assets/bytag/5/4";
        const QByteArray untagged = "/api/jizhang/assets/notag/5";
        QTest::newRow("selected child deleted") << false << kinds << bonds << QStringList{u"债券"_s} << QString()
                                                << allAssetsPath << allAssetsPath;
        QTest::newRow("selected child kept") << false << kinds << both << QStringList({u"股票"_s, u"债券"_s})
                                             << u"股票"_s << stocks << stocks;
        QTest::newRow("selected root deleted") << false << QJsonArray() << QJsonArray() << QStringList() << QString()
                                               << allAssetsPath << allAssetsPath;
        QTest::newRow("child of a root left deleted") << true << kinds << bonds << QStringList() << QString()
                                                      << untagged << allAssetsPath;
    }

    // Closing the tag manager loads both filter rows again: a selected child (or root) deleted in
    // it is let go, so the list, and every list after a change, asks for a tag that exists.
    void tagManagerClosing() {
        QFETCH(bool, leaveRoot);
        QFETCH(QJsonArray, rootsAfter);
        QFETCH(QJsonArray, childrenAfter);
        QFETCH(QStringList, childRow);
        QFETCH(QString, checkedChild);
        QFETCH(QByteArray, listPath);
        QFETCH(QByteArray, savedPath);
        const QByteArray stocksPath = "/api/jizhang/assets/bytag/5/4";
        const QByteArray gone = R"({"code":404,"message":"标签不存在"})";
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        backend_->replyEnvelopeFor("/api/jizhang/tags/root", envelope(QJsonArray{tagRecord(1, u"资产类别"_s)}));
        backend_->replyEnvelopeFor("/api/jizhang/tags/child/1",
                                   envelope(QJsonArray{tagRecord(4, u"股票"_s), tagRecord(5, u"债券"_s)}));
        backend_->replyEnvelopeFor(stocksPath, envelope(QJsonArray{twoAssets()[0]}));
        backend_->replyEnvelopeFor("/api/jizhang/assets/notag/5", envelope(QJsonArray{twoAssets()[1]}));
        auto *page = open();
        auto *roots = page->findChild<QScrollArea *>(u"rootRow"_s);
        auto *children = page->findChild<QScrollArea *>(u"childRow"_s);
        QTRY_VERIFY(filterButton(roots, u"资产类别"_s));
        QTest::mouseClick(filterButton(roots, u"资产类别"_s), Qt::LeftButton);
        QTRY_VERIFY(filterButton(children, u"股票"_s));
        QTest::mouseClick(filterButton(children, u"股票"_s), Qt::LeftButton);
        QTRY_COMPARE(names(page), QStringList{u"自住房产"_s});
        if (leaveRoot) {
            QTest::mouseClick(filterButton(roots, u"无标签资产"_s), Qt::LeftButton);
            QTRY_COMPARE(names(page), QStringList{u"沪深300ETF"_s});
        }

        // What the tag manager did, as the server now answers.
        backend_->replyEnvelopeFor("/api/jizhang/tags/root", envelope(rootsAfter));
        backend_->replyEnvelopeFor("/api/jizhang/tags/child/1", rootsAfter.isEmpty() ? gone : envelope(childrenAfter));
        if (!childrenAfter.contains(tagRecord(4, u"股票"_s)))
            backend_->replyEnvelopeFor(stocksPath, gone);
        QTest::mouseClick(button(page, "tagManage"), Qt::LeftButton);
        QVERIFY(page->drawer()->findChild<TagManage *>());
        const qsizetype before = backend_->requests.size();
        page->drawer()->close();
        QTRY_VERIFY(!page->drawer());
        QTRY_COMPARE(lastListPath(*backend_, before), listPath);
        QTRY_COMPARE(buttonTexts(children), childRow);
        QCOMPARE(checkedText(children), checkedChild);
        QTest::qWait(200);
        QVERIFY(!bench_->toasts().contains(u"标签不存在"_s));

        if (QPushButton *kindsRoot = filterButton(roots, u"资产类别"_s)) {
            QTest::mouseClick(kindsRoot, Qt::LeftButton);
            QTRY_VERIFY(filterButton(roots, u"资产类别"_s)->isChecked());
        }
        const qsizetype saved = backend_->requests.size();
        QTest::mouseClick(button(page, "saveAll"), Qt::LeftButton);
        QTRY_COMPARE(lastToast(), u"保存成功!"_s);
        QTRY_COMPARE(lastListPath(*backend_, saved), savedPath);
        QTest::qWait(200);
        QVERIFY(!bench_->toasts().contains(u"标签不存在"_s));
    }

    // The demo user's account on the real server: the filter rows, tagging through the chooser,
    // removing a tag by its chip, and the pictures.
    void filtersAndTagsOnTheServer() {
        TestServices services;
        ApiClient api(services.server().port());
        logInToServer(services, api);
        const std::string acc = std::to_string(api.get("/jizhang/accounts").at("data").at(0).at("id").get<qint64>());
        const auto listed = [&](const std::string &path) { return namesOf(api.get(path).at("data")); };
        JizhangAssetManage *page = open(QString::fromStdString(acc));
        const QStringList all = listed("/jizhang/assets/bytag/" + acc + "/0");
        QVERIFY(all.size() >= 2);
        QTRY_COMPARE(names(page), all);

        auto *roots = page->findChild<QScrollArea *>(u"rootRow"_s);
        auto *children = page->findChild<QScrollArea *>(u"childRow"_s);
        const QStringList rootNames = listed("/jizhang/tags/root");
        QVERIFY(!rootNames.isEmpty());
        QTRY_COMPARE(buttonTexts(roots), QStringList(rootNames) << u"无标签资产"_s);
        QCOMPARE(children->height(), 1);

        QTest::qWait(300);
        saveScreenshot(bench_->window(), u"jizhang_asset_manage"_s);

        // One ticked asset with two tags: the chooser opens with them.
        const nlohmann::json assets = api.get("/jizhang/assets/bytag/" + acc + "/0").at("data");
        int tagged = -1;
        for (int r = 0; r < int(assets.size()) && tagged < 0; ++r)
            if (assets.at(r).at("tags").size() >= 2)
                tagged = r;
        QVERIFY2(tagged >= 0, "the demo account has an asset with two tags");
        const std::string taggedId = std::to_string(assets.at(tagged).at("id").get<qint64>());
        const QList<qint64> taggedTags = idsOf(api.get("/jizhang/assets/get_tags/" + taggedId).at("data"));
        QCOMPARE(taggedTags.size(), qsizetype(assets.at(tagged).at("tags").size()));
        QTest::mouseClick(tick(page, tagged), Qt::LeftButton);
        QTest::mouseClick(button(page, "batchTag"), Qt::LeftButton);
        QTRY_VERIFY(page->chooser() && page->chooser()->findChild<QPushButton *>(u"tagChoice"_s));
        QTRY_COMPARE(page->chooser()->selectedIdList(), taggedTags);
        QList<qint64> sortedTags = taggedTags;
        std::ranges::sort(sortedTags);
        QTRY_COMPARE(shownChosen(page), sortedTags);
        QTest::qWait(300);
        saveScreenshot(bench_->window(), u"jizhang_asset_manage_tags"_s);
        QTest::mouseClick(page->drawer()->findChild<QPushButton *>(u"cancelTags"_s), Qt::LeftButton);
        QTRY_VERIFY(!page->drawer());

        // Two ticked: nothing chosen; a tag chosen goes to both.
        const int other = tagged == 0 ? 1 : 0;
        QTest::mouseClick(tick(page, other), Qt::LeftButton);
        QTest::mouseClick(button(page, "batchTag"), Qt::LeftButton);
        QTRY_VERIFY(page->chooser() && page->chooser()->findChild<QPushButton *>(u"tagChoice"_s));
        QVERIFY(page->chooser()->selectedIdList().isEmpty());
        QVERIFY(shownChosen(page).isEmpty());
        QPushButton *choice = page->chooser()->findChildren<QPushButton *>(u"tagChoice"_s).last();
        QTest::mouseClick(choice, Qt::LeftButton);
        const QList<qint64> chosen = page->chooser()->selectedIdList();
        QCOMPARE(chosen.size(), 1);
        QTest::mouseClick(page->drawer()->findChild<QPushButton *>(u"confirmTags"_s), Qt::LeftButton);
        QTRY_COMPARE(lastToast(), u"添加成功"_s);
        QTRY_VERIFY(!page->drawer());
        QVERIFY(page->state().changed());
        const std::string otherId = std::to_string(assets.at(other).at("id").get<qint64>());
        for (const std::string &id : {taggedId, otherId})
            QVERIFY(idsOf(api.get("/jizhang/assets/get_tags/" + id).at("data")).contains(chosen.first()));

        // A long press on a chip takes that tag off the asset.
        const auto tagCount = [&] { return qsizetype(api.get("/jizhang/assets/get_tags/" + otherId).at("data").size()); };
        const qsizetype before = tagCount();
        QTRY_COMPARE(chips(page, other).size(), before);
        QToolButton *chip = chips(page, other).first();
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(page->findChild<TapTooltip *>()->text(), u"长按移除"_s);
        QCOMPARE(tagCount(), before);
        longPress(chip);
        QTRY_COMPARE(tagCount(), before - 1);
        QTRY_COMPARE(chips(page, other).size(), before - 1);

        // A real root lists its children and leaves the table as it is.
        const nlohmann::json firstRoot = api.get("/jizhang/tags/root").at("data").at(0);
        const std::string rootId = std::to_string(firstRoot.at("id").get<qint64>());
        const nlohmann::json childTags = api.get("/jizhang/tags/child/" + rootId).at("data");
        FrozenColumnTable *table = page->table();
        QTest::mouseClick(filterButton(roots, rootNames.first()), Qt::LeftButton);
        QVERIFY(filterButton(roots, rootNames.first())->isChecked());
        QTRY_COMPARE(buttonTexts(children), namesOf(childTags));
        QCOMPARE(children->height(), 35);
        QTest::qWait(200);
        QVERIFY(page->table() == table);  // not redrawn (the old one may be freed: not printed)

        // A child lists its assets; tapped again, it is let go and all are listed.
        const QString child = QString::fromStdString(childTags.at(0).at("name").get<std::string>());
        const std::string childId = std::to_string(childTags.at(0).at("id").get<qint64>());
        QTest::mouseClick(filterButton(children, child), Qt::LeftButton);
        QTRY_COMPARE(names(page), listed("/jizhang/assets/bytag/" + acc + "/" + childId));
        QVERIFY(names(page) != all);
        QTest::mouseClick(filterButton(children, child), Qt::LeftButton);
        QVERIFY(!filterButton(children, child)->isChecked());
        QTRY_COMPARE(names(page), all);

        // 无标签资产 empties the child row and lists the untagged assets.
        QTest::mouseClick(filterButton(roots, u"无标签资产"_s), Qt::LeftButton);
        QCOMPARE(children->height(), 1);
        QVERIFY(buttonTexts(children).isEmpty());
        QTRY_COMPARE(names(page), listed("/jizhang/assets/notag/" + acc));
        // A refresh keeps the filter but highlights none of the new root buttons.
        QTest::mouseClick(button(page, "refresh"), Qt::LeftButton);
        QTRY_COMPARE(names(page), all);
        QTRY_VERIFY(!filterButton(roots, u"无标签资产"_s)->isChecked());
        QTRY_VERIFY(!filterButton(roots, rootNames.first())->isChecked());
    }

    // Saved quantities reach the server; deleting one asset at once, or the ticked ones once
    // confirmed; the back arrow hands back whether anything changed, leaving otherwise nothing.
    void savingDeletingAndTheResult() {
        TestServices services;
        ApiClient api(services.server().port());
        logInToServer(services, api);
        const std::string acc = std::to_string(api.get("/jizhang/accounts").at("data").at(0).at("id").get<qint64>());
        const QString id = QString::fromStdString(acc);
        const auto assets = [&] { return api.get("/jizhang/assets/bytag/" + acc + "/0").at("data"); };
        QList<QVariant> results;
        const auto opened = [&] {
            bench_->navigator().toNamed(route, {{u"account_id"_s, id}}, [&](const QVariant &result) { results << result; });
            return qobject_cast<JizhangAssetManage *>(bench_->navigator().topPage());
        };
        const int count = int(assets().size());

        JizhangAssetManage *page = opened();
        QTRY_COMPARE(page->table()->rowCount(), count);
        bench_->navigator().back();
        QTRY_COMPARE(results.size(), 1);
        QVERIFY(!results.last().isValid());
        page = opened();
        QTRY_COMPARE(page->table()->rowCount(), count);
        QTest::mouseClick(button(page, "appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(results.size(), 2);
        QCOMPARE(results.last(), QVariant(false));

        page = opened();
        QTRY_COMPARE(page->table()->rowCount(), count);
        const qint64 firstId = assets().at(0).at("id").get<qint64>();
        edit(field(page, 0, Num), u"321"_s);
        const QPointer<QWidget> edited = page->table();
        QTest::mouseClick(button(page, "saveAll"), Qt::LeftButton);
        // A changed quantity asks how its money is balanced; 不计入 writes the quantity alone.
        const bool raised = QString::fromStdString(assets().at(0).at("num").get<std::string>()).toDouble() < 321;
        answerFunding(raised ? "raisedFunding" : "loweredFunding", u"不计入"_s);
        QTRY_COMPARE(lastToast(), u"保存成功!"_s);
        // The list read back after the save replaces the edited table: a button taken from the
        // edited one would go with it, mid-press on a slow (sanitised) build.
        QTRY_VERIFY(edited.isNull());
        QTRY_COMPARE(QString::fromStdString(assets().at(0).at("num").get<std::string>()).toDouble(), 321.0);
        QCOMPARE(assets().at(0).at("id").get<qint64>(), firstId);
        QTRY_COMPARE(field(page, 0, Num)->text(), u"321"_s);

        QToolButton *remove = cell(page, 0, Action)->findChild<QToolButton *>(u"removeAsset"_s);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(page->findChild<TapTooltip *>()->text(), u"长按删除资产"_s);
        QCOMPARE(int(assets().size()), count);
        const std::string firstName = assets().at(0).at("name").get<std::string>();
        longPress(remove);
        QTRY_VERIFY(bench_->window()->findChild<QWidget *>(u"confirmDialog"_s));
        QVERIFY(confirmTexts(bench_->window()).contains(u"删除资产「%1」?"_s.arg(QString::fromStdString(firstName))));
        answerFunding("deleteFunding", u"不计入"_s);
        QTRY_COMPARE(int(assets().size()), count - 1);
        QTRY_COMPARE(page->table()->rowCount(), count - 1);
        QTRY_VERIFY(!bench_->window()->findChild<QWidget *>(u"confirmDialog"_s));

        QTest::mouseClick(tick(page, 0), Qt::LeftButton);
        QTest::mouseClick(tick(page, 1), Qt::LeftButton);
        QTest::mouseClick(button(page, "batchDelete"), Qt::LeftButton);
        QTRY_VERIFY(bench_->window()->findChild<QWidget *>(u"confirmDialog"_s));
        QCOMPARE(confirmTexts(bench_->window()), QStringList({u"删除确认"_s, u"删除资产「%1」「%2」?"_s.arg(names(page)[0], names(page)[1]),
                                             u"资金去向"_s}));
        // 转出: the deleted assets' worth leaves the account as one transfer out each.
        const auto transfersOut = [&] {
            const nlohmann::json rows = api.post("/jizhang/transfer/query", {{"account_id", acc}}).at("data");
            return std::count_if(rows.begin(), rows.end(), [](const nlohmann::json &row) {
                return row.at("change_type") == 2 && row.at("mark").get<std::string>().starts_with("删除资产：");
            });
        };
        const auto outBefore = transfersOut();
        answerFunding("deleteFunding", u"转出"_s);
        QTRY_COMPARE(lastToast(), u"删除成功"_s);
        QTRY_VERIFY(!bench_->window()->findChild<QWidget *>(u"confirmDialog"_s));
        QCOMPARE(int(assets().size()), count - 3);
        QCOMPARE(transfersOut(), outBefore + 2);
        QTRY_COMPARE(page->table()->rowCount(), count - 3);

        QTest::mouseClick(button(page, "appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(results.size(), 3);
        QCOMPARE(results.last(), QVariant(true));
    }

    // The floating "+" opens the entry form for the account, the label sign the tag manager;
    // each opening sets the drawer's mode first.
    void drawers() {
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        auto *page = open();
        Registry::find<AssetManageDrawerController>().setMode(u"tag"_s);
        QTest::mouseClick(button(page, "newAsset"), Qt::LeftButton);
        QCOMPARE(page->state().drawerController().mode(), u"add"_s);
        QVERIFY(page->drawer()->findChild<AssetAddForm *>());
        page->drawer()->close();
        QTRY_VERIFY(!page->drawer());
        QTest::mouseClick(button(page, "tagManage"), Qt::LeftButton);
        QCOMPARE(page->state().drawerController().mode(), u"tag_manage"_s);
        QVERIFY(page->drawer()->findChild<TagManage *>());
        QVERIFY(!page->drawer()->findChild<AssetAddForm *>());
    }

    // An asset added in the entry form is listed at once, the form stays open for the next one,
    // and the back arrow reports the change.
    void entryFormAddsToTheList() {
        TestServices services;
        ApiClient api(services.server().port());
        logInToServer(services, api);
        const std::string acc = std::to_string(api.get("/jizhang/accounts").at("data").at(0).at("id").get<qint64>());
        QList<QVariant> results;
        bench_->navigator().toNamed(route, {{u"account_id"_s, QString::fromStdString(acc)}},
                                    [&](const QVariant &result) { results << result; });
        auto *page = qobject_cast<JizhangAssetManage *>(bench_->navigator().topPage());
        const int count = int(api.get("/jizhang/assets/bytag/" + acc + "/0").at("data").size());
        QTRY_COMPARE(page->table()->rowCount(), count);

        QTest::mouseClick(button(page, "newAsset"), Qt::LeftButton);
        auto *form = page->drawer()->findChild<AssetAddForm *>();
        for (QAbstractButton *kind : form->findChild<JoinedToggleButtons *>(u"assetKind"_s)->findChildren<QAbstractButton *>())
            if (kind->text() == u"其他资产"_s)
                QTest::mouseClick(kind, Qt::LeftButton);
        for (const auto &[name, value] : {std::pair{"otherName", u"字画"_s}, std::pair{"otherPrice", u"8000"_s},
                                          std::pair{"assetNum", u"2"_s}}) {
            auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(name));
            edit->clear();
            QInputMethodEvent typed;
            typed.setCommitString(value);
            QCoreApplication::sendEvent(edit, &typed);
        }
        QTest::mouseClick(form->findChild<QAbstractButton *>(u"addAsset"_s), Qt::LeftButton);
        QTRY_COMPARE(page->table()->rowCount(), count + 1);
        QVERIFY(names(page).contains(u"字画"_s));
        QVERIFY(page->drawer() && page->drawer()->isVisible());
        QVERIFY(page->state().changed());
        QTest::mouseClick(button(page, "appBarBack"), Qt::LeftButton);
        QTRY_COMPARE(results, QList<QVariant>{true});
    }

    // Each way to delete asks first and names what goes: the row's right-click menu, and Delete
    // with rows ticked. Cancelled, nothing is sent.
    void deletingAsksAndNamesWhatGoes() {
        const QByteArray deletePath = "/api/jizhang/assets/del/5";
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        backend_->replyEnvelopeFor(deletePath, envelope(QJsonValue()));
        auto *page = open();
        QTRY_COMPARE(page->table()->rowCount(), 2);
        QToolButton *remove = cell(page, 1, Action)->findChild<QToolButton *>(u"removeAsset"_s);
        QCOMPARE(rightClickMenu(remove, u"删除"_s), QStringList{u"删除"_s});
        QTRY_COMPARE(confirmTexts(bench_->window()), QStringList({u"删除确认"_s, u"删除资产「沪深300ETF」?"_s, u"资金去向"_s}));
        answerConfirm(bench_->window(), false);
        QTRY_VERIFY(confirmTexts(bench_->window()).isEmpty());

        QTest::mouseClick(tick(page, 0), Qt::LeftButton);
        QTest::mouseClick(tick(page, 1), Qt::LeftButton);
        QTest::keyClick(tick(page, 1), Qt::Key_Delete);
        QCOMPARE(confirmTexts(bench_->window()),
                 QStringList({u"删除确认"_s, u"删除资产「自住房产」「沪深300ETF」?"_s, u"资金去向"_s}));
        QVERIFY(backend_->requestsTo(deletePath).isEmpty());
        answerConfirm(bench_->window(), true);
        QTRY_COMPARE(backend_->requestsTo(deletePath).size(), 1);
        QCOMPARE(QJsonDocument::fromJson(backend_->requestsTo(deletePath).first().body).array(), QJsonArray({11, 12}));
        // Delete in a quantity field deletes a character, no more.
        QTRY_VERIFY(confirmTexts(bench_->window()).isEmpty());
        QTest::keyClick(field(page, 0, Num), Qt::Key_Delete);
        QVERIFY(confirmTexts(bench_->window()).isEmpty());
    }

    void unsavedEditsAskBeforeGoing_data() {
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<QString>("edited");
        QTest::newRow("back, quantity edited") << u"appBarBack"_s << u"num"_s;
        QTest::newRow("back, price edited") << u"appBarBack"_s << u"price"_s;
        QTest::newRow("refresh, quantity edited") << u"refresh"_s << u"num"_s;
    }

    // Leaving or refreshing with an edited quantity or price asks first: "取消" keeps the edit,
    // "确定" drops it and goes on. An edit typed back to the stored value asks nothing.
    void unsavedEditsAskBeforeGoing() {
        QFETCH(QString, leaving);
        QFETCH(QString, edited);
        backend_->replyEnvelopeFor(allAssetsPath, envelope(twoAssets()));
        QList<QVariant> results;
        bench_->navigator().toNamed(route, {{u"account_id"_s, u"5"_s}}, [&](const QVariant &r) { results << r; });
        auto *page = qobject_cast<JizhangAssetManage *>(bench_->navigator().topPage());
        QTRY_COMPARE(page->table()->rowCount(), 2);
        const auto leave = [&] { QTest::mouseClick(button(page, leaving.toLatin1().constData()), Qt::LeftButton); };
        QLineEdit *changed = field(page, 0, edited == u"num"_s ? Num : Price);
        const QString stored = changed->text();
        edit(changed, u"3"_s);
        leave();
        QCOMPARE(confirmTexts(bench_->window()), QStringList({u"提示"_s, u"有未保存的修改，是否放弃?"_s}));
        answerConfirm(bench_->window(), false);
        QTRY_VERIFY(confirmTexts(bench_->window()).isEmpty());
        QCOMPARE(changed->text(), u"3"_s);
        QCOMPARE(backend_->requestsTo(allAssetsPath).size(), 1);
        QCOMPARE(bench_->navigator().topPage(), page);

        edit(changed, stored);
        leave();
        QVERIFY(confirmTexts(bench_->window()).isEmpty());
        if (leaving == u"refresh"_s) {
            QTRY_COMPARE(backend_->requestsTo(allAssetsPath).size(), 2);
            QTRY_VERIFY(field(page, 0, Num) != changed);
            changed = field(page, 0, Num);
        } else {
            QTRY_COMPARE(results.size(), 1);
            page = open();
            QTRY_COMPARE(page->table()->rowCount(), 2);
            changed = field(page, 0, edited == u"num"_s ? Num : Price);
        }
        edit(changed, u"7"_s);
        leave();
        answerConfirm(bench_->window(), true);
        if (leaving == u"refresh"_s)
            QTRY_COMPARE(field(page, 0, Num)->text(), u"1"_s);
        else
            QTRY_COMPARE(bench_->navigator().depth(), 1);
    }

private:
    JizhangAssetManage *open(const QString &accountId = u"5"_s) {
        bench_->navigator().toNamed(route, {{u"account_id"_s, accountId}});
        auto *page = qobject_cast<JizhangAssetManage *>(bench_->navigator().topPage());
        Q_ASSERT(page);
        return page;
    }

    void logInToServer(TestServices &services, ApiClient &api) {
        const nlohmann::json tokens = api.loginBySms(services.dataDir(), "13800000001");
        token_storage::setTokenInfo(QJsonDocument::fromJson(QByteArray::fromStdString(tokens.dump())).object());
        Registry::find<HttpService>().init(QString::fromStdString(services.server().baseUrl()) + u"/api"_s);
    }

    // The open dialog's texts, in order.
    // Picks `choice` in the open dialog's funding row `row`, then "确定".
    void answerFunding(const char *row, const QString &choice) {
        auto *dialog = bench_->window()->findChild<QWidget *>(u"confirmDialog"_s);
        QVERIFY(dialog);
        auto *toggle = dialog->findChild<JoinedToggleButtons *>(QString::fromLatin1(row));
        QVERIFY2(toggle, row);
        for (QAbstractButton *button : toggle->findChildren<QAbstractButton *>())
            if (button->text() == choice)
                QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
    }

    QString lastToast() const {
        const QStringList shown = bench_->toasts();
        return shown.isEmpty() ? QString() : shown.last();
    }

    // The tag ids the chooser shows as chosen, in its order.
    static QList<qint64> shownChosen(JizhangAssetManage *page) {
        QList<qint64> ids;
        for (const QPushButton *choice : page->chooser()->findChildren<QPushButton *>(u"tagChoice"_s))
            if (choice->property("selected").toBool())
                ids << choice->property("tagId").toLongLong();
        std::ranges::sort(ids);
        return ids;
    }

    std::unique_ptr<TestResponder> backend_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

QTEST_MAIN(TestJizhangAssetManage)
#include "test_jizhang_asset_manage.moc"
