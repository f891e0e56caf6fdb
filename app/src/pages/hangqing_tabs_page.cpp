/*
 * Puts a centred tab bar above a single page and swaps that page when the tab changes. The
 * constructor calls createAppbar first because that sets tabs_, which the signal connection needs.
 * showTab then builds the new page, puts it in the old one's place and deletes the old one.
 */
#include "pages/hangqing_tabs_page.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include "pages/hangqing.h"
#include "pages/jizhang/account_hold.h"
#include "utils/theme.h"

HangQingTabsPage::HangQingTabsPage(QWidget *parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(createAppbar());
    connect(tabs_, &QTabBar::currentChanged, this, &HangQingTabsPage::showTab);
    // The first addTab makes its tab current while createAppbar runs, before the connection above
    // exists, so the first page has to be asked for here.
    showTab(0);
}

QWidget *HangQingTabsPage::createAppbar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("hangqingTabsBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(40);
    bar->setStyleSheet(QStringLiteral("#hangqingTabsBar { background: white; }"
                                      "QTabBar::tab { padding: 8px 16px; font-size: 15px; border: none;"
                                      " color: #757575; }"
                                      "QTabBar::tab:selected { color: %1; font-weight: bold;"
                                      " border-bottom: 2px solid %1; }")
                           .arg(theme::primary.name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabBar(bar);
    tabs_->setObjectName(QStringLiteral("hangqingTabs"));
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(false);
    tabs_->addTab(QStringLiteral("全球行情"));
    tabs_->addTab(QStringLiteral("我的持仓"));
    row->addStretch();
    row->addWidget(tabs_);
    row->addStretch();
    return bar;
}

void HangQingTabsPage::showTab(int index) {
    QWidget *view = index == 0 ? static_cast<QWidget *>(new HangQingDashbord) : new MyHoldView;
    if (view_)
        delete layout_->replaceWidget(view_, view);
    else
        layout_->addWidget(view, 1);
    // replaceWidget hands back only the layout item, so the old page itself still has to be
    // deleted. On the first call view_ is null and this does nothing.
    delete view_;
    view_ = view;
}
