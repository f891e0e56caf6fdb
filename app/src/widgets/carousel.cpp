/*
 * Shows one page of a list and slides to others. Arrow clicks and drags go through userMove, which
 * ends auto-advance for good, while the timer calls move directly; both lead to slideTo, which
 * sets the new index and emits currentChanged before any animation. layoutPages then puts the
 * pages in their resting state: the current one fills the widget and the others are hidden.
 */
#include "widgets/carousel.h"

#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QTransform>

#include "utils/icons.h"

namespace {

constexpr int arrowSize = 30;
// A drag sideways by more than this many pixels moves the carousel by one.
constexpr int swipeDistance = 40;

QIcon arrowIcon(bool forward) {
    QPixmap pixmap = iconPixmap(IconKind::Back, arrowSize, Qt::white);
    // The forward arrow is the back arrow mirrored, so the two always match.
    if (forward)
        pixmap = pixmap.transformed(QTransform().scale(-1, 1));
    return QIcon(pixmap);
}

}  // namespace

Carousel::Carousel(QWidget *parent)
    : QWidget(parent), previous_(arrowButton(false)), next_(arrowButton(true)) {
    setObjectName(QStringLiteral("carousel"));
    connect(&autoTimer_, &QTimer::timeout, this, [this] { move(1); });
}

Carousel::~Carousel() { autoTimer_.stop(); }

QToolButton *Carousel::arrowButton(bool forward) {
    auto *button = new QToolButton(this);
    button->setObjectName(forward ? QStringLiteral("carouselNext") : QStringLiteral("carouselPrevious"));
    button->setIcon(arrowIcon(forward));
    button->setIconSize(QSize(arrowSize - 8, arrowSize - 8));
    button->setFixedSize(arrowSize, arrowSize);
    button->setCursor(Qt::PointingHandCursor);
    // A dark disc, so the white arrow reads on light and dark pages alike.
    button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 70); border: none; "
                                         "border-radius: 15px; } QToolButton:hover { background: rgba(0, 0, 0, 110); }"));
    connect(button, &QToolButton::clicked, this, [this, forward] { userMove(forward ? 1 : -1); });
    return button;
}

void Carousel::addPage(QWidget *page) {
    page->setParent(this);
    pages_.append(page);
    // An index of -1 means there are no pages yet; the first page makes it valid.
    if (current_ < 0) {
        current_ = 0;
        Q_EMIT currentChanged(0);
    }
    layoutPages();
}

QWidget *Carousel::currentPage() const { return current_ < 0 ? nullptr : pages_.at(current_); }

void Carousel::setAutoAdvanceInterval(int ms) {
    autoTimer_.stop();
    if (ms > 0 && !userMoved_)
        autoTimer_.start(ms);
}

// Hides QWidget::move, so a plain call on a Carousel changes the page, not the widget's position.
void Carousel::move(int steps) {
    if (pages_.size() < 2 || steps == 0)
        return;
    const int n = count();
    // Adding n before the second remainder keeps backward steps in range: with 3 pages, from page
    // 0 by -1, -1 % 3 is -1, then (-1 + 3) % 3 is 2.
    slideTo(((current_ + steps) % n + n) % n, steps > 0 ? 1 : -1);
}

void Carousel::userMove(int steps) {
    userMoved_ = true;
    autoTimer_.stop();
    move(steps);
}

void Carousel::slideTo(int index, int direction) {
    // A slide still running ends where it was going before the next one starts.
    if (slide_) {
        // Jumping to the end stops the group and emits finished, so layoutPages runs here.
        // DeleteWhenStopped only schedules the deletion, so the group still exists and is deleted
        // at once.
        slide_->setCurrentTime(slide_->totalDuration());
        delete slide_;
    }
    QWidget *from = pages_.at(current_);
    QWidget *to = pages_.at(index);
    // Set before the animation, so a move made during the slide counts from the page coming in.
    current_ = index;
    Q_EMIT currentChanged(index);
    if (slideMs_ <= 0) {
        layoutPages();
        return;
    }
    const int w = width();
    // The new page starts one width away on the side it enters from: moving forward it begins at x
    // = w while the old page leaves for -w.
    to->setGeometry(rect().translated(direction * w, 0));
    to->show();
    auto *group = new QParallelAnimationGroup(this);
    for (auto [page, endX] : {std::pair{from, -direction * w}, std::pair{to, 0}}) {
        // Without a start value, each page slides from where it stands when the group starts.
        auto *animation = new QPropertyAnimation(page, "pos", group);
        animation->setDuration(slideMs_);
        animation->setEndValue(QPoint(endX, 0));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        group->addAnimation(animation);
    }
    connect(group, &QAbstractAnimation::finished, this, &Carousel::layoutPages);
    slide_ = group;
    // The group deletes itself when done, which clears the QPointer slide_ and marks that no slide
    // is running.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void Carousel::layoutPages() {
    for (int i = 0; i < count(); ++i) {
        pages_.at(i)->setGeometry(rect());
        pages_.at(i)->setVisible(i == current_);
    }
    const int y = (height() - arrowSize) / 2;
    previous_->move(8, y);
    next_->move(width() - arrowSize - 8, y);
    previous_->setVisible(count() > 1);
    next_->setVisible(count() > 1);
    // An added page is stacked above its older siblings, so the arrows are raised again to stay
    // visible and clickable.
    previous_->raise();
    next_->raise();
}

void Carousel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The slide's end positions were worked out for the old width, so it is finished before the
    // pages take the new size.
    if (slide_)
        slide_->setCurrentTime(slide_->totalDuration());
    layoutPages();
}

void Carousel::mousePressEvent(QMouseEvent *event) {
    pressAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void Carousel::mouseReleaseEvent(QMouseEvent *event) {
    const int dx = event->position().toPoint().x() - pressAt_.x();
    // Dragging to the left brings the next page in from the right.
    if (std::abs(dx) > swipeDistance)
        userMove(dx < 0 ? 1 : -1);
    QWidget::mouseReleaseEvent(event);
}
