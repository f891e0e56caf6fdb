/*
 * Checks HttpService from end to end: what a request looks like on the wire, what its caller gets
 * back, and what the user sees when it fails. The service talks over a real local connection to a
 * TestResponder, which records each request and answers as the test has told it to.
 * waitForResult() turns the asynchronous call into a blocking one and passes on RequestFailed.
 * Failures are judged by the toast, the route on top of the navigator and the lines printed to
 * stdout.
 */
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "app_test_support.h"
#include "build_settings.h"
#include "my_app.h"
#include "navigator.h"
#include "registry.h"
#include "repository/token_storage.h"
#include "service/http_service.h"
#include "service/request_failed.h"
#include "startup.h"
#include "test_responder.h"
#include "widgets/toast.h"


class TestHttpService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The responder has to run before the service can take its base URL, and the service is in the
    // registry before the controllers are created. The toast and the navigator are in place as
    // well, since a failed request uses both.
    void init() {
        stores_ = std::make_unique<TestStores>();
        window_ = std::make_unique<QWidget>();
        window_->resize(800, 800);
        Registry::put(std::make_unique<Toast>(window_.get()));
        responder_ = std::make_unique<TestResponder>();
        http_ = &Registry::put(std::make_unique<HttpService>());
        http_->init(responder_->baseUrl());
        initControllers();
        nav_ = std::make_unique<TestNavigator>(window_.get());
    }

    void cleanup() {
        nav_.reset();
        window_.reset();
        stores_.reset();
        responder_.reset();
    }

    void getIsSignedAndCarriesTheToken() {
        waitForResult(http_->get("/zhishu/list", {{"limit", 100}, {"name", "沪深"}}));
        token_storage::setTokenInfo(QJsonObject{{"access_token", "tok-1"}, {"refresh_token", "r"}});
        // The time header counts milliseconds. The pause makes sure that the two requests differ
        // in it, and so in their signatures.
        QTest::qWait(2);
        waitForResult(http_->get("/usercenter/profile"));

        QCOMPARE(responder_->requests.size(), 2);
        const auto &first = responder_->requests[0];
        QCOMPARE(first.method, QByteArray("GET"));
        QVERIFY(first.target.startsWith("/api/zhishu/list?"));
        QVERIFY(first.target.contains("limit=100"));
        QCOMPARE(first.header("Authorization"), QByteArray("Bearer"));  // "Bearer " with nothing after it
        QCOMPARE(first.header("Accept"), QByteArray("application/json"));
        QCOMPARE(first.header("Platform"), QByteArray("Linux"));
        const QByteArray time = first.header("time");
        // Thirteen digits are milliseconds since 1970; seconds would have ten.
        QVERIFY(QRegularExpression("^\\d{13}$").match(QString::fromLatin1(time)).hasMatch());
        // The signature is the MD5, in hex, of the time header followed directly by the key. It is
        // worked out from the header as received, so the time sent and the time signed must be the
        // same.
        QCOMPARE(first.header("sign"),
                 QCryptographicHash::hash(time + build_settings::signKey, QCryptographicHash::Md5).toHex());

        const auto &second = responder_->requests[1];
        QCOMPARE(second.header("Authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(second.header("time") != time);
        QVERIFY(second.header("sign") != first.header("sign"));
    }

    void postHeadersInOrderAndBodies() {
        // An undefined body is sent as an empty JSON object, and the parameters go into the query
        // string even for a POST.
        waitForResult(http_->post("/system/sms/send", QJsonValue::Undefined, {{"telephone", "13800138000"}}));
        waitForResult(http_->post("/auth/token/refresh", QJsonValue("refresh-xyz"), {}, "text/plain"));
        waitForResult(http_->post("/jizhang/account/add", QJsonObject{{"name", "招商"}}));

        const auto &empty = responder_->requests[0];
        QCOMPARE(empty.method, QByteArray("POST"));
        QCOMPARE(empty.target, QByteArray("/api/system/sms/send?telephone=13800138000"));
        QCOMPARE(empty.body, QByteArray("{}"));
        QCOMPARE(empty.header("content-type"), QByteArray("application/json"));
        QCOMPARE(empty.header("Authorization"), QByteArray("Bearer"));
        // The order on the wire is fixed: Authorization, content-type, time, sign.
        QVERIFY(empty.indexOf("Authorization") < empty.indexOf("content-type"));
        QVERIFY(empty.indexOf("content-type") < empty.indexOf("time"));
        QVERIFY(empty.indexOf("time") < empty.indexOf("sign"));

        // As text/plain the string goes out as it is; JSON would have put quotation marks around
        // it.
        QCOMPARE(responder_->requests[1].body, QByteArray("refresh-xyz"));
        QCOMPARE(responder_->requests[1].header("content-type"), QByteArray("text/plain"));
        QCOMPARE(QJsonDocument::fromJson(responder_->requests[2].body).object().value("name").toString(),
                 QString("招商"));
    }

    void successfulReplies_data() {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("null data") << QByteArray(R"({"code":200,"data":null})") << QJsonValue(QJsonValue::Null);
        QTest::newRow("no data member") << QByteArray(R"({"code":200})") << QJsonValue(QJsonValue::Null);
        QTest::newRow("object data") << QByteArray(R"({"code":200,"data":{"a":1}})")
                                     << QJsonValue(QJsonObject{{"a", 1}});
        // A has_next that is true or false belongs to the result, so the caller gets the whole
        // envelope. A null one counts as absent, and the caller gets just the data.
        QTest::newRow("has_next false: the whole envelope")
            << QByteArray(R"({"code":200,"data":[1],"has_next":false})")
            << QJsonValue(QJsonObject{{"code", 200}, {"data", QJsonArray{1}}, {"has_next", false}});
        QTest::newRow("has_next null: data") << QByteArray(R"({"code":200,"data":[1],"has_next":null})")
                                             << QJsonValue(QJsonArray{1});
    }

    void successfulReplies() {
        QFETCH(QByteArray, envelope);
        QFETCH(QJsonValue, expected);
        responder_->replyEnvelope(envelope);
        QCOMPARE(waitForResult(http_->get("/x")), expected);
        // A request that succeeds shows no toast.
        QCOMPARE(Registry::find<Toast>().currentText(), QString());
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("opensLogin");
        QTest::addColumn<bool>("traced");
        // A code in the envelope other than 200 is the server's own answer and prints nothing. A
        // numeric message is turned into plain text, without an exponent even for 0.00001.
        QTest::newRow("code 500, numeric message") << 200 << QByteArray(R"({"code":500,"message":12})") << "12" << 2.0
                                                   << false << false;
        QTest::newRow("code 500, fractional message") << 200 << QByteArray(R"({"code":500,"message":12.1})") << "12.1"
                                                      << 2.0 << false << false;
        QTest::newRow("code 500, tiny message") << 200 << QByteArray(R"({"code":500,"message":0.00001})")
                                                << "0.00001" << 2.0 << false << false;
        QTest::newRow("code 400 with message") << 200 << QByteArray(R"({"code":400,"message":"昵称过长"})")
                                               << "昵称过长" << 2.0 << false << false;
        QTest::newRow("no code") << 200 << QByteArray(R"({"data":1})") << "服务繁忙，请稍后再试" << 2.0 << false
                                 << false;
        // A refusal inside the envelope acts like HTTP 401 for the user, with the same toast and
        // the login page, but it prints no line. Its own message "x" is not shown.
        QTest::newRow("code 401") << 200 << QByteArray(R"({"code":401,"message":"x"})") << "请登录" << 1.0 << true
                                  << false;
        QTest::newRow("not a JSON object") << 200 << QByteArray("<html>oops</html>") << "网络异常，请稍后再试" << 2.0
                                           << false << true;
        // Bad statuses and unreadable bodies print one line each. Toasts about login or permission
        // stay for 1 second, the others for 2.
        QTest::newRow("HTTP 401") << 401 << QByteArray("{}") << "请登录" << 1.0 << true << true;
        QTest::newRow("HTTP 403") << 403 << QByteArray("{}") << "您无此访问权限" << 1.0 << false << true;
        QTest::newRow("HTTP 502") << 502 << QByteArray("bad gateway") << "网络异常，请稍后再试" << 2.0 << false
                                  << true;
        // A saturated server's refusal: the status decides, whatever the envelope says.
        QTest::newRow("HTTP 503 with the busy envelope")
            << 503 << QByteArray(R"({"code":503,"message":"服务繁忙，请稍后再试","data":null})")
            << "网络异常，请稍后再试" << 2.0 << false << true;
    }

    void failures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(double, seconds);
        QFETCH(bool, opensLogin);
        QFETCH(bool, traced);
        responder_->reply(status, body);
        const QByteArray out = capturedStdout([&] {
            // If this check fails, it returns from the lambda only, and the comparisons below
            // still run.
            QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(http_->get("/x?secret=1")));
        });
        QCOMPARE(Registry::find<Toast>().currentText(), toast);
        QCOMPARE(Registry::find<Toast>().currentSeconds(), seconds);
        // An empty route means that the failure opened no page.
        QCOMPARE(nav_->navigator().topRoute(), opensLogin ? QString("/login") : QString());
        QCOMPARE(out.count('\n'), traced ? 1 : 0);
        // The query may hold private values, so the printed line must leave it out.
        QVERIFY(!out.contains("secret"));
    }

    void twoRefusalsOpenOneLoginScreen() {
        responder_->replyEnvelope(R"({"code":401})");
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(http_->get("/a")));
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(http_->post("/b")));
        // The two pages are the one the navigator started with and a single login page. A second
        // login page would make the depth 3.
        QCOMPARE(nav_->navigator().depth(), 2);
        QCOMPARE(nav_->navigator().topRoute(), QString("/login"));
    }

    void refusedConnection() {
        // Points the same service at a local port where nothing is expected to listen, so the
        // connection is refused at once.
        http_->init("http://127.0.0.1:1/api");
        const QByteArray out = capturedStdout(
            [&] { QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(http_->get("/x"))); });
        QCOMPARE(out.count('\n'), 1);
        QCOMPARE(Registry::find<Toast>().currentText(), QString("网络异常，请稍后再试"));
    }

    void noReplyWithinTenSeconds() {
        responder_->stall();
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(RequestFailed, waitForResult(http_->get("/slow")));
        // Half a second less than the limit of ten, which allows for the 5 % by which Qt's coarse
        // timers may be early.
        QVERIFY(clock.elapsed() >= 9500);
        QCOMPARE(Registry::find<Toast>().currentText(), QString("网络异常，请稍后再试"));
        // A request that timed out is not sent again.
        QCOMPARE(responder_->requests.size(), 1);
    }

    // Qt opens six connections per host and queues the rest; a queued request is not late.
    void manyParallelSlowRequestsAllSucceed() {
        // With six connections and 3 seconds for each answer, 30 requests take five rounds, about
        // 15 seconds. The last six are queued for some 12 seconds, so a ten-second limit counted
        // from the call instead of from the sending would fail them.
        responder_->answerAfter(3000);
        responder_->replyEnvelope(R"({"code":200,"data":1})");
        int succeeded = 0;
        int settled = 0;
        QEventLoop loop;
        // The coroutine reaches its captures through this lambda object and the locals above, so
        // they must outlive all 30 calls. They do, because loop.exec() returns only after the last
        // one has settled.
        auto one = [&]() -> QCoro::Task<> {
            try {
                if ((co_await http_->get("/x")).toInt() == 1)
                    ++succeeded;
            } catch (const RequestFailed &) {
            }
            // Failed requests count as settled too. Otherwise a single failure would keep the loop
            // running for good.
            if (++settled == 30)
                loop.quit();
        };
        // Each call runs up to its co_await and returns, so all 30 requests are under way before
        // the loop starts.
        for (int i = 0; i < 30; ++i)
            one();
        loop.exec();
        QCOMPARE(succeeded, 30);
        QCOMPARE(Registry::find<Toast>().currentText(), QString());
    }

    void uploadSlowerThanTheConnectTimeOut() {
        // Far more than the loopback socket buffers hold: the body waits until the responder reads.
        responder_->readAfter(3000);
        responder_->replyEnvelope(R"({"code":200,"data":"/avatar/1.png"})");
        QElapsedTimer clock;
        clock.start();
        // The 24 MiB body cannot be handed over before the responder starts to read after 3
        // seconds. The connection itself is up long before that, so a slow upload must not be
        // taken for a failed connection.
        QCOMPARE(waitForResult(http_->uploadFile(QByteArray(24 * 1024 * 1024, 'p'))), QJsonValue("/avatar/1.png"));
        // Proves that the upload really was held up; a body that fitted into the buffers would
        // have finished sooner.
        QVERIFY(clock.elapsed() >= 2500);
        QCOMPARE(responder_->requests.size(), 1);
    }

private:
    std::unique_ptr<TestStores> stores_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<TestResponder> responder_;
    std::unique_ptr<TestNavigator> nav_;
    // Owned by the registry, which gets a new service in each init(); this is just a shortcut to
    // it.
    HttpService *http_ = nullptr;
};

QTEST_MAIN(TestHttpService)
#include "test_http_service.moc"
