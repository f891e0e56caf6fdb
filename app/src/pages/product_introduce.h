#pragma once

#include <QWidget>

class Carousel;

// The "理财记账" tab for visitors: five pictures of what the app does, advancing by themselves,
// over a band that leads to the login.
class ProductIntroduce : public QWidget {
    Q_OBJECT
public:
    static constexpr int imageCount = 5;
    static constexpr int autoAdvanceMs = 3000;

    explicit ProductIntroduce(QWidget *parent = nullptr);

    [[nodiscard]] Carousel &carousel() const { return *carousel_; }

private:
    QWidget *buildBand();

    Carousel *carousel_;
};
