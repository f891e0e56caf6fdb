#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QVariantMap>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ExpantionTitleCard;
class HangQingDashbordState;
class HangQingZijinChart;
class QLabel;
class QVBoxLayout;

// The market centre's dashboard: the notice line, the four groups of built-in instruments, the
// turnover and fund flows, and the northbound card. Its timers run while it exists.
class HangQingDashbord : public QWidget {
    Q_OBJECT
public:
    static constexpr int itemWidth = 85;

    explicit HangQingDashbord(QWidget *parent = nullptr);

    [[nodiscard]] HangQingDashbordState &state() const { return *state_; }

    // Opens the index detail of an item that has a provider; other items do nothing.
    void openItem(const QJsonObject &item);

    static QString turnoverText(const QString &turnover);
    // The change as a plain decimal with "%": 1.23%, 0.0%.
    static QString zdfText(double zdf);

Q_SIGNALS:
    // The index detail was opened with these arguments.
    void detailOpened(const QVariantMap &args);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ItemLabels {
        QLabel *zdf;
        QLabel *price;
        QColor color;  // invalid until drawn
    };

    QWidget *createGroupItem(int group);
    QWidget *createItemColum(const QJsonObject &item, int group, int index);
    ExpantionTitleCard *createNorthCard();
    void redraw();
    void redrawNotice();
    void redrawClock();
    QCoro::Task<> openAfterFirstPaint();

    HangQingDashbordState *state_;
    QVBoxLayout *content_ = nullptr;
    QWidget *notice_ = nullptr;
    QJsonObject shownNotice_;
    QList<QList<ItemLabels>> itemLabels_;
    QLabel *clock_ = nullptr;
    QLabel *turnover_ = nullptr;
    HangQingZijinChart *zijinChart_ = nullptr;
};
