/*
 * Lets the user tick indices and draws their returns together. The page keeps no ticks of its own:
 * a toggled box goes to ZhishuCompareState::setChecked, whose changed signal runs redraw, which
 * copies the state back into the boxes and shows or hides the chart card. Chart data takes a
 * separate path, through shouyiChanged.
 */
#include "pages/zhishu_compare.h"

#include <QCheckBox>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/layout/title_card.h"
#include "components/shouyi_chart.h"
#include "pages/zhishu_compare_state.h"
#include "pages/zhishu_layout.h"
#include "widgets/flow_layout.h"

namespace {

constexpr int checkWidth = 160;
constexpr int choicesHeight = 130;

}  // namespace

ZhishuComparePage::ZhishuComparePage(QWidget *parent) : QWidget(parent), state_(new ZhishuCompareState(this)) {
    QVBoxLayout *column = createScrollingPage(this, QStringLiteral("指数收益对比"));
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("zhishuChoices"));
    area->setFixedHeight(choicesHeight);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    choices_ = new QWidget;
    new FlowLayout(0, 4, choices_);
    area->setWidget(choices_);
    column->addWidget(new TitleCard(QStringLiteral("选择指数"), area));

    chart_ = new ShouyiChart(state_->shouyiData(), [state = state_](const QString &begin, const QString &end) {
        state->loadShouyidata(begin, end);
    });
    chart_->setObjectName(QStringLiteral("shouyiChart"));
    shouyiCard_ = createShouyiCard(chart_);
    column->addWidget(shouyiCard_);
    column->addSpacing(50);
    column->addStretch();

    connect(state_, &ZhishuCompareState::changed, this, &ZhishuComparePage::redraw);
    connect(state_, &ZhishuCompareState::shouyiChanged, chart_, [this] { chart_->setData(state_->shouyiData()); });
    redraw();
    // The shared range is set before the list is requested, so the first tick already finds dates
    // to compare over.
    state_->open();
    state_->loadZhishuList();
}

void ZhishuComparePage::redraw() {
    const QList<QJsonObject> &list = state_->zhishuList();
    // Boxes are rebuilt only when the count differs. A tick leaves the count alone, so redraw does
    // not delete the box whose toggled signal is still running.
    if (checks_.size() != list.size()) {
        qDeleteAll(checks_);
        checks_.clear();
        for (int i = 0; i < list.size(); ++i) {
            auto *check = new QCheckBox(list[i].value(QStringLiteral("name")).toString(), choices_);
            check->setObjectName(QStringLiteral("zhishu%1").arg(i));
            check->setFixedWidth(checkWidth);
            connect(check, &QCheckBox::toggled, state_, [this, i](bool on) { state_->setChecked(i, on); });
            choices_->layout()->addWidget(check);
            checks_.append(check);
        }
    }
    for (int i = 0; i < checks_.size(); ++i) {
        // Without the blocker, a box that changes here would emit toggled, call the state's
        // setChecked and re-enter redraw.
        const QSignalBlocker quiet(checks_[i]);
        checks_[i]->setChecked(list[i].value(QStringLiteral("checked")).toBool());
    }
    shouyiCard_->setVisible(state_->showsChart());
}
