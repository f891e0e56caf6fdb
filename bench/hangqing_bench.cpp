// UI-thread time of one quote refresh of the market dashboard: a getHangqingData reply for its 34
// instruments applied to the dashboard's state, the items redrawn, and the dashboard painted.
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QStackedWidget>
#include <benchmark/benchmark.h>

#include "pages/hangqing.h"
#include "pages/hangqing_state.h"
#include "registry.h"
#include "service/http_service.h"
#include "service/out_netword_http_service.h"
#include "widgets/toast.h"

namespace {

// A reply quoting every instrument, its changes shifted by `shift` so that each pass changes them.
QJsonArray quotesFor(const QJsonArray &items, double shift) {
    QJsonArray quotes;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString secid = items[i][QStringLiteral("secid")].toString();
        quotes.append(QJsonObject{{QStringLiteral("f12"), secid.section(QLatin1Char('.'), 1)},
                                  {QStringLiteral("f2"), 1000.0 + double(i) * 10.5 + shift},
                                  {QStringLiteral("f3"), double(i % 7) - 3.0 + shift},
                                  {QStringLiteral("f4"), 1.5}});
    }
    return quotes;
}

struct Dashboard {
    QStackedWidget window;
    HangQingDashbord *dashboard;
    QJsonArray replies[2];

    Dashboard() {
        // Nothing listens on port 1: the opening loads fail at once and leave the numbers to us.
        Registry::put(std::make_unique<Toast>(&window));
        Registry::put(std::make_unique<HttpService>()).init(QStringLiteral("http://127.0.0.1:1/api"));
        auto market = std::make_unique<OutNetwordHttpService>();
        const QString nowhere = QStringLiteral("http://127.0.0.1:1");
        market->setOrigins({nowhere, nowhere, nowhere, nowhere});
        Registry::put(std::move(market));
        dashboard = new HangQingDashbord;
        window.addWidget(dashboard);
        window.resize(420, 900);
        window.show();
        const QJsonArray items = dashboard->state().allItems();
        replies[0] = quotesFor(items, 0.0);
        replies[1] = quotesFor(items, 0.37);
    }
};

Dashboard *opened = nullptr;

Dashboard &fixture() { return *opened; }

void applyAndRedraw(Dashboard &d, std::size_t pass) {
    d.dashboard->state().applyHangqing(d.replies[pass % 2]);
    Q_EMIT d.dashboard->state().changed();
}

void BM_QuoteRefresh(benchmark::State &state) {
    Dashboard &d = fixture();
    std::size_t pass = 0;
    for (auto _ : state)
        applyAndRedraw(d, pass++);
}
BENCHMARK(BM_QuoteRefresh)->Unit(benchmark::kMicrosecond);

// The same, with the dashboard's window painted afterwards, as the next frame would be.
void BM_QuoteRefreshAndPaint(benchmark::State &state) {
    Dashboard &d = fixture();
    QImage frame(d.window.size(), QImage::Format_ARGB32_Premultiplied);
    std::size_t pass = 0;
    for (auto _ : state) {
        applyAndRedraw(d, pass++);
        QPainter painter(&frame);
        d.window.render(&painter);
    }
}
BENCHMARK(BM_QuoteRefreshAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto dashboard = std::make_unique<Dashboard>();
    opened = dashboard.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Registry::clear();
    dashboard.reset();
    return 0;
}
