#include "pages/uc/avatar.h"

#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>

#include "build_settings.h"
#include "pages/uc/avatar_change.h"

namespace {

QString &hostOverride() {
    static QString host;
    return host;
}

// One transport for every avatar on screen; it lives as long as the app.
QNetworkAccessManager &imageNetwork() {
    static auto *network = new QNetworkAccessManager(qApp);
    return *network;
}

}  // namespace

Avatar::Avatar(const QString &path, int width, int height, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("avatar"));
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    if (path.isEmpty())
        image_ = QIcon(defaultImage).pixmap(QSize(width, height) * 2).toImage();
    else
        load(path);
}

Avatar::~Avatar() {
    if (reply_)
        reply_->abort();
}

QString Avatar::imageUrl(const QString &path) {
    const QString &host = hostOverride();
    return (host.isEmpty() ? QString::fromUtf8(build_settings::imageHost) : host) + path;
}

void Avatar::setImageHostForTesting(const QString &host) { hostOverride() = host; }

void Avatar::load(const QString &path) {
    QNetworkReply *reply = imageNetwork().get(QNetworkRequest(QUrl(imageUrl(path))));
    reply_ = reply;
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply->error() != QNetworkReply::NoError)
            return;  // a picture that cannot be fetched leaves the grey circle
        if (QImage image = decode(reply->readAll()); !image.isNull()) {
            image_ = std::move(image);
            update();
            Q_EMIT loaded();
        }
    });
}

QImage Avatar::decode(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > largestSide || size.height() > largestSide)
        return {};
    return reader.read();
}

void Avatar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.setClipPath(circle);
    painter.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
    if (image_.isNull())
        return;
    // Cover: scale until both sides fill the widget, then keep the centre.
    const QSizeF covered = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - covered.width()) / 2, (height() - covered.height()) / 2, covered.width(),
                        covered.height());
    painter.drawImage(target, image_);
    // A faint rim, so a picture with a white edge still reads as a circle on a white band.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void Avatar::mousePressEvent(QMouseEvent *event) { event->accept(); }  // the tap is the avatar's, not its row's

void Avatar::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        startAvatarChange(this);
}
