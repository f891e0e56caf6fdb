#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "api_client.h"
#include "pages/jizhang/tag_choose.h"
#include "pages/jizhang/tag_manage.h"
#include "pages/jizhang/tag_manage_state.h"
#include "repository/token_storage.h"
#include "test_services.h"
#include "test_zhishu_support.h"
#include "widgets/side_drawer.h"
#include "widgets/confirm_dialog.h"
#include "widgets/swipe_row.h"

using namespace Qt::StringLiterals;
using nlohmann::json;

namespace {

QString nameOf(const json &tag) { return QString::fromStdString(tag.at("name").get<std::string>()); }

// The tag rows of a panel or chooser that show `name`.
template <typename Row>
QList<Row *> rowsNamed(QWidget *view, const char *objectName, const QString &name) {
    QList<Row *> found;
    for (Row *row : view->findChildren<Row *>(QString::fromLatin1(objectName))) {
        const auto *label = row->template findChild<QLabel *>(u"tagName"_s);
        const auto *button = qobject_cast<QAbstractButton *>(row);
        if ((label && label->text() == name) || (button && button->text() == name))
            found << row;
    }
    return found;
}

// Types `text` as an input method commits it, so any character goes, as from a keyboard.
void type(QWidget *edit, const QString &text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

// The dialog on screen (a closed one may wait to be deleted).
ConfirmDialog *openDialog(QWidget *window) {
    for (ConfirmDialog *dialog : window->findChildren<ConfirmDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

}  // namespace

// The tag views against the real server, as the demo user, whose own tags each test starts without.
class TestJizhangTags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        services_ = std::make_unique<TestServices>();
        api_ = std::make_unique<ApiClient>(services_->server().port());
        const json tokens = api_->loginBySms(services_->dataDir(), "13800000001");
        tokens_ = QJsonDocument::fromJson(QByteArray::fromStdString(tokens.dump())).object();
    }
    void init() {
        bench_ = std::make_unique<ZhishuTestBench>(QString::fromStdString(services_->server().baseUrl()) + u"/api"_s);
        token_storage::setTokenInfo(tokens_);
        for (const json &root : tree()) {
            if (root.at("user_id").get<qint64>() != 0) {
                api_->post("/jizhang/tags/del/" + std::to_string(root.at("id").get<qint64>()));
                continue;
            }
            for (const json &child : root.at("children"))
                if (child.at("user_id").get<qint64>() != 0)
                    api_->post("/jizhang/tags/del/" + std::to_string(child.at("id").get<qint64>()));
        }
    }
    void cleanup() { bench_.reset(); }
    void cleanupTestCase() {
        api_.reset();
        services_.reset();
    }

    // A, B under one root and C under another: A, B, C leave B and C; C again leaves B.
    void chooserKeepsOneChildPerRoot() {
        const qint64 first = addTag("甲组", 0);
        addTag("A", first);
        const qint64 b = addTag("B", first);
        const qint64 c = addTag("C", addTag("乙组", 0));
        addTag("空组", 0);

        QList<qint64> selection;
        auto *chooser = new TagChoose(&selection);
        bench_->navigator().push(chooser);
        QSignalSpy changed(chooser, &TagChoose::selectionChanged);
        QTRY_VERIFY(!rowsNamed<QPushButton>(chooser, "tagChoice", u"C"_s).isEmpty());
        const auto click = [chooser](const QString &name) {
            QTest::mouseClick(rowsNamed<QPushButton>(chooser, "tagChoice", name).first(), Qt::LeftButton);
        };
        for (const QString &name : {u"A"_s, u"B"_s, u"C"_s})
            click(name);
        QCOMPARE(selection, (QList<qint64>{b, c}));
        QCOMPARE(chooser->selectedIdList(), selection);
        QVERIFY(rowsNamed<QPushButton>(chooser, "tagChoice", u"B"_s).first()->property("selected").toBool());
        QVERIFY(!rowsNamed<QPushButton>(chooser, "tagChoice", u"A"_s).first()->property("selected").toBool());
        click(u"C"_s);
        QCOMPARE(selection, QList<qint64>{b});
        QCOMPARE(changed.size(), 4);

        // A root without children is its heading over an empty row.
        bool emptyGroup = false;
        for (QWidget *group : chooser->findChildren<QWidget *>(u"tagGroup"_s))
            if (group->findChild<QLabel *>()->text() == u"空组"_s)
                emptyGroup = group->findChildren<QPushButton *>().isEmpty();
        QVERIFY(emptyGroup);

        chooser->resetAll();
        QVERIFY(selection.isEmpty());
        QVERIFY(!rowsNamed<QPushButton>(chooser, "tagChoice", u"B"_s).first()->property("selected").toBool());
    }

    // The first of three user roots dragged to the end: order_no 1, 2, 3 go to the former second,
    // the former third and the moved root, as the server's tree then lists them.
    void reorderingUserRoots() {
        const qint64 one = addTag("一", 0);
        const qint64 two = addTag("二", 0);
        const qint64 three = addTag("三", 0);
        auto *panel = new TagManage;
        bench_->navigator().push(panel);
        QListWidget *list = nullptr;
        QTRY_VERIFY((list = panel->findChild<QListWidget *>(u"userRoots"_s)) && list->count() == 3);

        QVERIFY(list->model()->moveRows({}, 0, 1, {}, 3));
        QTRY_COMPARE(userRootIds(), (QList<qint64>{two, three, one}));
        QTRY_COMPARE(shownUserRoots(panel), (QStringList{u"二"_s, u"三"_s, u"一"_s}));

        // Dropped back before the first: the rule leaves positions before the dragged root as they are.
        QCOMPARE(TagManageState::movedOrder(panel->state().userRoots(), 2, 0), (QList<qint64>{one, two, three}));
    }

    // A child the user added under a built-in root is renamed and deleted from the panel; its
    // built-in siblings have no actions. The name field stops at six characters, an empty name is
    // refused, and a refused request leaves its dialog open.
    void editingUnderABuiltInRoot() {
        const json builtIn = tree().at(0);
        const qint64 rootId = builtIn.at("id").get<qint64>();
        const QString sibling = nameOf(builtIn.at("children").at(0));
        addTag("我的", rootId);

        auto *panel = new TagManage;
        bench_->navigator().push(panel);
        QTRY_VERIFY(!rowsNamed<SwipeRow>(panel, "editableTag", u"我的"_s).isEmpty());
        // Only built-in roots: no notice about the user's roots and no list to drag.
        QVERIFY(!panel->findChild<QWidget *>(u"userTagsNotice"_s));
        QVERIFY(!panel->findChild<QListWidget *>());
        QVERIFY(rowsNamed<SwipeRow>(panel, "editableTag", sibling).isEmpty());
        QWidget *root = rootRow(panel, rootId);
        QVERIFY(root);
        QVERIFY(!root->findChild<QWidget *>(u"childTags"_s)->isVisibleTo(root));  // collapsed at first
        QTest::mouseClick(root->findChild<QToolButton *>(u"expandTag"_s), Qt::LeftButton);
        QVERIFY(root->findChild<QWidget *>(u"childTags"_s)->isVisibleTo(root));

        SwipeRow *mine = rowsNamed<SwipeRow>(panel, "editableTag", u"我的"_s).first();
        mine->open();
        QTest::mouseClick(mine->findChild<QToolButton *>(u"editTag"_s), Qt::LeftButton);
        ConfirmDialog *dialog = openDialog(bench_->window());
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>(u"tagNameField"_s);
        QCOMPARE(field->text(), u"我的"_s);
        field->clear();
        QTest::keyClicks(field, u"abcdefg"_s);
        QCOMPARE(field->text(), u"abcdef"_s);
        QCOMPARE(dialog->findChild<QLabel *>(u"tagNameCounter"_s)->text(), u"6/6"_s);
        field->clear();
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts(), QStringList{u"标签名不能为空"_s});
        QVERIFY(openDialog(bench_->window()));
        type(field, u"新名"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(bench_->window()));
        QCOMPARE(nameOf(tree().at(0).at("children").back()), u"新名"_s);
        QTRY_VERIFY(!rowsNamed<SwipeRow>(panel, "editableTag", u"新名"_s).isEmpty());
        QVERIFY(root = rootRow(panel, rootId));
        QVERIFY(root->findChild<QWidget *>(u"childTags"_s)->isVisibleTo(root));  // stays open across the reload

        // A child added under a root that has gone meanwhile is refused: the dialog stays.
        const qint64 doomed = addTag("将删", 0);
        panel->state()._loadTags();  // added behind the panel's back
        QWidget *doomedRow = nullptr;
        QTRY_VERIFY(doomedRow = rootRow(panel, doomed));
        QTest::mouseClick(doomedRow->findChild<QToolButton *>(u"addChildTag"_s), Qt::LeftButton);
        dialog = openDialog(bench_->window());
        QVERIFY(dialog);
        api_->post("/jizhang/tags/del/" + std::to_string(doomed));
        type(dialog->findChild<QLineEdit *>(u"tagNameField"_s), u"子"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
        QTRY_COMPARE(bench_->toasts().size(), 2);  // the client's message of the refusal
        QTest::qWait(200);
        QCOMPARE(openDialog(bench_->window()), dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(bench_->window()));

        // Deleting asks first, naming the tag, whether from the right-click menu or the swiped row.
        SwipeRow *renamed = rowsNamed<SwipeRow>(panel, "editableTag", u"新名"_s).first();
        QCOMPARE(rightClickMenu(renamed, u"删除"_s), QStringList({u"修改"_s, u"删除"_s}));
        QTRY_COMPARE(confirmTexts(bench_->window()), QStringList({u"删除确认"_s, u"删除标签「新名」?"_s}));
        QTest::mouseClick(openDialog(bench_->window())->findChild<QPushButton *>(u"confirmCancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(bench_->window()));
        renamed->open();
        QTest::mouseClick(renamed->findChild<QToolButton *>(u"deleteTag"_s), Qt::LeftButton);
        QVERIFY(dialog = openDialog(bench_->window()));
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(bench_->window()));
        QCOMPARE(tree().at(0).at("children"), builtIn.at("children"));
    }

    // A double press on the name dialog's "确定" adds the tag once: the button is inert while its
    // request is out.
    void aDoublePressAddsOnce() {
        const qint64 root = addTag("组", 0);
        auto *panel = new TagManage;
        bench_->navigator().push(panel);
        QWidget *row = nullptr;
        QTRY_VERIFY(row = rootRow(panel, root));
        QTest::mouseClick(row->findChild<QToolButton *>(u"addChildTag"_s), Qt::LeftButton);
        ConfirmDialog *dialog = openDialog(bench_->window());
        QVERIFY(dialog);
        type(dialog->findChild<QLineEdit *>(u"tagNameField"_s), u"双击"_s);
        QAbstractButton *press = dialog->findChild<QPushButton *>(u"confirmOk"_s);
        QTest::mouseClick(press, Qt::LeftButton);  // twice in a row, as a double press
        QTest::mouseClick(press, Qt::LeftButton);
        QTRY_VERIFY(!openDialog(bench_->window()));
        passTimeToShowNothingMoreHappens(300);  // a second add, were there one, is stored by now
        json children;
        for (const json &tag : tree())
            if (tag.at("id").get<qint64>() == root)
                children = tag.at("children");
        QCOMPARE(children.size(), std::size_t(1));
        QCOMPARE(nameOf(children.at(0)), u"双击"_s);
        QVERIFY(bench_->toasts().isEmpty());
    }

    // The demo user's tags with a root of their own, opened, for the pictures.
    void managerPicture() {
        const qint64 root = addTag("我的分类", 0);
        addTag("长期持有", root);
        addTag("短线", root);
        addTag("养老", tree().at(0).at("id").get<qint64>());
        // In a drawer over the window, as the bookkeeping screens show it.
        auto *content = new QWidget;
        auto *panel = new TagManage(content);
        (new QVBoxLayout(content))->addWidget(panel);
        content->layout()->setContentsMargins(20, 20, 20, 20);
        auto *drawer = new SideDrawer(content, 420, bench_->window(), Qt::RightEdge);
        drawer->open();
        QTRY_VERIFY(panel->findChild<QListWidget *>(u"userRoots"_s));
        for (QToolButton *arrow : panel->findChildren<QToolButton *>(u"expandTag"_s).mid(0, 1))
            QTest::mouseClick(arrow, Qt::LeftButton);
        QListWidget *list = panel->findChild<QListWidget *>(u"userRoots"_s);
        QTest::mouseClick(list->itemWidget(list->item(0))->findChild<QToolButton *>(u"expandTag"_s), Qt::LeftButton);
        rowsNamed<SwipeRow>(panel, "editableTag", u"短线"_s).first()->open();  // its rename and delete shown
        QTest::qWait(400);  // the drawer has slid in
        saveScreenshot(bench_->window(), u"jizhang_tag_manage"_s);
    }

private:
    json tree() const { return api_->get("/jizhang/tags/tree").at("data"); }

    // Adds a tag through the server and gives its id, found by its name in the tree.
    qint64 addTag(const char *name, qint64 parentId) {
        api_->post("/jizhang/tags/add", {{"name", name}, {"parent_id", parentId}});
        for (const json &root : tree()) {
            if (parentId == 0 && root.at("name") == name)
                return root.at("id").get<qint64>();
            for (const json &child : root.at("children"))
                if (root.at("id").get<qint64>() == parentId && child.at("name") == name)
                    return child.at("id").get<qint64>();
        }
        return 0;
    }

    QList<qint64> userRootIds() const {
        QList<qint64> ids;
        for (const json &root : tree())
            if (root.at("user_id").get<qint64>() != 0)
                ids << root.at("id").get<qint64>();
        return ids;
    }

    static QStringList shownUserRoots(TagManage *panel) {
        QStringList names;
        if (auto *list = panel->findChild<QListWidget *>(u"userRoots"_s))
            for (int i = 0; i < list->count(); ++i)
                names << list->itemWidget(list->item(i))->findChild<QLabel *>(u"tagName"_s)->text();
        return names;
    }

    static QWidget *rootRow(TagManage *panel, qint64 id) {
        for (QWidget *row : panel->findChildren<QWidget *>(u"rootTag"_s))
            if (row->property("tagId").toLongLong() == id)
                return row;
        return nullptr;
    }

    std::unique_ptr<TestServices> services_;
    std::unique_ptr<ApiClient> api_;
    QJsonObject tokens_;
    std::unique_ptr<ZhishuTestBench> bench_;
};

QTEST_MAIN(TestJizhangTags)
#include "test_jizhang_tags.moc"
