#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>

// Polls until `shown` gives a visible widget, lets it paint once, then prints
// "ready_ms=… peak_rss_kb=…" and quits the application.
inline void reportWhenShown(QElapsedTimer &clock, std::function<QWidget *()> shown) {
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [&clock, shown, poll] {
        QWidget *widget = shown();
        if (!widget)
            return;
        poll->stop();
        widget->window()->grab();  // one full paint of the window
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        QByteArray peak;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first();
        std::printf("ready_ms=%lld peak_rss_kb=%s\n", static_cast<long long>(clock.elapsed()), peak.constData());
        std::fflush(stdout);
        QApplication::quit();
    });
    poll->start(1);
}
