#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QPushButton;

// The image shown as large as the area allows, with a crop frame over it that the user moves by
// its inside and resizes freely by its corners and edges. Outside the frame the image is darkened.
class CropArea : public QWidget {
    Q_OBJECT
public:
    explicit CropArea(QImage image, QWidget *parent = nullptr);

    // In the image's own pixels.
    [[nodiscard]] QRect frame() const { return frame_; }
    // Where the image is drawn, in this widget's coordinates.
    [[nodiscard]] QRectF imageArea() const;
    [[nodiscard]] QImage cropped() const { return image_.copy(frame_); }
    [[nodiscard]] QSize imageSize() const { return image_.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What a drag changes: edges to move (a corner moves two), or the whole frame.
    enum Grip { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, Whole = 16 };

    static Qt::CursorShape cursorFor(int grip);
    [[nodiscard]] QRectF frameOnScreen() const;
    [[nodiscard]] int gripAt(const QPointF &point) const;
    [[nodiscard]] QRect dragged(QPoint delta) const;

    QImage image_;
    QRect frame_;
    int grip_ = None;
    QPointF pressedAt_;
    QRect frameAtPress_;
};

// "图片裁剪": the chosen image with its crop frame; "确认" uploads the cut as the new avatar.
class CropImage : public QWidget {
    Q_OBJECT
public:
    explicit CropImage(QImage image, QWidget *parent = nullptr);

    [[nodiscard]] CropArea &area() const { return *area_; }
    // The image inside the frame, scaled down to at most 512 × 512 keeping its shape, as PNG.
    [[nodiscard]] QByteArray croppedPng() const;

    // Sends the avatar; when it is taken, reloads the user (without waiting) and closes the page.
    QCoro::Task<> upload(QByteArray bytes);

private:
    QCoro::Task<> confirm();

    CropArea *area_;
    QPushButton *confirm_;
};
