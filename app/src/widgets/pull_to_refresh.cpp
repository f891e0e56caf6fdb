/*
 * Puts a strip of zero height above the content and grows it as the mouse drags down. An event
 * filter on the content and its descendants feeds presses, moves and releases to the handlers,
 * which move the phase from Idle through Pulling to Refreshing. The owner's answer then leads back
 * to Idle, either directly or through Completed and a timer. Phase, strip height and visible face
 * change together in setPhase. Events that belong to a pull are withheld from the content; the
 * others reach it as usual.
 */
#include "widgets/pull_to_refresh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <algorithm>
#include <exception>

#include "widgets/busy_indicator.h"

namespace {

const QColor grey(0x9E, 0x9E, 0x9E);
constexpr int maxStripHeight = 100;
constexpr int dropRadius = 12;
// A press that moves less than this stays a tap on the content.
constexpr int dragThreshold = 10;

// The strip follows the finger at half its pace, as an elastic edge does.
int stripHeightFor(int pulled) { return std::clamp(pulled / 2, 0, maxStripHeight); }

QPixmap tickPixmap() {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3, 9.5), QPointF(7.5, 14), QPointF(15, 5)}));
    return pixmap;
}

}  // namespace

// A grey drop hanging from the top of the strip: round at first, its tail stretching as the
// strip grows.
class WaterDrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The shape follows the widget's height. At 60 px the stretch is 60 - 8 - 24 - 8 = 20, the
    // tail 12 * (1 - 0.25) = 9 and the tip lies at 52. Up to 40 px there is no stretch; from 96 px
    // the tail stops narrowing at 3.6.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal cx = width() / 2.0;
        const qreal top = 8;
        const qreal stretch = std::max<qreal>(0, height() - top - 2 * dropRadius - 8);
        const qreal tail = dropRadius * (1.0 - std::min<qreal>(stretch / 80.0, 0.7));
        QPainterPath path;
        path.moveTo(cx - dropRadius, top + dropRadius);
        // Starts at the left (180 degrees) and runs clockwise over the top to the right side; the
        // two curves below meet at the tip and close the outline.
        path.arcTo(QRectF(cx - dropRadius, top, 2 * dropRadius, 2 * dropRadius), 180, -180);
        const qreal bottom = top + 2 * dropRadius + stretch;
        path.cubicTo(cx + dropRadius, top + dropRadius + stretch / 2, cx + tail, bottom - tail, cx, bottom);
        path.cubicTo(cx - tail, bottom - tail, cx - dropRadius, top + dropRadius + stretch / 2, cx - dropRadius,
                     top + dropRadius);
        p.setPen(Qt::NoPen);
        p.setBrush(grey);
        p.drawPath(path);
    }
};

PullToRefresh::PullToRefresh(QWidget *content, QScrollBar *rows, QWidget *parent)
    : QWidget(parent), rows_(rows), strip_(new QWidget(this)), faces_(new QStackedWidget(strip_)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    strip_->setObjectName(QStringLiteral("pullStrip"));
    strip_->setFixedHeight(0);
    auto *stripLayout = new QVBoxLayout(strip_);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(faces_);

    drop_ = new WaterDrop(faces_);
    drop_->setObjectName(QStringLiteral("waterDrop"));
    faces_->addWidget(drop_);
    auto *spinning = new QWidget(faces_);
    auto *spinningLayout = new QHBoxLayout(spinning);
    spinner_ = new BusyIndicator(spinning);
    spinner_->setFixedSize(28, 28);
    spinningLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    faces_->addWidget(spinning);
    completed_ = new QWidget(faces_);
    completed_->setObjectName(QStringLiteral("refreshCompleted"));
    auto *completedLayout = new QHBoxLayout(completed_);
    completedLayout->addStretch();
    auto *tick = new QLabel(completed_);
    tick->setPixmap(tickPixmap());
    completedLayout->addWidget(tick);
    auto *text = new QLabel(QStringLiteral("刷新完成"), completed_);
    text->setObjectName(QStringLiteral("refreshCompletedText"));
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(grey.name()));
    completedLayout->addWidget(text);
    completedLayout->addStretch();
    faces_->addWidget(completed_);

    layout->addWidget(strip_);
    layout->addWidget(content, 1);
    watch(content);
    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(completedMs);
    // Completed ends only through this timer, and until then a new press starts no pull.
    connect(&closeTimer_, &QTimer::timeout, this, [this] { setPhase(Phase::Idle, 0); });
}

void PullToRefresh::watch(QWidget *widget) {
    // Presses land on the innermost widget (a table's viewport), so every part of the content
    // reports to the strip.
    widget->installEventFilter(this);
    // The search is recursive but covers only the children that exist at this call; widgets added
    // to the content later are not watched.
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool PullToRefresh::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Global positions are used because the content moves down as the strip grows, which would
        // shift local ones under a still finger.
        return mouse->button() == Qt::LeftButton && onPress(mouse->globalPosition().toPoint());
    }
    case QEvent::MouseMove:
        return onMove(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && onRelease();
    default:
        return false;
    }
}

bool PullToRefresh::onPress(const QPoint &globalPos) {
    // Without a scroll bar, or once it is destroyed, the content counts as being at the top.
    const bool atTop = !rows_ || rows_->value() == rows_->minimum();
    // Any other press clears the start, so its moves are ignored even if the list reaches the top
    // or the phase turns Idle while the button is down.
    pressY_ = atTop && phase_ == Phase::Idle ? std::optional(globalPos.y()) : std::nullopt;
    return false;  // a press alone is still the content's: it may become a tap
}

bool PullToRefresh::onMove(const QPoint &globalPos) {
    if (!pressY_)
        return false;
    // A pull of 130 px gives (130 - 10) / 2 = 60, just enough to trigger; from 210 px on the strip
    // stays at 100.
    const int height = stripHeightFor(globalPos.y() - *pressY_ - dragThreshold);
    // Small or upward moves stay with the content only before a pull has begun. Once Pulling,
    // moving back up shrinks the strip to 0 and the event is still taken, so the release does not
    // become a tap.
    if (height <= 0 && phase_ == Phase::Idle)
        return false;
    setPhase(Phase::Pulling, height);
    return true;
}

bool PullToRefresh::onRelease() {
    pressY_.reset();
    if (phase_ != Phase::Pulling)
        return false;
    if (strip_->height() >= triggerHeight) {
        // The phase is set before the signal, so a handler may call refreshCompleted or
        // refreshFailed at once and find Refreshing. A strip pulled further shrinks back to 60 px.
        setPhase(Phase::Refreshing, triggerHeight);
        Q_EMIT refreshRequested();
    } else {
        setPhase(Phase::Idle, 0);
    }
    return true;  // the pull was no tap on the content
}

void PullToRefresh::refreshCompleted() {
    // A late or repeated report is ignored and cannot reopen a closed strip.
    if (phase_ != Phase::Refreshing)
        return;
    setPhase(Phase::Completed, triggerHeight);
    closeTimer_.start();
}

void PullToRefresh::refreshFailed() {
    if (phase_ == Phase::Refreshing)
        setPhase(Phase::Idle, 0);
}

QCoro::Task<> PullToRefresh::follow(QCoro::Task<> reload) {
    // The widget may be destroyed while the reload is awaited; the QPointer then turns null and
    // the failure is dropped.
    const QPointer<PullToRefresh> self(this);
    try {
        // A failed reload rethrows its exception here. Only those derived from std::exception are
        // handled; others pass on to whoever awaits this task.
        co_await std::move(reload);
    } catch (const std::exception &) {
        if (self)
            self->refreshFailed();
    }
}

void PullToRefresh::setPhase(Phase phase, int stripHeight) {
    phase_ = phase;
    strip_->setFixedHeight(stripHeight);
    switch (phase) {
    // Idle also selects the drop, unseen at height 0, so the next pull starts with the right face.
    case Phase::Idle:
    case Phase::Pulling: faces_->setCurrentWidget(drop_); break;
    // The stack's page is the spinner's parent, which centres it; the spinner itself is no page of
    // the stack.
    case Phase::Refreshing: faces_->setCurrentWidget(spinner_->parentWidget()); break;
    case Phase::Completed: faces_->setCurrentWidget(completed_); break;
    }
    drop_->update();
}
