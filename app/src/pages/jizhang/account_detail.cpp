/*
 * Builds the page for one account or a merged set and keeps its widgets in step with
 * JizhangAccountDetailState. The constructor lays out the summary card, the performance view, the
 * assets section and the action bar; after that the widgets call the state, the state loads and
 * emits changed, and redraw copies its values back into the widgets. A reload after a pull, a
 * transfer or asset management goes through refreshAll, whose refreshEnded also makes the tag view
 * load its tags again. The layout must be complete before the first redraw, which dereferences the
 * member widgets.
 */
#include "pages/jizhang/account_detail.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/layout/app_bar.h"
#include "components/layout/expansion_title_card.h"
#include "components/layout/title_card.h"
#include "navigator.h"
#include "pages/jizhang/account_detail_state.h"
#include "pages/jizhang/account_detail_tag_assets.h"
#include "pages/jizhang/account_detail_tag_assets_state.h"
#include "pages/jizhang/account_performance.h"
#include "pages/jizhang/account_transfer.h"
#include "pages/jizhang/account_transfer_state.h"
#include "pages/jizhang/currency_dropdown.h"
#include "pages/jizhang/tag_manage.h"
#include "pages/zhishu_layout.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/number_text.h"
#include "utils/string_extensions.h"
#include "utils/text_style.h"
#include "utils/theme.h"
#include "widgets/countdown_ring.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/side_drawer.h"
#include "widgets/tap_tooltip.h"

namespace {

constexpr int actionBarHeight = 45;
constexpr int progressSize = 25;
constexpr int signSize = 24;
const QColor green(0x4C, 0xAF, 0x50);
const QColor blue(0x21, 0x96, 0xF3);

const QString updateHelp = QStringLiteral("国内场内资产每日16:10开始自动更新，场外资产及美股资产次日5:00开始自动更新");

// The label has no parent yet; the layout it is added to passes it to that layout's widget.
// Figures start with an empty text, which redraw fills in.
QLabel *label(const QString &text, int pixelSize, bool bold = false, const QString &objectName = {}) {
    auto *result = new QLabel(text);
    result->setObjectName(objectName);
    setTextStyle(result, pixelSize, bold);
    return result;
}

// Only explains the figure, which arrives from the backend. With net assets of 1200, an initial
// 1000, 300 moved in and 200 out it gives 1200 − (1000 + 300 − 200) = 100, so money moved in or
// out does not count as profit.
const QString profitHelp = QStringLiteral("总盈亏 = 净资产 − (初始金额 + 累计转入 − 累计转出)");

// A column of the totals row: its label, with a help sign beside it when given, over its figure.
QWidget *figureColumn(const QString &title, QLabel *figure, QWidget *help = nullptr) {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    head->addWidget(label(title, 13));
    if (help)
        head->addWidget(help);
    layout->addLayout(head);
    // Centres the title and its sign as one unit, so a column with a help sign still lines up over
    // its figure.
    layout->setAlignment(head, Qt::AlignHCenter);
    layout->addWidget(figure, 0, Qt::AlignHCenter);
    return column;
}

// Makes the button without its explanation, as callers attach it differently: two use
// TapTooltip::explain, while the profit sign opens its text from its own click handler.
QToolButton *helpSign(const QString &objectName, QWidget *parent) {
    auto *help = new QToolButton(parent);
    help->setObjectName(objectName);
    help->setIcon(icon(IconKind::Tips, 18, theme::tips));
    help->setAutoRaise(true);
    help->setCursor(Qt::PointingHandCursor);
    return help;
}

}  // namespace

JizhangAccountDetail::JizhangAccountDetail(const QString &accountId, QWidget *parent)
    : QWidget(parent), state_(new JizhangAccountDetailState(accountId, this)), tooltip_(new TapTooltip(this)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(createAppbar(QStringLiteral("账户详细")));

    const auto [scroll, column] = createCardColumn();
    column->setSpacing(0);
    column->addWidget(createSummaryCard());
    column->addSpacing(10);
    column->addWidget(new AccountPerformanceView(state_->accountId()));
    column->addSpacing(10);
    column->addWidget(createAssetsSection());
    column->addSpacing(50);
    column->addStretch();
    // Built last: the strip watches every widget the list holds by now.
    pull_ = new PullToRefresh(scroll, scroll->verticalScrollBar(), this);
    pull_->setCompletedHold(std::chrono::milliseconds(600));
    // Takes the spare height, which keeps the action bar at the bottom, outside the scrolled
    // cards.
    outer->addWidget(pull_, 1);
    outer->addWidget(createActionBar());

    connect(pull_, &PullToRefresh::refreshRequested, state_, &JizhangAccountDetailState::refreshAll);
    // refreshAll emits refreshEnded right after starting the load, so the pull strip does not wait
    // for the reply and a failed request cannot leave it pending.
    connect(state_, &JizhangAccountDetailState::refreshEnded, pull_, &PullToRefresh::refreshCompleted);
    // The tag view may be null here, because redraw creates it only once a total above zero has
    // come.
    connect(state_, &JizhangAccountDetailState::refreshEnded, this, [this] {
        if (tagView_)
            tagView_->state().loadTagsData();
    });
    connect(state_, &JizhangAccountDetailState::changed, this, &JizhangAccountDetail::redraw);
    // Shows the defaults until the first reply: missing figures read "0", the currency is CNY and
    // the no-assets hint is visible. It runs before the load, with changed already connected, so
    // the reply finds a complete page.
    redraw();
    state_->_loadData();
}

QWidget *JizhangAccountDetail::createSummaryCard() {
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(4);
    head->addWidget(label(QStringLiteral("净资产"), 16));
    QToolButton *help = helpSign(QStringLiteral("summaryHelp"), content);
    tooltip_->explain(help, updateHelp);
    head->addWidget(help);
    eye_ = new QToolButton(content);
    eye_->setObjectName(QStringLiteral("eye"));
    eye_->setAutoRaise(true);
    eye_->setCursor(Qt::PointingHandCursor);
    // Needs no request: the state keeps the received values beside the shown ones and swaps in the
    // mask or the values.
    connect(eye_, &QToolButton::clicked, state_, &JizhangAccountDetailState::toggleEye);
    head->addWidget(eye_);
    head->addStretch();
    // The state remembers the choice and loads the figures in that currency. Its currency()
    // changes only with the reply, so after a failed request redraw sets the dropdown back to the
    // currency of the figures still shown.
    currency_ = new CurrecyDropDown(state_->currency(), [this](const QString &code) { state_->chooseCurrency(code); },
                                    content);
    currency_->setFixedWidth(80);
    head->addWidget(currency_);
    layout->addLayout(head);

    jzc_ = label({}, 20, true, QStringLiteral("jzc"));
    summaryCurrency_ = label({}, 13, false, QStringLiteral("summaryCurrency"));
    auto *netAssets = new QHBoxLayout;
    netAssets->setSpacing(6);
    netAssets->addWidget(jzc_);
    netAssets->addWidget(summaryCurrency_, 0, Qt::AlignBottom);
    netAssets->addStretch();
    layout->addLayout(netAssets);
    layout->addSpacing(20);
    profit_ = label({}, 14, false, QStringLiteral("profit"));
    total_ = label({}, 14, false, QStringLiteral("total"));
    zfz_ = label({}, 14, false, QStringLiteral("zfz"));
    fzl_ = label({}, 14, false, QStringLiteral("fzl"));
    auto *figures = new QHBoxLayout;
    QToolButton *profitSign = helpSign(QStringLiteral("profitHelp"), content);
    profitSign->setIconSize(QSize(14, 14));
    profitSign->setToolTip(profitHelp);
    // The point is the top centre of the sign in this page's coordinates; for a sign 20 wide that
    // is its own (10, 0), mapped up through its parents. mapTo requires the page to be an ancestor
    // of the sign, which holds once the card is in the layout.
    connect(profitSign, &QToolButton::clicked, this, [this, profitSign] {
        tooltip_->showAt(profitHelp, profitSign->mapTo(this, QPoint(profitSign->width() / 2, 0)));
    });
    figures->addWidget(figureColumn(QStringLiteral("总盈亏"), profit_, profitSign), 1);
    figures->addWidget(figureColumn(QStringLiteral("总资产"), total_), 1);
    figures->addWidget(figureColumn(QStringLiteral("总负债"), zfz_), 1);
    figures->addWidget(figureColumn(QStringLiteral("负债率"), fzl_), 1);
    layout->addLayout(figures);

    name_ = label({}, 15, true, QStringLiteral("accountName"));
    // The title stays empty and the name goes into a label of its own, which redraw can change
    // when the summary arrives.
    return new TitleCard(QString(), content, name_);
}

// Puts both the hint and the tag container into the card at once; redraw then shows one and hides
// the other, depending on whether the account has assets.
QWidget *JizhangAccountDetail::createAssetsSection() {
    noAssetsRow_ = new QWidget;
    noAssetsRow_->setObjectName(QStringLiteral("noAssetsRow"));
    auto *row = new QHBoxLayout(noAssetsRow_);
    auto *hint = new QToolButton(noAssetsRow_);
    hint->setObjectName(QStringLiteral("noAssetsHint"));
    hint->setText(QStringLiteral("账户还没有资产,去添加资产吧"));
    hint->setIcon(icon(IconKind::DoubleArrow, 18, theme::tips));
    hint->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    hint->setLayoutDirection(Qt::RightToLeft);  // the sign after the text
    hint->setAutoRaise(true);
    hint->setCursor(Qt::PointingHandCursor);
    setTextStyle(hint, 15, true, theme::tips);
    connect(hint, &QToolButton::clicked, this, &JizhangAccountDetail::openAssetManage);
    row->addWidget(hint, 0, Qt::AlignCenter);

    tagAssets_ = new QWidget;
    tagAssets_->setObjectName(QStringLiteral("tagAssets"));
    // Stays empty until redraw adds the tag view to it.
    auto *assets = new QVBoxLayout(tagAssets_);
    assets->setContentsMargins(0, 10, 0, 0);
    return new ExpantionTitleCard(QStringLiteral("资产分类统计"), {noAssetsRow_, tagAssets_}, true);
}

QWidget *JizhangAccountDetail::createActionBar() {
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);

    // Page 0 is the button and page 1 the ring; redraw selects them by index, so the order of the
    // two addWidget calls matters. While the ring is in front the button cannot be pressed, which
    // keeps a second price update from starting during the first.
    update_ = new QStackedWidget(bar);
    update_->setObjectName(QStringLiteral("updateStack"));
    update_->addWidget(actionButton(QStringLiteral("updatePrices"), iconPixmap(IconKind::CurrencyExchange, signSize, green),
                                    QStringLiteral("更新金融资产实时价格"), [this] { state_->updatePrices(); }));
    progress_ = new CountdownRing(100, update_);
    progress_->setObjectName(QStringLiteral("updateProgress"));
    progress_->setFixedSize(progressSize, progressSize);
    // A stack stretches its page to its own size, so the 25-pixel ring sits in a box that centres
    // it.
    auto *ringBox = new QWidget(update_);
    auto *ringLayout = new QHBoxLayout(ringBox);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(progress_, 0, Qt::AlignCenter);
    update_->addWidget(ringBox);
    // The fixed width keeps the other buttons in place when button and ring change over.
    update_->setFixedWidth(40);
    row->addWidget(update_);
    row->addWidget(actionButton(QStringLiteral("tagManage"), iconPixmap(IconKind::Label, signSize, blue),
                                QStringLiteral("标签管理"),
                                [this] { openDrawer(JizhangAccountDetailState::tagManageDrawer); }));
    row->addWidget(actionButton(QStringLiteral("transfer"), iconPixmap(IconKind::Yen, signSize, theme::text),
                                QStringLiteral("账户资金转入转出"),
                                [this] { openDrawer(JizhangAccountDetailState::transferDrawer); }));
    row->addWidget(actionButton(QStringLiteral("assetManage"), iconPixmap(IconKind::Assessment, signSize, theme::primary),
                                QStringLiteral("账户资产管理"), [this] { openAssetManage(); }));
    row->addSpacing(30);
    QToolButton *help = helpSign(QStringLiteral("actionHelp"), bar);
    tooltip_->explain(help, QStringLiteral("长按图标获取操作提示"));
    row->addWidget(help);
    row->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("actionBar"));
    scroll->setWidget(bar);
    // Lets the bar fill a wide page; on a narrow one it keeps its minimum width and scrolls
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(actionBarHeight);
    return scroll;
}

QToolButton *JizhangAccountDetail::actionButton(const QString &objectName, QPixmap sign, const QString &tooltip,
                                                std::function<void()> action) {
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(sign);
    button->setIconSize(QSize(signSize, signSize));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The actions capture the page, so the page is also the context object: the connection ends
    // when it is destroyed.
    connect(button, &QToolButton::clicked, this, std::move(action));
    tooltip_->explain(button, tooltip, TapTooltip::Trigger::LongPress);
    return button;
}

QWidget *JizhangAccountDetail::createTransferDrawer() {
    auto *panel = new ZichanAccountTrasfer(state_->accountId());
    // Transfers alter the totals, so a change reloads the summary and, through refreshEnded, the
    // tag view.
    connect(&panel->state(), &ZichanAccountTrasferState::transfersChanged, state_,
            &JizhangAccountDetailState::refreshAll);
    // Reads drawer_ when the signal comes, since openDrawer assigns it only after this panel is
    // built. Closing leads to the closed handler there, which disposes of the panel along with the
    // drawer.
    connect(panel, &ZichanAccountTrasfer::cancelRequested, this, [this] {
        if (drawer_)
            drawer_->close();
    });
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("transferScroll"));
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The drawer's white shows through both, whatever the window's colour.
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns auto-fill on for its widget, so this has to come after that
    // call.
    panel->setAutoFillBackground(false);
    return scroll;
}

// Wires no signal of its own: the closed handler in openDrawer looks for a TagManage in the drawer
// and reloads the tags then.
QWidget *JizhangAccountDetail::createManageTagDrawer() { return new TagManage; }

void JizhangAccountDetail::openDrawer(const QString &mode) {
    state_->setDrawerMode(mode);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    // Any mode other than transferDrawer opens the tag manager.
    layout->addWidget(mode == JizhangAccountDetailState::transferDrawer ? createTransferDrawer()
                                                                         : createManageTagDrawer());
    // Held in a QPointer, which turns null once the closed drawer is deleted, so drawer() does not
    // return a dangling pointer.
    drawer_ = new SideDrawer(content, drawerWidth, this, Qt::RightEdge);
    drawer_->setObjectName(QStringLiteral("detailDrawer"));
    // Closing discards the content; the next opening builds it afresh.
    connect(drawer_, &SideDrawer::closed, this, [this, drawer = drawer_] {
        // Tags renamed, added or deleted in the manager change what the tag view may show.
        if (tagView_ && drawer->findChild<TagManage *>())
            tagView_->state().loadTagsData();
        // Deferred because the drawer is still emitting closed at this point. The captured pointer
        // names the drawer that closed, even if drawer_ holds a newer one by then.
        drawer->deleteLater();
    });
    drawer_->open();
}

SideDrawer *JizhangAccountDetail::drawer() const { return drawer_; }

void JizhangAccountDetail::openAssetManage() {
    // The callback can come after this page is gone, hence a guarded pointer instead of a bare
    // this. A result of true reloads the page; an empty QVariant converts to false and leaves it
    // as it is.
    const QPointer<JizhangAccountDetail> self(this);
    Registry::find<Navigator>().toNamed(QStringLiteral("/jizhang/account/asset_manage"),
                                        {{QStringLiteral("account_id"), state_->accountId()}},
                                        [self](const QVariant &changed) {
                                            if (self && changed.toBool())
                                                self->state_->refreshAll();
                                        });
}

// Writes the whole state into the widgets on each changed signal, without tracking which part
// changed, so a new state value needs a line here to become visible.
void JizhangAccountDetail::redraw() {
    name_->setText(state_->summary().value(QStringLiteral("name")).toString());
    eye_->setIcon(icon(state_->eyeShown() ? IconKind::Eye : IconKind::EyeOff, 20, theme::text));
    currency_->setValue(state_->currency());
    jzc_->setText(withThousandsSeparators(state_->shown(QStringLiteral("jzc"))));
    summaryCurrency_->setText(StringUtils::currencyName(state_->currency()));
    const JizhangAccountDetailState::ProfitText profit = JizhangAccountDetailState::getZykText(state_->shown(QStringLiteral("yk")));
    profit_->setText(withThousandsSeparators(profit.text));
    // An invalid colour, as for the masked text "******", means normal weight in the usual text
    // colour; a valid one makes the figure bold.
    setTextStyle(profit_, 14, profit.color.isValid(), profit.color.isValid() ? profit.color : theme::text);
    total_->setText(withThousandsSeparators(state_->shown(QStringLiteral("total"))));
    zfz_->setText(withThousandsSeparators(state_->shown(QStringLiteral("zfz"))));
    fzl_->setText(state_->shown(QStringLiteral("fzl")));
    // hasAssets reads a total kept apart from the masked figures, so closing the eye does not make
    // the account look empty.
    noAssetsRow_->setVisible(!state_->hasAssets());
    tagAssets_->setVisible(state_->hasAssets());
    // The tag view lives while the account holds something; it loads its tags as it is made.
    if (state_->hasAssets() && !tagView_) {
        tagView_ = new AccountTagAssetsView(state_->accountId());
        tagAssets_->layout()->addWidget(tagView_);
    } else if (!state_->hasAssets()) {
        // Deleting the view takes it out of the layout and clears the QPointer, so the branch
        // above can make a new one when assets return. If there is no view, deleting null does
        // nothing.
        delete tagView_;
    }
    update_->setCurrentIndex(state_->updating() ? 1 : 0);
    // Progress runs from 0 to 1 and becomes whole percents: with three securities the ring gets
    // 33, 67 and 100.
    progress_->setValue(qRound(state_->progress() * 100));
}
