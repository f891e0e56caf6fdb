#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "api_client.h"
#include "http_client.h"
#include "pages/asset_search.h"
#include "pages/jizhang/asset_add_form.h"
#include "pages/jizhang/asset_add_form_state.h"
#include "pages/jizhang/currency_dropdown.h"
#include "pages/jizhang/tag_choose.h"
#include "repository/token_storage.h"
#include "test_services.h"
#include "test_zhishu_support.h"
#include "widgets/side_drawer.h"
#include "widgets/joined_toggle_buttons.h"

using namespace Qt::StringLiterals;
using nlohmann::json;

namespace {

QString text(QWidget *form, const char *name) {
    QWidget *widget = form->findChild<QWidget *>(QString::fromLatin1(name));
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    return qobject_cast<QLabel *>(widget)->text();
}

void click(QWidget *form, const char *name) {
    QTest::mouseClick(form->findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
}

// Types `text` as an input method commits it, so any character goes, as from a keyboard.
void type(QWidget *edit, const QString &text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

void retype(QWidget *form, const char *name, const QString &value) {
    auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(name));
    edit->clear();
    type(edit, value);
}

QPushButton *tagButton(QWidget *form, const QString &name) {
    for (QPushButton *button : form->findChildren<QPushButton *>(u"tagChoice"_s))
        if (button->text() == name)
            return button;
    return nullptr;
}

}  // namespace

// The entry form against the real server and simulator, as the demo user, on an account of its own.
class TestJizhangAssetAdd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        services_ = std::make_unique<TestServices>();
        api_ = std::make_unique<ApiClient>(services_->server().port());
        const json tokens = api_->loginBySms(services_->dataDir(), "13800000001");
        tokens_ = QJsonDocument::fromJson(QByteArray::fromStdString(tokens.dump())).object();
        const json account = api_->post("/jizhang/accounts/add", {{"name", "录入测试"},
                                             {"init_amount", "0"},
                                             {"init_amount_date", "2024-01-02"},
                                             {"init_currency", "CNY"}});
        accountId_ = QString::number(account.at("data").at("id").get<qint64>());
    }
    void init() {
        bench_ = std::make_unique<ZhishuTestBench>(QString::fromStdString(services_->server().baseUrl()) + u"/api"_s);
        token_storage::setTokenInfo(tokens_);
        registerMarketService(QString::fromStdString(services_->marketsim().baseUrl()));
        added_ = 0;
        form_ = new AssetAddForm(accountId_, [this] { ++added_; });
        bench_->navigator().push(form_);
        QTRY_VERIFY(tagButton(form_, u"股票"_s));
    }
    void cleanup() { bench_.reset(); }
    void cleanupTestCase() {
        api_.reset();
        services_.reset();
    }

    void validatePrice_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("three decimals") << u"12.345"_s << QString();
        QTest::newRow("a debt") << u"-500"_s << QString();
        QTest::newRow("four decimals") << u"12.3456"_s << u"价格小数点不能超过3位"_s;
        QTest::newRow("letters") << u"12a"_s << u"价格只能是数字"_s;
        QTest::newRow("empty") << QString() << u"请输入资产价格"_s;
        QTest::newRow("blanks") << u"  "_s << u"请输入资产价格"_s;
        QTest::newRow("infinite") << u"inf"_s << u"价格只能是数字"_s;
    }
    void validatePrice() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(::validatePrice(text).value_or(QString()), message);
    }

    void validateNum_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("one") << u"1"_s << QString();
        QTest::newRow("more than one") << u"2.5"_s << QString();
        QTest::newRow("below one") << u"0.99"_s << u"持仓数量必须大于0"_s;
        QTest::newRow("zero") << u"0"_s << u"持仓数量必须大于0"_s;
        QTest::newRow("negative") << u"-3"_s << u"持仓数量必须大于0"_s;
        QTest::newRow("empty") << QString() << u"请输入持仓数量"_s;
        QTest::newRow("not a number") << u"abc"_s << u"持仓数量只能是数字"_s;
    }
    void validateNum() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(::validateNum(text).value_or(QString()), message);
    }

    // Nothing picked: the name's toast, and the account gains nothing.
    void financialAssetNeedsAPick() {
        click(form_, "addAsset");
        QTRY_COMPARE(bench_->toasts(), QStringList{u"资产名称不能为空"_s});
        QTest::qWait(300);
        QCOMPARE(assetsOfAccount().size(), std::size_t(0));
        QCOMPARE(added_, 0);
    }

    // The other kind's fields are checked before anything is sent; their messages show under them.
    void otherAssetChecks() {
        chooseKind(u"其他资产"_s);
        retype(form_, "otherPrice", u"12a"_s);
        retype(form_, "assetNum", u"0"_s);
        click(form_, "addAsset");
        QCOMPARE(text(form_, "otherNameError"), u"请输入资产名称"_s);
        QCOMPARE(text(form_, "otherPriceError"), u"价格只能是数字"_s);
        QCOMPARE(text(form_, "assetNumError"), u"持仓数量必须大于0"_s);
        QTest::qWait(300);
        QVERIFY(bench_->toasts().isEmpty());
        QCOMPARE(assetsOfAccount().size(), std::size_t(0));
    }

    // Tags chosen before a pick stay chosen and go with the asset; the picked security's name,
    // code and the simulator's price fill the form and are stored.
    void pickedSecurityWithTags() {
        QTest::mouseClick(tagButton(form_, u"股票"_s), Qt::LeftButton);
        pick(u"贵州茅台"_s);
        QTRY_COMPARE(text(form_, "financeName"), u"贵州茅台"_s);
        QCOMPARE(text(form_, "financeCode"), u"600519"_s);
        const QString price = text(form_, "financePrice");
        QVERIFY(price.toDouble() > 0);
        QVERIFY(tagButton(form_, u"股票"_s)->property("selected").toBool());
        retype(form_, "assetNum", u"100"_s);
        click(form_, "addAsset");
        QTRY_COMPARE(bench_->toasts(), QStringList{u"添加成功!"_s});
        QCOMPARE(added_, 1);

        const json stored = assetNamed("贵州茅台");
        QCOMPARE(stored.at("item_type").get<int>(), 1);
        QCOMPARE(stored.at("s_code"), "600519");
        QCOMPARE(stored.at("secid"), "1.600519");
        QCOMPARE(QString::fromStdString(stored.at("num").get<std::string>()).toDouble(), 100.0);
        QCOMPARE(QString::fromStdString(stored.at("price").get<std::string>()).toDouble(), price.toDouble());
        QCOMPARE(stored.at("tags").size(), std::size_t(1));
        QCOMPARE(stored.at("tags").at(0).at("name"), "股票");
        // Reset: the placeholders, quantity 1, no tag.
        QCOMPARE(text(form_, "financeCode"), AssetAddFormState::placeholder);
        QCOMPARE(text(form_, "assetNum"), u"1"_s);
        QVERIFY(!tagButton(form_, u"股票"_s)->property("selected").toBool());
        QCOMPARE(form_->findChild<QScrollArea *>()->verticalScrollBar()->value(), 0);
    }

    // After a pick, the other kind sends "-", item type 0 and no security; the currency chosen
    // stays after the add and goes with the next one.
    void switchingKindAfterAPick() {
        pick(u"腾讯控股"_s);
        QTRY_COMPARE(text(form_, "financeCode"), u"00700"_s);
        chooseKind(u"其他资产"_s);
        auto *currency = form_->findChild<CurrecyDropDown *>(u"assetCurrency"_s);
        currency->setCurrentIndex(1);  // 美元, picked as the popup picks it
        Q_EMIT currency->activated(1);
        int adds = 0;
        for (const QString &name : {u"房贷"_s, u"车贷"_s}) {
            retype(form_, "otherName", name);
            retype(form_, "otherPrice", u"-500"_s);
            click(form_, "addAsset");
            ++adds;
            QTRY_COMPARE(bench_->toasts().count(u"添加成功!"_s), adds);
            QCOMPARE(currency->currentText(), u"美元"_s);
            QCOMPARE(form_->findChild<JoinedToggleButtons *>(u"assetKind"_s)->selected(), 1);
            const json stored = assetNamed(name.toStdString());
            QCOMPARE(stored.at("s_code"), "-");
            QCOMPARE(stored.at("item_type").get<int>(), 0);
            QCOMPARE(stored.at("secid"), "");
            QCOMPARE(stored.at("currency"), "USD");
        }
    }

    // A picked name longer than 30 characters is cut to its first 30; a security the market has no
    // price for changes nothing.
    void takingAPick() {
        const QString name = QString(35, u'名');
        form_->state().takePick(QJsonObject{{u"QuoteID"_s, u"1.600519"_s}, {u"Name"_s, name}, {u"Code"_s, u"600519"_s}});
        QTRY_COMPARE(text(form_, "financeName"), name.left(30));
        const QString price = text(form_, "financePrice");
        const nlohmann::json fault{{"path", "/api/qt/stock/get"}, {"kind", "http500"}, {"ms", 1}, {"count", 1}};
        QCOMPARE(HttpClient(services_->marketsim().port()).post("/_sim/faults", fault.dump()).status, 200);
        form_->state().takePick(QJsonObject{{u"QuoteID"_s, u"0.000001"_s}, {u"Name"_s, u"平安银行"_s}, {u"Code"_s, u"000001"_s}});
        QTRY_COMPARE(bench_->toasts(), QStringList{u"获取资产价格错误"_s});
        QCOMPARE(text(form_, "financeName"), name.left(30));
        QCOMPARE(text(form_, "financeCode"), u"600519"_s);
        QCOMPARE(text(form_, "financePrice"), price);
    }

    void latePickIsDropped_data() {
        QTest::addColumn<QString>("then");  // done while the first pick's price is on its way
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quote");  // of the picked record, "" for none
        QTest::addColumn<int>("itemType");
        QTest::newRow("other kind chosen") << u"kind"_s << QString() << u"-"_s << QString() << 0;
        QTest::newRow("form reset") << u"reset"_s << QString() << AssetAddFormState::placeholder << QString() << 1;
        QTest::newRow("newer pick") << u"pick"_s << u"平安银行"_s << u"000001"_s << u"0.000001"_s << 1;
    }

    // A pick whose price answers after the form moved on fills nothing: the security never goes
    // with an asset of the other kind, a reset form stays empty, and a newer pick stays.
    void latePickIsDropped() {
        QFETCH(QString, then);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, quote);
        QFETCH(int, itemType);
        const json slow{{"path", "/api/qt/stock/get"}, {"kind", "slow"}, {"ms", 800}, {"count", 1}};
        QCOMPARE(HttpClient(services_->marketsim().port()).post("/_sim/faults", slow.dump()).status, 200);
        AssetAddFormState &state = form_->state();
        state.takePick(QJsonObject{{u"QuoteID"_s, u"1.600519"_s}, {u"Name"_s, u"贵州茅台"_s}, {u"Code"_s, u"600519"_s}});
        QTest::qWait(100);
        if (then == u"kind"_s)
            chooseKind(u"其他资产"_s);
        else if (then == u"reset"_s)
            state.reset();
        else
            state.takePick(QJsonObject{{u"QuoteID"_s, u"0.000001"_s}, {u"Name"_s, u"平安银行"_s}, {u"Code"_s, u"000001"_s}});
        QTest::qWait(1200);
        QCOMPARE(state.name(), name);
        QCOMPARE(state.code(), code);
        QCOMPARE(state.picked().value(u"QuoteID"_s).toString(), quote);
        const QJsonObject record = state.creationRecord();
        QCOMPARE(record.value(u"item_type"_s).toInt(), itemType);
        QCOMPARE(record.value(u"s_code"_s).toString(), code);
        QVERIFY(bench_->toasts().isEmpty());
    }

    // The server refuses an add to merged accounts: its message shows, and the form keeps all.
    void refusedAddKeepsTheForm() {
        const json other = api_->post("/jizhang/accounts/add", {{"name", "另一账户"},
                                                                {"init_amount", "0"},
                                                                {"init_amount_date", "2024-01-02"},
                                                                {"init_currency", "CNY"}});
        const QString merged = accountId_ + u',' + QString::number(other.at("data").at("id").get<qint64>());
        auto *form = new AssetAddForm(merged, [this] { ++added_; }, bench_->window());
        form->setGeometry(bench_->window()->rect());
        form->show();
        QTRY_VERIFY(tagButton(form, u"现金"_s));
        chooseKindOf(form, u"其他资产"_s);  // resets the form: before the tag
        QTest::mouseClick(tagButton(form, u"现金"_s), Qt::LeftButton);
        retype(form, "otherName", u"定期存款"_s);
        retype(form, "otherPrice", u"20000"_s);
        retype(form, "assetNum", u"2"_s);
        click(form, "addAsset");
        QTRY_COMPARE(bench_->toasts(), QStringList{u"请在单个账户中添加资产"_s});
        QTest::qWait(200);
        QCOMPARE(added_, 0);
        QCOMPARE(text(form, "otherName"), u"定期存款"_s);
        QCOMPARE(text(form, "otherPrice"), u"20000"_s);
        QCOMPARE(text(form, "assetNum"), u"2"_s);
        QVERIFY(tagButton(form, u"现金"_s)->property("selected").toBool());
    }

    // "资金来源" follows the account's cash until the user chooses: 账户现金 while the cash in the
    // asset's currency covers quantity × price, 新转入 otherwise; the choice goes with the add, and
    // the server refuses to pay more than the cash with its message, storing nothing.
    void fundingFollowsTheCash() {
        const json account = api_->post("/jizhang/accounts/add", {{"name", "现金账户"},
                                                                  {"init_amount", "1000"},
                                                                  {"init_amount_date", "2024-01-02"},
                                                                  {"init_currency", "CNY"}});
        const std::string acc = std::to_string(account.at("data").at("id").get<qint64>());
        auto *form = new AssetAddForm(QString::fromStdString(acc), [this] { ++added_; }, bench_->window());
        form->setGeometry(bench_->window()->rect());
        form->show();
        QTRY_VERIFY(tagButton(form, u"股票"_s));
        chooseKindOf(form, u"其他资产"_s);
        auto *funding = form->findChild<JoinedToggleButtons *>(u"assetFunding"_s);
        const auto shown = [&] { return funding->selected(); };
        retype(form, "otherName", u"黄金"_s);
        struct Case {
            QString num;
            QString price;
            int funding;
        };
        // 2 × 500 is the whole cash exactly, 3.333 × 300.1 a hair above it; a debt brings cash in.
        const Case cases[] = {{u"2"_s, u"500"_s, AssetAddFormState::FromCash},
                              {u"3.333"_s, u"300.1"_s, AssetAddFormState::NewTransfer},
                              {u"10"_s, u"-100"_s, AssetAddFormState::FromCash},
                              {u"abc"_s, u"1"_s, AssetAddFormState::NewTransfer}};
        for (const Case &c : cases) {
            retype(form, "assetNum", c.num);
            retype(form, "otherPrice", c.price);
            QTRY_COMPARE(shown(), c.funding);
        }
        retype(form, "assetNum", u"2"_s);
        retype(form, "otherPrice", u"500"_s);
        QTRY_COMPARE(shown(), int(AssetAddFormState::FromCash));
        QVERIFY(text(form, "assetFundingNote").contains(u"现金中支付"_s));
        // No US dollars in the account: a dollar asset comes in as a transfer.
        auto *currency = form->findChild<CurrecyDropDown *>(u"assetCurrency"_s);
        currency->setCurrentIndex(1);
        Q_EMIT currency->activated(1);
        QTRY_COMPARE(shown(), int(AssetAddFormState::NewTransfer));
        currency->setCurrentIndex(0);
        Q_EMIT currency->activated(0);
        QTRY_COMPARE(shown(), int(AssetAddFormState::FromCash));

        // Chosen, 不计入 stays whatever is typed, and says what it does to 总盈亏.
        QTest::mouseClick(funding->findChildren<QAbstractButton *>().at(AssetAddFormState::NotCounted), Qt::LeftButton);
        retype(form, "otherPrice", u"5000"_s);
        QCOMPARE(shown(), int(AssetAddFormState::NotCounted));
        QVERIFY(text(form, "assetFundingNote").contains(u"总盈亏将包含"_s));

        QTest::mouseClick(funding->findChildren<QAbstractButton *>().at(AssetAddFormState::FromCash), Qt::LeftButton);
        click(form, "addAsset");
        QTRY_VERIFY(!bench_->toasts().isEmpty());
        QVERIFY2(bench_->toasts().last().startsWith(u"账户现金不足"_s), qPrintable(bench_->toasts().last()));
        QCOMPARE(api_->get("/jizhang/assets/bytag/" + acc + "/0").at("data").size(), std::size_t(1));
        QCOMPARE(text(form, "otherPrice"), u"5000"_s);

        retype(form, "otherPrice", u"400.5"_s);
        click(form, "addAsset");
        QTRY_COMPARE(added_, 1);
        const json assets = api_->get("/jizhang/assets/bytag/" + acc + "/0").at("data");
        QCOMPARE(assets.size(), std::size_t(2));
        QCOMPARE(assets.at(0).at("name"), "现金");
        QCOMPARE(assets.at(0).at("price"), "199");
        // After the add the choice is the form's own again, from the cash read afresh: 199 no
        // longer covers 2 × 500.
        retype(form, "otherPrice", u"500"_s);
        retype(form, "assetNum", u"2"_s);
        QTRY_COMPARE(shown(), int(AssetAddFormState::NewTransfer));
    }

    // A double press on "添加" stores one asset: the button is inert while its request is out.
    void aDoublePressAddsOnce() {
        chooseKind(u"其他资产"_s);
        retype(form_, "otherName", u"双击存款"_s);
        retype(form_, "otherPrice", u"100"_s);
        QAbstractButton *press = form_->findChild<QAbstractButton *>(u"addAsset"_s);
        QTest::mouseClick(press, Qt::LeftButton);  // twice in a row, as a double press
        QTest::mouseClick(press, Qt::LeftButton);
        QTRY_COMPARE(added_, 1);
        passTimeToShowNothingMoreHappens(300);  // a second add, were there one, is stored by now
        QCOMPARE(added_, 1);
        const json assets = assetsOfAccount();
        QCOMPARE(std::count_if(assets.begin(), assets.end(), [](const json &asset) { return asset.at("name") == "双击存款"; }),
                 1);
        QCOMPARE(bench_->toasts(), QStringList{u"添加成功!"_s});
    }

    // In the drawer, as asset management opens it (no border of its own), the labels keep off its
    // left edge, and the fields, the price hint and a message keep off its right edge.
    void theFormKeepsInsideTheDrawer() {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        form_ = new AssetAddForm(accountId_, {}, content);
        layout->addWidget(form_);
        auto *drawer = new SideDrawer(content, 420, bench_->window(), Qt::RightEdge);
        drawer->open();
        chooseKind(u"其他资产"_s);
        QTest::mouseClick(form_->findChild<QPushButton *>(u"addAsset"_s), Qt::LeftButton);
        auto *price = form_->findChild<QLineEdit *>(u"otherPrice"_s);
        QTRY_VERIFY(form_->findChild<QLabel *>(u"otherPriceError"_s)->isVisible());
        const QRect panel(content->mapTo(bench_->window(), QPoint()), content->size());
        for (const QString &name : {u"资产名称"_s, u"资产价格"_s, u"资产货币"_s, u"持有数量"_s}) {
            QLabel *label = nullptr;
            for (QLabel *candidate : form_->findChildren<QLabel *>())
                if (candidate->text() == name && candidate->isVisible())
                    label = candidate;
            QVERIFY2(label, qPrintable(name));
            QVERIFY2(label->mapTo(bench_->window(), QPoint()).x() - panel.left() >= 16, qPrintable(name));
        }
        for (QWidget *widget : {static_cast<QWidget *>(price), form_->findChild<QWidget *>(u"otherPriceError"_s)}) {
            const int right = widget->mapTo(bench_->window(), QPoint(widget->width(), 0)).x();
            QVERIFY2(panel.right() - right >= 16, qPrintable(widget->objectName()));
        }
        const QRect text = price->contentsRect();
        QVERIFY(price->fontMetrics().horizontalAdvance(price->placeholderText()) < text.width());
    }

    // A form in a drawer over the window, as the asset management screen shows it, for the picture.
    void entryPicture() {
        bench_->navigator().push(new QWidget);  // an empty page under the drawer: its form alone shows
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        form_ = new AssetAddForm(accountId_, {}, content);
        layout->addWidget(form_);
        (new SideDrawer(content, 420, bench_->window(), Qt::RightEdge))->open();
        QTRY_VERIFY(tagButton(form_, u"股票"_s));
        QTest::mouseClick(tagButton(form_, u"股票"_s), Qt::LeftButton);
        pick(u"贵州茅台"_s);
        QTRY_COMPARE(text(form_, "financeCode"), u"600519"_s);
        QTest::qWait(400);
        saveScreenshot(bench_->window(), u"jizhang_asset_add"_s);
    }

private:
    void chooseKind(const QString &name) { chooseKindOf(form_, name); }
    static void chooseKindOf(QWidget *form, const QString &name) {
        for (QAbstractButton *button : form->findChild<JoinedToggleButtons *>(u"assetKind"_s)->findChildren<QAbstractButton *>())
            if (button->text() == name)
                QTest::mouseClick(button, Qt::LeftButton);
    }

    // Searches for `query` in the security search and picks its first suggestion.
    void pick(const QString &query) {
        click(form_, "searchAsset");
        AssetSearch *search = nullptr;
        QTRY_VERIFY(search = qobject_cast<AssetSearch *>(bench_->navigator().topPage()));
        type(search->findChild<QLineEdit *>(u"assetSearchQuery"_s), query);
        auto *list = search->findChild<QListWidget *>(u"assetSearchSuggestions"_s);
        QTRY_VERIFY(list->count() > 0 && list->isVisible());
        QListWidgetItem *item = list->item(0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QTRY_VERIFY(!qobject_cast<AssetSearch *>(bench_->navigator().topPage()));
    }

    // Every asset of the account, with its tags (tag 0 stands for any).
    json assetsOfAccount() const {
        return api_->get("/jizhang/assets/bytag/" + accountId_.toStdString() + "/0").at("data");
    }

    json assetNamed(const std::string &name) const {
        for (const json &asset : assetsOfAccount())
            if (asset.at("name") == name)
                return asset;
        return json::object();
    }

    std::unique_ptr<TestServices> services_;
    std::unique_ptr<ApiClient> api_;
    QJsonObject tokens_;
    std::unique_ptr<ZhishuTestBench> bench_;
    QString accountId_;
    QPointer<AssetAddForm> form_;
    int added_ = 0;
};

QTEST_MAIN(TestJizhangAssetAdd)
#include "test_jizhang_asset_add.moc"
