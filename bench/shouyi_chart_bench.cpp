// Drawing a returns chart of 12 series × 2,500 dates into an offscreen image: the UI-thread cost
// of showing a long backtest. Runs on the offscreen platform.
#include <QApplication>
#include <QChart>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>

#include "components/shouyi_chart.h"
#include "controller/shouyili_daterange_ctl.h"
#include "registry.h"

namespace {

QJsonObject returnsData(int dates, int columns, double drift) {
    QJsonArray dateTexts;
    QJsonArray rows;
    const QDate first(2014, 1, 2);
    for (int k = 0; k < dates; ++k) {
        dateTexts.append(first.addDays(k).toString(QStringLiteral("yyyy-MM-dd")));
        QJsonArray row;
        for (int i = 0; i < columns; ++i)
            row.append(drift * k * (1 + i) / dates + 0.05 * std::sin(k / 40.0 + i));
        rows.append(row);
    }
    QJsonArray names;
    QJsonArray stat;
    for (int i = 0; i < columns; ++i) {
        const QString name = i == 0 ? QStringLiteral("组合") : QStringLiteral("指数%1").arg(i);
        names.append(name);
        stat.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("Total"), 10.0 + i},
                                {QStringLiteral("AnnRet"), 2.5}, {QStringLiteral("MaxDD"), -12.0},
                                {QStringLiteral("AnnVol"), 18.25}, {QStringLiteral("Calmar"), 0.2}});
    }
    const QJsonObject values{{QStringLiteral("columns"), names}, {QStringLiteral("data"), rows}};
    return {{QStringLiteral("chart_data"),
             QJsonObject{{QStringLiteral("huice_dates"), dateTexts}, {QStringLiteral("huice_values"), values}}},
            {QStringLiteral("huice_stat"), stat}};
}

// Lets the 150 ms line animation finish so that the image shows the final lines.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

void drawInto(QWidget &widget, QImage &image) {
    image.fill(Qt::white);
    QPainter painter(&image);
    widget.render(&painter);
}

// Drawing the chart as it stands (a repaint).
void BM_ShouyiChartDraw(benchmark::State &state) {
    ShouyiChart chart(returnsData(2500, 12, 0.6), {});
    chart.resize(800, 900);
    chart.show();
    settle();
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        drawInto(chart, image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ShouyiChartDraw)->Unit(benchmark::kMillisecond);

// New data from the owner, then the first drawing of it (animation off: the final lines at once).
void BM_ShouyiChartNewDataAndDraw(benchmark::State &state) {
    const QJsonObject first = returnsData(2500, 12, 0.6);
    const QJsonObject second = returnsData(2500, 12, -0.3);
    ShouyiChart chart(first, {});
    chart.chart()->setAnimationOptions(QChart::NoAnimation);
    chart.resize(800, 900);
    chart.show();
    settle();
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    bool flip = false;
    for (auto _ : state) {
        chart.setData((flip = !flip) ? second : first);
        drawInto(chart, image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ShouyiChartNewDataAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Registry::put(std::make_unique<ShouyiliDateRangeController>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
