// The reference: a minimal Qt Widgets window holding one Qt Charts line chart, measured the same
// way as the client.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QLineSeries>

#include "startup_report.h"

int main(int argc, char *argv[]) {
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    auto *series = new QLineSeries;
    for (int i = 0; i < 100; ++i)
        series->append(i, i % 7);
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->createDefaultAxes();
    QChartView view(chart);
    view.resize(800, 800);
    view.show();
    reportWhenShown(clock, [&view]() -> QWidget * { return view.isVisible() ? &view : nullptr; });
    return QApplication::exec();
}
