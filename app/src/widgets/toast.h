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
    enum class Kind { Info, Error };

    explicit Toast(QWidget *window);
    ~Toast() override;

    // Shows `text` for `seconds`, or longer when the text needs more time to be read. An error
    // has its own sign and colour.
    void show(const QString &text, double seconds, Kind kind = Kind::Info);

    // The text on screen, "" when no toast shows.
    [[nodiscard]] QString currentText() const { return current_; }
    [[nodiscard]] Kind currentKind() const { return kind_; }
    // How long its caller asked the toast on screen to show, in seconds.
    [[nodiscard]] double currentSeconds() const { return asked_; }
    // How long it shows: longer than asked when its text takes longer to read.
    [[nodiscard]] double shownSeconds() const { return timer_.interval() / 1000.0; }

Q_SIGNALS:
    void shown(const QString &text);
    void gone(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Request {
        QString text;
        double seconds;
        Kind kind;
    };
    void showNext();
    void fadeOut();
    void finish();
    // Sizes the toast for its text and the window, and sets it near the window's bottom.
    void place();

    QPointer<QWidget> window_;
    QWidget *view_ = nullptr;
    QLabel *icon_ = nullptr;
    QLabel *label_ = nullptr;
    QGraphicsOpacityEffect *opacity_ = nullptr;
    QPropertyAnimation *fade_ = nullptr;
    QTimer timer_;
    QQueue<Request> queue_;
    QString current_;
    Kind kind_ = Kind::Info;
    double asked_ = 0;
    bool showing_ = false;
};
