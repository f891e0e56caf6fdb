/*
 * Shows one body page above a row of four tab buttons, with a title bar when the state asks for
 * one and a drawer over it all. A tab click goes to HomeState::onTabChanged, whose changed signal
 * runs redraw; that deletes the old title bar and body and builds new ones from the state. The tab
 * buttons and the drawer are built once, before the first redraw, because redraw uses both.
 */
#include "pages/home.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/layout/app_bar.h"
#include "controller/userinfo_ctl.h"
#include "pages/celue_list.h"
#include "pages/data_tools_nav.h"
#include "pages/hangqing.h"
#include "pages/hangqing_tabs_page.h"
#include "pages/home_state.h"
#include "pages/jizhang/account.h"
#include "pages/product_introduce.h"
#include "pages/uc/user_center.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/theme.h"
#include "widgets/side_drawer.h"

namespace {

// Indexed by tab number in the order of HomeState::tabTitle; the loop in buildTabBar reads four
// entries, so icons, titles and loop bound have to change together.
constexpr IconKind tabIcons[] = {IconKind::LineChart, IconKind::DataSet, IconKind::Auto, IconKind::Assessment};

}  // namespace

HomePage::HomePage(QWidget *parent) : QWidget(parent), state_(new HomeState(this)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(buildTabBar());
    auto *drawerContent = new UserCenterPage(Registry::find<UserInfoController>());
    drawer_ = new SideDrawer(drawerContent, 300, this);
    connect(drawerContent, &UserCenterPage::leaving, drawer_, &SideDrawer::close);
    connect(state_, &HomeState::changed, this, &HomePage::redraw);
    // HomeState picks its first tab and body in its constructor without emitting changed, so the
    // first page needs this call.
    redraw();
}

QWidget *HomePage::buildTabBar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("homeTabBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#homeTabBar { background: white; border-top: 1px solid #EDEDED; }"
                                      "QToolButton { border: none; color: #757575; font-size: 12px; }"
                                      "QToolButton:checked { color: %1; }")
                           .arg(theme::primary.name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 4, 0, 4);
    // A button group is exclusive by default, so checking one tab unchecks the others. The ids
    // given below are the tab indexes that idClicked passes to onTabChanged.
    tabs_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto *tab = new QToolButton(bar);
        tab->setObjectName(QStringLiteral("homeTab%1").arg(i));
        tab->setText(HomeState::tabTitle(i));
        QIcon tabIcon(iconPixmap(tabIcons[i], 24, QColor(0x75, 0x75, 0x75)));
        tabIcon.addPixmap(iconPixmap(tabIcons[i], 24, theme::primary), QIcon::Normal, QIcon::On);
        tab->setIcon(tabIcon);
        tab->setIconSize(QSize(24, 24));
        tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tab->setCheckable(true);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tabs_->addButton(tab, i);
        row->addWidget(tab);
    }
    tabs_->button(0)->setChecked(true);
    connect(tabs_, &QButtonGroup::idClicked, state_, &HomeState::onTabChanged);
    return bar;
}

QWidget *HomePage::createBody() const {
    switch (state_->body()) {
    case HomeState::Body::MarketTabs: return new HangQingTabsPage;
    case HomeState::Body::MarketDashboard: return new HangQingDashbord;
    case HomeState::Body::DataTools: return new DataToolNav;
    case HomeState::Body::Strategies: return new CeNueListPage;
    case HomeState::Body::Accounts: return new JizhangAccountList;
    case HomeState::Body::ProductIntroduction: return new ProductIntroduce;
    }
    // The switch has no default, which lets a compiler warn when a new Body value has no page
    // here.
    Q_UNREACHABLE();
    return nullptr;
}

void HomePage::redraw() {
    // Switching tabs builds the tab's page afresh; it keeps nothing from before.
    delete titleBar_;
    // Reset because this pass may build no title bar, and the body's insert position below depends
    // on whether this pointer is null.
    titleBar_ = nullptr;
    delete body_;
    if (state_->showsTitleBar()) {
        auto *person = new QToolButton;
        person->setObjectName(QStringLiteral("openDrawer"));
        person->setIcon(icon(IconKind::Person, 24, theme::text));
        person->setAutoRaise(true);
        connect(person, &QToolButton::clicked, drawer_, &SideDrawer::open);
        titleBar_ = createAppbar(state_->title(), person);
        layout_->insertWidget(0, titleBar_);
        titleBar_->show();
    }
    body_ = createBody();
    body_->setObjectName(QStringLiteral("homeBody"));
    // The tab buttons were added to the layout first, so inserting at 1 behind a title bar, or at
    // 0 without one, keeps the body above them.
    layout_->insertWidget(titleBar_ ? 1 : 0, body_, 1);
    body_->show();
    drawer_->raise();  // a page built while the drawer is open stays under it
    // Keeps the buttons in step when the tab was set on the state directly; setChecked does not
    // emit idClicked, so this cannot loop back into onTabChanged.
    tabs_->button(state_->tabIndex())->setChecked(true);
}
