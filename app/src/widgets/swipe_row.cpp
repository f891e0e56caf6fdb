#include "widgets/swipe_row.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

#include "widgets/context_menu.h"

namespace {

constexpr int dragThreshold = 8;  // pixels a press may wander and still be a tap
constexpr int iconSize = 20;

QToolButton *actionButton(const SwipeRow::Action &action, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(action.objectName);
    button->setText(action.text);
    button->setIcon(action.icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; border: none; }")
                              .arg(action.background.name()));
    return button;
}

}  // namespace

SwipeRow::SwipeRow(QWidget *content, QList<Action> actions, double share, QWidget *parent)
    : QWidget(parent), content_(content), actions_(new QWidget(this)), share_(share) {
    auto *layout = new QHBoxLayout(actions_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (Action &action : actions) {
        QToolButton *button = actionButton(action, actions_);
        const auto closeThenRun = [this, run = std::move(action.run)] {
            // Closed first: the action may reload the list and take this row away.
            close();
            if (run)
                run();
        };
        connect(button, &QToolButton::clicked, this, closeThenRun);
        ContextMenu::of(this).add(action.menuText.isEmpty() ? action.text : action.menuText, closeThenRun);
        layout->addWidget(button);
    }
    content_->setParent(this);
    content_->raise();
    actions_->hide();
    setSizePolicy(content_->sizePolicy());
}

int SwipeRow::actionsWidth() const { return qRound(width() * share_); }

QSize SwipeRow::sizeHint() const { return content_->sizeHint(); }

QSize SwipeRow::minimumSizeHint() const { return content_->minimumSizeHint(); }

bool SwipeRow::hasHeightForWidth() const { return content_->hasHeightForWidth(); }

int SwipeRow::heightForWidth(int width) const { return content_->heightForWidth(width); }

bool SwipeRow::event(QEvent *event) {
    // The content is placed by hand, so its wish for another size reaches the row as a request.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void SwipeRow::resizeEvent(QResizeEvent *) {
    if (isOpen())
        offset_ = actionsWidth();
    place();
}

void SwipeRow::setOffset(int offset) {
    const bool wasOpen = isOpen();
    offset_ = std::clamp(offset, 0, actionsWidth());
    place();
    // While open, a press anywhere else closes the row, as a click beside a menu closes it.
    if (isOpen() != wasOpen) {
        if (isOpen())
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
}

bool SwipeRow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && isOpen()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A press on the row passes its ancestors too, on its way up: judged by where it lands.
        const QPoint at = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition()).toPoint();
        if (widget != this && !isAncestorOf(widget) && !rect().contains(at))
            close();
    }
    return QWidget::eventFilter(watched, event);
}

void SwipeRow::place() {
    content_->setGeometry(-offset_, 0, width(), height());
    actions_->setGeometry(width() - actionsWidth(), 0, actionsWidth(), height());
    actions_->setVisible(offset_ > 0);
}

void SwipeRow::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        pressAt_ = event->globalPosition();
        pressOffset_ = offset_;
        dragging_ = false;
        moved_ = false;
    }
    event->ignore();
}

void SwipeRow::mouseMoveEvent(QMouseEvent *event) {
    if (!pressAt_) {
        event->ignore();
        return;
    }
    const QPointF shift = event->globalPosition() - *pressAt_;
    if (!dragging_ && !moved_) {
        if (std::abs(shift.x()) > dragThreshold && std::abs(shift.x()) > std::abs(shift.y()))
            dragging_ = true;
        else if (shift.manhattanLength() > dragThreshold)
            moved_ = true;  // up or down: a scroll or a pull of the list, not this row's
    }
    if (!dragging_) {
        event->ignore();
        return;
    }
    setOffset(pressOffset_ - qRound(shift.x()));
    event->accept();
}

void SwipeRow::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressAt_) {
        event->ignore();
        return;
    }
    pressAt_.reset();
    if (dragging_) {
        setOffset(offset_ * 2 > actionsWidth() ? actionsWidth() : 0);
        event->accept();
        return;
    }
    event->ignore();
    if (moved_)
        return;
    if (isOpen())
        close();
    else
        Q_EMIT tapped();  // last: the tap may open another screen or redraw the list
}
