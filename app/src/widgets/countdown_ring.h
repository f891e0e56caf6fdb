#pragma once

#include <QWidget>

// A circular progress ring filled to value ÷ maximum, with the value as a number in its centre.
class CountdownRing : public QWidget {
    Q_OBJECT
public:
    explicit CountdownRing(int maximum, QWidget *parent = nullptr);

    void setValue(int value);
    [[nodiscard]] int value() const { return value_; }
    [[nodiscard]] QSize sizeHint() const override { return {35, 35}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int maximum_;
    int value_ = 0;
};
