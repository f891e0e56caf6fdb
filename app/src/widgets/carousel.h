#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QParallelAnimationGroup;
class QToolButton;

// Pages shown one at a time across the widget, sliding sideways from one to the next. It wraps
// around at both ends, can advance by itself at an interval, and stops doing so for good once the
// user has moved it (arrow buttons at its sides, or a sideways drag).
class Carousel : public QWidget {
    Q_OBJECT
public:
    explicit Carousel(QWidget *parent = nullptr);
    ~Carousel() override;

    // The carousel takes ownership of `page`. The first page added is shown first.
    void addPage(QWidget *page);
    [[nodiscard]] int count() const { return static_cast<int>(pages_.size()); }
    [[nodiscard]] int currentIndex() const { return current_; }
    [[nodiscard]] QWidget *currentPage() const;

    // Advance by one every `ms` milliseconds; 0 switches it off. Has no effect once the user
    // has moved the carousel.
    void setAutoAdvanceInterval(int ms);
    [[nodiscard]] bool isAutoAdvancing() const { return autoTimer_.isActive(); }
    // Length of the slide from one page to the next; 0 switches pages at once.
    void setSlideDuration(int ms) { slideMs_ = ms; }

    // Moves by `steps` (negative: back), wrapping around; the user's moves go through userMove.
    void move(int steps);

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void userMove(int steps);
    void slideTo(int index, int direction);
    void layoutPages();
    QToolButton *arrowButton(bool forward);

    QList<QWidget *> pages_;
    int current_ = -1;
    int slideMs_ = 300;
    bool userMoved_ = false;
    QTimer autoTimer_;
    QPointer<QParallelAnimationGroup> slide_;
    QToolButton *previous_;
    QToolButton *next_;
    QPoint pressAt_;
};
