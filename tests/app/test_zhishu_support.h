#pragma once

// What the tests of the index screens share: a window with the app's navigation, toast, backend
// client and controllers, and the records the backend sends them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "app_test_support.h"
#include "navigator.h"
#include "registry.h"
#include "service/http_service.h"
#include "startup.h"
#include "test_responder.h"
#include "test_services.h"
#include "utils/clock.h"
#include "widgets/frozen_column_table.h"
#include "widgets/toast.h"

// Lets `ms` pass with the event loop running, for a test that shows that nothing more happens (no
// second request, no late reply changing the screen): there is no event to wait for then.
inline void passTimeToShowNothingMoreHappens(int ms) { QTest::qWait(ms); }

class ZhishuTestBench {
public:
    explicit ZhishuTestBench(const QString &backend) {
        window_->resize(900, 1000);
        Registry::put(std::make_unique<Toast>(window_.get()));
        Registry::put(std::make_unique<HttpService>()).init(backend);
        initControllers();
        navigator_ = std::make_unique<TestNavigator>(window_.get());
        toasts_ = std::make_unique<QSignalSpy>(&Registry::find<Toast>(), &Toast::shown);
        window_->show();
    }
    ~ZhishuTestBench() {
        navigator_.reset();
        window_.reset();
        clock_now::setForTesting({});
    }

    Navigator &navigator() { return navigator_->navigator(); }
    QWidget *window() { return window_.get(); }
    // The texts of the toasts shown so far, in order.
    QStringList toasts() const {
        QStringList texts;
        for (const QList<QVariant> &shown : *toasts_)
            texts << shown.first().toString();
        return texts;
    }

private:
    TestStores stores_;
    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
    std::unique_ptr<TestNavigator> navigator_;
    std::unique_ptr<QSignalSpy> toasts_;
};

// Scrolls the heading of column `c` into view, as the user would, and clicks it.
inline void clickHeading(FrozenColumnTable *table, int c) {
    if (c > 0) {
        auto *part = table->findChild<QTableWidget *>(QStringLiteral("scrollingPart"));
        part->scrollTo(part->model()->index(0, c - 1));
    }
    const auto [widget, point] = table->headingAt(c);
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

// The simulator and the server in development mode with its demo indices, the server taking all
// its market data from the simulator, so that returns have data and every job can run.
class DemoServices {
public:
    DemoServices() : marketsim_(marketsimProgram(), {"--listen", "127.0.0.1:0"}, {}, root_.path()) {
        marketsim_.waitUntilListening();
        std::vector<std::string> args{"--dev", "--listen", "127.0.0.1:0", "--data-dir", dataDir().string()};
        for (const char *origin : {"--market-quote-origin", "--market-history-origin", "--market-datacenter-origin",
                                   "--market-search-origin"})
            args.insert(args.end(), {origin, marketsim_.baseUrl()});
        server_.emplace(serverProgram(), args, std::vector<std::string>{}, root_.path());
        server_->waitUntilListening();
        // The closes are fetched once at start-up; the screens are opened after that.
        const bool fetched = QTest::qWaitFor(
            [this] { return server_->standardError().find("job index-prices: run 1 ok") != std::string::npos; },
            60000);
        if (!fetched)
            qFatal("the server fetched no closes: %s", server_->standardError().c_str());
    }
    [[nodiscard]] QString apiUrl() const { return QString::fromStdString(server_->baseUrl()) + QStringLiteral("/api"); }
    ChildProcess &server() { return *server_; }
    ChildProcess &marketsim() { return marketsim_; }
    [[nodiscard]] std::filesystem::path dataDir() const { return root_.path() / "data"; }

private:
    TempDir root_{"lanxi-zhishu-"};
    ChildProcess marketsim_;
    std::optional<ChildProcess> server_;
};

inline QByteArray envelope(const QJsonValue &data) {
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

inline QJsonObject bodyOf(const TestResponder::Request &request) { return QJsonDocument::fromJson(request.body).object(); }

// Returns-chart data with the given columns over two dates.
inline QJsonObject shouyiData(const QStringList &columns) {
    QJsonArray first, last, stat;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        first.append(0.0);
        last.append(0.01 * double(i + 1));
        stat.append(QJsonObject{{QStringLiteral("name"), columns[i]}, {QStringLiteral("Total"), double(i + 1)}});
    }
    const QJsonObject values{{QStringLiteral("columns"), QJsonArray::fromStringList(columns)},
                             {QStringLiteral("data"), QJsonArray{first, last}}};
    return {{QStringLiteral("chart_data"),
             QJsonObject{{QStringLiteral("huice_dates"), QJsonArray{QStringLiteral("2024-01-05"), QStringLiteral("2024-01-12")}},
                         {QStringLiteral("huice_values"), values}}},
            {QStringLiteral("huice_stat"), stat}};
}

// The index summaries of "/touzi/zhishu/simple_list": bdid 11, 12, 13… in this order.
inline QJsonArray indexSummaries(const QStringList &names) {
    QJsonArray list;
    for (qsizetype i = 0; i < names.size(); ++i)
        list.append(QJsonObject{{QStringLiteral("bdid"), 11 + i},
                                {QStringLiteral("name"), names[i]},
                                {QStringLiteral("code"), QStringLiteral("00%1").arg(1000 + i)}});
    return list;
}

// Whether the log says that the reply to `path` for `state` was dropped, or the request aborted,
// because its screen had closed.
inline bool replyDropped(const QByteArray &log, const QByteArray &state, const QByteArray &path) {
    return log.contains("late reply dropped: " + state) || log.contains(path + " aborted: its screen closed");
}
