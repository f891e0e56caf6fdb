#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QNetworkReply;

// The user's picture as a circle: the built-in default while the path is empty, otherwise the
// image host's file at that path, cropped to cover the widget. A tap starts the avatar change.
class Avatar : public QWidget {
    Q_OBJECT
public:
    static inline const QString defaultImage = QStringLiteral(":/images/uc/default_avatar.svg");
    // The most pixels a side of an image the app decodes for an avatar, as the server allows.
    static constexpr int largestSide = 4096;

    explicit Avatar(const QString &path, int width = 60, int height = 60, QWidget *parent = nullptr);
    ~Avatar() override;

    // Where the picture of `path` is served: the image host followed by the path.
    static QString imageUrl(const QString &path);
    // Tests serve pictures from a loopback host of their own ("" restores the built setting).
    static void setImageHostForTesting(const QString &host);

    [[nodiscard]] const QImage &image() const { return image_; }

    // The picture in `bytes`; a null image when it is none, or when its header gives more than
    // largestSide pixels a side (or no size), which is then never decoded.
    static QImage decode(const QByteArray &bytes);

Q_SIGNALS:
    // A picture from the image host was shown.
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void load(const QString &path);

    QImage image_;
    QPointer<QNetworkReply> reply_;
};
