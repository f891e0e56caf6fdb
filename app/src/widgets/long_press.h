#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

class QAbstractButton;
class QWidget;

// Watches a widget for a long press: the left button held down, without moving away, for the
// platform's press-and-hold time. Each long press emits `longPressed` once.
class LongPress : public QObject {
    Q_OBJECT
public:
    // Watches `target` and is deleted with it.
    explicit LongPress(QWidget *target);

    // The hold time in milliseconds; the platform's by default.
    void setHoldTime(int ms) { timer_.setInterval(ms); }

Q_SIGNALS:
    void longPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer timer_;
    QPoint pressAt_;
};

// Runs `action` on a long press of `button`; the release that ends the press is then no click.
LongPress *onLongPress(QAbstractButton *button, std::function<void()> action);
