#pragma once

#include <QLabel>
#include <QTimer>

class QAbstractButton;

// The tooltip of a touch chart: shown where the user taps or long-presses inside its host, white
// bold text on a dark rounded box, for a few seconds; the next tap moves it.
class TapTooltip : public QLabel {
    Q_OBJECT
public:
    static constexpr int shownMs = 3000;

    explicit TapTooltip(QWidget *host);

    enum class Trigger { Click, LongPress };

    // Centres the tip above `anchor` (host coordinates), kept inside the host.
    void showAt(const QString &text, const QPoint &anchor);
    // Shows `text` above `sign` when it is clicked or long-pressed, and as its hover tooltip: a
    // mouse finds by resting what a finger finds by pressing.
    void explain(QAbstractButton *sign, const QString &text, Trigger trigger = Trigger::Click);

private:
    QTimer hideTimer_;
};
