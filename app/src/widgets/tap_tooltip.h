#pragma once

#include <QLabel>
#include <QTimer>

// The tooltip of a touch chart: shown where the user taps or long-presses inside its host, white
// bold text on a dark rounded box, for a few seconds; the next tap moves it.
class TapTooltip : public QLabel {
    Q_OBJECT
public:
    static constexpr int shownMs = 3000;

    explicit TapTooltip(QWidget *host);

    // Centres the tip above `anchor` (host coordinates), kept inside the host.
    void showAt(const QString &text, const QPoint &anchor);

private:
    QTimer hideTimer_;
};
