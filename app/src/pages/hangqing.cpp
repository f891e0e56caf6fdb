/*
 * Builds the market dashboard as one scrolling column of cards and keeps its labels in step with
 * the state object it owns. The constructor creates the widgets and records the labels that
 * change, then connects the state's signals and draws once; the state is opened after the first
 * paint. From then on changed() leads to redraw(), which writes fresh figures into the existing
 * labels, and ticked() moves just the clock. Taps go the other way, from an event filter on the
 * item columns through openItem() to the navigator. Groups and items are matched to labels by
 * index, so widgets must be created in the state's order.
 */
#include "pages/hangqing.h"

#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "components/layout/expansion_title_card.h"
#include "components/layout/title_card.h"
#include "components/notice.h"
#include "navigator.h"
#include "pages/hangqing_state.h"
#include "pages/hangqing_zijin_chart.h"
#include "pages/north_flow.h"
#include "registry.h"
#include "utils/number_text.h"
#include "utils/text_style.h"
#include "utils/first_paint.h"
#include "utils/theme.h"
#include "utils/utils.h"
#include "widgets/flow_layout.h"

namespace {

const QColor turnoverColor(0x21, 0x96, 0xF3);

// Dynamic properties that createItemColum() sets on a tappable column and eventFilter() reads back
// to find the item behind it.
const char groupProperty[] = "hangqingGroup";
const char indexProperty[] = "hangqingIndex";

// The parent may be null for a label that a layout or card takes over afterwards.
QLabel *centredLabel(int pixelSize, bool bold, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    setTextStyle(label, pixelSize, bold);
    return label;
}

}  // namespace

// The createGroupItem() calls must run in the order 0 to 3, because each appends one list to
// itemLabels_ and redraw() looks the lists up by group number. The state is created before the
// body runs, so its groups can already be read here.
HangQingDashbord::HangQingDashbord(QWidget *parent) : QWidget(parent), state_(new HangQingDashbordState(this)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("hangqingScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *body = new QWidget;
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(5, 0, 5, 0);
    content_->setSpacing(10);
    clock_ = centredLabel(12, false, nullptr);
    clock_->setObjectName(QStringLiteral("marketClock"));
    setTextColor(clock_, theme::flat);
    content_->addWidget(clock_);
    // An empty notice holds the place in the layout, so that redrawNotice() has a widget to
    // replace.
    notice_ = new MessageTips(QString());
    content_->addWidget(notice_);
    content_->addWidget(new TitleCard(HangQingDashbordState::groupTitle(0), createGroupItem(0)));
    content_->addWidget(new TitleCard(HangQingDashbordState::groupTitle(1), createGroupItem(1)));

    turnover_ = centredLabel(14, true, nullptr);
    setTextColor(turnover_, turnoverColor);
    turnover_->setObjectName(QStringLiteral("turnover"));
    zijinChart_ = new HangQingZijinChart;
    content_->addWidget(new ExpantionTitleCard(QStringLiteral("大盘资金"), {turnover_, zijinChart_}, true));
    content_->addWidget(createNorthCard());
    content_->addWidget(new TitleCard(HangQingDashbordState::groupTitle(2), createGroupItem(2)));
    content_->addWidget(new TitleCard(HangQingDashbordState::groupTitle(3), createGroupItem(3)));
    content_->addSpacing(50);
    // Takes up the spare height when the viewport is taller than the cards, so that they stay
    // together at the top.
    content_->addStretch();
    scroll->setWidget(body);

    connect(state_, &HangQingDashbordState::changed, this, &HangQingDashbord::redraw);
    connect(state_, &HangQingDashbordState::ticked, this, &HangQingDashbord::redrawClock);
    // The labels and the chart must exist by now, since redraw() uses them without null checks.
    redraw();
    openAfterFirstPaint();
}

// The first frame shows the groups as they stand; the network (and its TLS set-up) comes after.
QCoro::Task<> HangQingDashbord::openAfterFirstPaint() {
    // The constructor does not wait for this coroutine, which carries on by itself once the answer
    // is there. An answer of false leaves the state unopened, with no timer started.
    const bool shown = co_await firstPaintOf(this);
    if (shown)
        state_->open();
}

QString HangQingDashbord::turnoverText(const QString &turnover) {
    return QStringLiteral("成交金额  ") + withThousandsSeparators(turnover) + QStringLiteral("(亿)");
}

QString HangQingDashbord::zdfText(double zdf) {
    // NaN and infinity have no decimal point either, so the finite check below keeps them from
    // getting a ".0".
    QString text = numberText(zdf);
    // A whole change keeps one decimal: 0.0%, 2.0%.
    if (std::isfinite(zdf) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('%');
}

QWidget *HangQingDashbord::createGroupItem(int group) {
    auto *box = new QWidget;
    auto *flow = new FlowLayout(1, group == 0 ? 15 : 10, box);
    const QJsonArray items = state_->group(group);
    // Must come before the loop, because createItemColum() adds to itemLabels_[group]: on the
    // third call, for group 2, this append makes index 2 valid.
    itemLabels_.append(QList<ItemLabels>());
    for (int i = 0; i < items.size(); ++i)
        flow->addWidget(createItemColum(items[i].toObject(), group, i));
    return box;
}

// The name is set once here, while the change and price labels stay empty until redraw() fills
// them through the pair recorded in itemLabels_.
QWidget *HangQingDashbord::createItemColum(const QJsonObject &item, int group, int index) {
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("item_") + item[QStringLiteral("secid")].toString());
    column->setFixedWidth(itemWidth);
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    QLabel *name = centredLabel(13, false, column);
    name->setText(item[QStringLiteral("name")].toString());
    QLabel *zdf = centredLabel(13, true, column);
    zdf->setObjectName(QStringLiteral("zdf"));
    QLabel *price = centredLabel(13, false, column);
    price->setObjectName(QStringLiteral("price"));
    lines->addWidget(name);
    lines->addWidget(zdf);
    lines->addWidget(price);
    // The colour is left out and so starts invalid, which makes the first redraw() see a
    // difference and colour both labels.
    itemLabels_[group].append(ItemLabels{zdf, price});
    if (item.contains(QStringLiteral("provider"))) {
        column->setCursor(Qt::PointingHandCursor);
        column->setProperty(groupProperty, group);
        column->setProperty(indexProperty, index);
        column->installEventFilter(this);
    }
    return column;
}

ExpantionTitleCard *HangQingDashbord::createNorthCard() {
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("northHolder"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto *card = new ExpantionTitleCard(QStringLiteral("北向资金"), {holder});
    // The chart exists only while the card is open; each opening loads it anew.
    connect(card, &ExpantionTitleCard::expansionChanged, holder, [holder, holderLayout](bool expanded) {
        // Deleting first serves both directions: closing frees the view, and opening cannot stack
        // a second one. The view is found because it is created with the holder as its parent;
        // when there is none, deleting null does nothing.
        delete holder->findChild<NorthMoneyFlowView *>();
        if (expanded)
            holderLayout->addWidget(new NorthMoneyFlowView(holder));
    });
    return card;
}

// Rewrites all figures, whichever part of the state changed. Label pair i belongs to item i of the
// group, which holds because the state updates its items in place and neither adds nor removes
// any.
void HangQingDashbord::redraw() {
    for (int group = 0; group < HangQingDashbordState::groupCount; ++group) {
        const QJsonArray items = state_->group(group);
        for (int i = 0; i < items.size(); ++i) {
            const double zdf = getDoubleFrom(items[i][QStringLiteral("zdf")]);
            ItemLabels &labels = itemLabels_[group][i];
            labels.zdf->setText(zdfText(zdf));
            labels.price->setText(QString::number(getDoubleFrom(items[i][QStringLiteral("price")]), 'f', 1));
            // The texts are set every time, but the labels are restyled just when the colour
            // differs from the one last drawn.
            const QColor color = theme::changeColor(zdf);
            if (color == labels.color)
                continue;
            labels.color = color;
            setTextColor(labels.zdf, color);
            setTextColor(labels.price, color);
        }
    }
    turnover_->setText(turnoverText(state_->turnover()));
    zijinChart_->setRecords(state_->zijinRecords());
    redrawNotice();
    redrawClock();
}

void HangQingDashbord::redrawClock() { clock_->setText(state_->clockText()); }

void HangQingDashbord::redrawNotice() {
    // shownNotice_ starts as an empty object while the state's notice starts with two empty texts,
    // so the first call already replaces the placeholder. After that an unchanged notice keeps its
    // widget.
    if (state_->notice() == shownNotice_)
        return;
    shownNotice_ = state_->notice();
    auto *notice = new MessageTips(shownNotice_[QStringLiteral("title")].toString(),
                                   shownNotice_[QStringLiteral("detail")].toString());
    // replaceWidget() hands back the layout item of the old widget, which the caller must delete.
    // The old widget itself survives the exchange and is deleted separately.
    delete content_->replaceWidget(notice_, notice);
    delete notice_;
    notice_ = notice;
}

void HangQingDashbord::openItem(const QJsonObject &item) {
    if (!item.contains(QStringLiteral("provider")))
        return;
    const QVariantMap args{{QStringLiteral("code"), item[QStringLiteral("code")].toString()},
                           {QStringLiteral("provider"), item[QStringLiteral("provider")].toString()}};
    Registry::find<Navigator>().toNamed(QStringLiteral("/zhishu/detail"), args);
    Q_EMIT detailOpened(args);
}

// A widget without the two properties would read as group 0, index 0, so this filter belongs just
// on columns that carry them. Returning true ends the handling of the release here.
bool HangQingDashbord::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const int group = watched->property(groupProperty).toInt();
        const int index = watched->property(indexProperty).toInt();
        openItem(state_->group(group)[index].toObject());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
