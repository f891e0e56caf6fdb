#pragma once

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>

class QLabel;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// Short messages near the bottom of a window. Toasts queue: one asked for while another shows
// appears when the earlier one has gone.
class Toast : public QObject {
    Q_OBJECT
public:
    explicit Toast(QWidget *window);
    ~Toast() override;

    void show(const QString &text, double seconds);

    // The text on screen, "" when no toast shows.
    [[nodiscard]] QString currentText() const { return current_; }
    // How long the toast on screen shows, in seconds.
    [[nodiscard]] double currentSeconds() const { return timer_.interval() / 1000.0; }

Q_SIGNALS:
    void shown(const QString &text);
    void gone(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Request {
        QString text;
        double seconds;
    };
    void showNext();
    void fadeOut();
    void finish();
    // Sizes the toast for its text and the window, and sets it near the window's bottom.
    void place();

    QPointer<QWidget> window_;
    QWidget *view_ = nullptr;
    QLabel *label_ = nullptr;
    QGraphicsOpacityEffect *opacity_ = nullptr;
    QPropertyAnimation *fade_ = nullptr;
    QTimer timer_;
    QQueue<Request> queue_;
    QString current_;
    bool showing_ = false;
};
