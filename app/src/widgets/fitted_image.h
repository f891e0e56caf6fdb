#pragma once

#include <QIcon>
#include <QWidget>

// A built-in image drawn as large as fits the widget, keeping its proportions, centred.
// Vector images are drawn afresh at each size, so they stay sharp.
class FittedImage : public QWidget {
    Q_OBJECT
public:
    explicit FittedImage(const QString &resource, QWidget *parent = nullptr);

    [[nodiscard]] const QString &resource() const { return resource_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString resource_;
    QIcon image_;
};
