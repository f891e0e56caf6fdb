/*
 * Offers a login row to a visitor, and the nickname with a logout row to a user. The constructor
 * fills the layout once, and each userChanged signal fills it again from the controller's current
 * state.
 */
#include "pages/home_drawer.h"

#include <QLabel>
#include <QVBoxLayout>

#include "controller/userinfo_ctl.h"
#include "navigator.h"
#include "pages/nav_row.h"
#include "registry.h"
#include "utils/clear_layout.h"
#include "utils/icons.h"
#include "utils/theme.h"
#include "widgets/confirm_dialog.h"

HomeDrawer::HomeDrawer(QWidget *parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connect(&Registry::find<UserInfoController>(), &UserInfoController::userChanged, this, &HomeDrawer::rebuild);
    rebuild();
}

void HomeDrawer::rebuild() {
    clearLayout(layout_);
    const UserInfoController &users = Registry::find<UserInfoController>();
    if (!users.isLogin()) {
        layout_->addWidget(new NavRow(icon(IconKind::Login, 22, theme::primary), QStringLiteral("去登录"), [this] {
            // Emitted before the navigation, so a directly connected slot has run by the time the
            // login route is requested.
            Q_EMIT leaving();
            Registry::find<Navigator>().toNamed(QStringLiteral("/login"));
        }));
    } else {
        auto *name = new QLabel(users.user().nickname, this);
        name->setObjectName(QStringLiteral("drawerNickname"));
        name->setContentsMargins(16, 24, 16, 24);
        name->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
        layout_->addWidget(name);
        const QColor red(0xE5, 0x39, 0x35);
        layout_->addWidget(new NavRow(icon(IconKind::Logout, 22, red), QStringLiteral("退出登录"), [this] {
            // The handler captures nothing and looks the controller up again, so it does not
            // depend on this drawer or its row still existing when the user confirms. The dialog
            // is dismissed before logout sets off its own changes.
            ConfirmDialog::open(this, QStringLiteral("提示"), QStringLiteral("是否确认退出?"), [](ConfirmDialog &dialog) {
                dialog.dismiss();
                Registry::find<UserInfoController>().logout();
            });
        }, red));
    }
    layout_->addStretch(1);
}
