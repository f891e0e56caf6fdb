#include "pages/uc/crop_image.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "components/layout/app_bar.h"
#include "controller/userinfo_ctl.h"
#include "navigator.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"

namespace {

// From (200, 200) to (500, 500) between pixels: pixels 200 to 499 inclusive, 300 across.
const QRect startFrame(QPoint(200, 200), QPoint(499, 499));
constexpr int minimumSide = 10;    // image pixels: a frame the user can still grab
constexpr qreal gripReach = 12;    // screen pixels around an edge that take hold of it
constexpr qreal dotDiameter = 8;
constexpr int shadeAlpha = 150;
// An avatar is shown at most some 100 pixels across: a larger cut is scaled down to this before
// it is sent, which also keeps a photo's PNG well inside the server's size limit.
constexpr int uploadedSide = 512;

}  // namespace

Qt::CursorShape CropArea::cursorFor(int grip) {
    switch (grip) {
    case Left | Top:
    case Right | Bottom:
        return Qt::SizeFDiagCursor;
    case Right | Top:
    case Left | Bottom:
        return Qt::SizeBDiagCursor;
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case Whole:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

CropArea::CropArea(QImage image, QWidget *parent) : QWidget(parent), image_(std::move(image)) {
    frame_ = startFrame.intersected(image_.rect());
    // Too small for the usual frame, or cut by the image thinner than a frame may be: all of it,
    // so that every frame is at least as wide and high as a drag keeps it.
    if (frame_.width() < std::min(minimumSide, image_.width()) || frame_.height() < std::min(minimumSide, image_.height()))
        frame_ = image_.rect();
    setMinimumSize(100, 100);
    setMouseTracking(true);  // the cursor shows what a press would take hold of
}

QRectF CropArea::imageArea() const {
    if (image_.isNull())
        return {};
    const QSizeF shown = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return {QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

QRectF CropArea::frameOnScreen() const {
    const QRectF area = imageArea();
    const qreal scale = area.width() / image_.width();
    return {area.topLeft() + QPointF(frame_.topLeft()) * scale, QSizeF(frame_.size()) * scale};
}

void CropArea::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = imageArea();
    painter.drawImage(area, image_);
    const QRectF frame = frameOnScreen();
    QPainterPath outside;
    outside.addRect(area);
    outside.addRect(frame);  // odd-even fill: the frame stays clear
    painter.fillPath(outside, QColor(0, 0, 0, shadeAlpha));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (const QPointF &corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
        painter.drawEllipse(corner, dotDiameter / 2, dotDiameter / 2);
}

int CropArea::gripAt(const QPointF &point) const {
    const QRectF frame = frameOnScreen();
    if (!frame.adjusted(-gripReach, -gripReach, gripReach, gripReach).contains(point))
        return None;
    int grip = None;
    if (std::abs(point.x() - frame.left()) <= gripReach)
        grip |= Left;
    else if (std::abs(point.x() - frame.right()) <= gripReach)
        grip |= Right;
    if (std::abs(point.y() - frame.top()) <= gripReach)
        grip |= Top;
    else if (std::abs(point.y() - frame.bottom()) <= gripReach)
        grip |= Bottom;
    return grip == None ? Whole : grip;
}

QRect CropArea::dragged(QPoint delta) const {
    const QRect start = frameAtPress_;
    if (grip_ == Whole)
        return {QPoint(std::clamp(start.left() + delta.x(), 0, image_.width() - start.width()),
                       std::clamp(start.top() + delta.y(), 0, image_.height() - start.height())),
                start.size()};
    // Edges as positions between pixels: the frame covers [left, right) × [top, bottom).
    const int minWidth = std::min(minimumSide, image_.width());
    const int minHeight = std::min(minimumSide, image_.height());
    int left = start.left(), top = start.top();
    int right = left + start.width(), bottom = top + start.height();
    if (grip_ & Left)
        left = std::clamp(left + delta.x(), 0, right - minWidth);
    if (grip_ & Right)
        right = std::clamp(right + delta.x(), left + minWidth, image_.width());
    if (grip_ & Top)
        top = std::clamp(top + delta.y(), 0, bottom - minHeight);
    if (grip_ & Bottom)
        bottom = std::clamp(bottom + delta.y(), top + minHeight, image_.height());
    return {left, top, right - left, bottom - top};
}

void CropArea::mousePressEvent(QMouseEvent *event) {
    grip_ = gripAt(event->position());
    pressedAt_ = event->position();
    frameAtPress_ = frame_;
}

void CropArea::mouseMoveEvent(QMouseEvent *event) {
    if (grip_ == None || image_.isNull()) {
        setCursor(cursorFor(gripAt(event->position())));
        return;
    }
    // Measured from the press, so rounding to whole image pixels never adds up over a drag.
    const qreal scale = imageArea().width() / image_.width();
    frame_ = dragged(((event->position() - pressedAt_) / scale).toPoint());
    update();
}

void CropArea::mouseReleaseEvent(QMouseEvent *) { grip_ = None; }

CropImage::CropImage(QImage image, QWidget *parent) : QWidget(parent), area_(new CropArea(std::move(image))) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(QStringLiteral("图片裁剪")));
    area_->setObjectName(QStringLiteral("cropArea"));
    layout->addWidget(area_, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 10, 10, 10);
    confirm_ = new QPushButton(QStringLiteral("确认"), this);
    confirm_->setObjectName(QStringLiteral("cropConfirm"));
    bottom->addStretch(1);
    bottom->addWidget(confirm_);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    connect(confirm_, &QPushButton::clicked, this, &CropImage::confirm);
}

QCoro::Task<> CropImage::confirm() {
    // One upload at a time: each that succeeds closes a page, a second one the page below.
    confirm_->setEnabled(false);
    const QPointer<CropImage> self(this);
    try {
        co_await upload(croppedPng());
    } catch (...) {
        if (self)
            confirm_->setEnabled(true);  // refused: the user may try again
        throw;
    }
}

QByteArray CropImage::croppedPng() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage cut = area_->cropped();
    if (cut.width() > uploadedSide || cut.height() > uploadedSide)
        cut = cut.scaled(uploadedSide, uploadedSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cut.save(&buffer, "PNG");
    return bytes;
}

QCoro::Task<> CropImage::upload(QByteArray bytes) {
    co_await guarded(this, [&bytes] { return Registry::find<HttpService>().uploadFile(bytes); });
    Registry::find<UserInfoController>().refreshUserInfo();  // the new avatar shows when it arrives
    Registry::find<Navigator>().back();
}
