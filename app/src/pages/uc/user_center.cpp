/*
 * Lists the user centre's rows and rebuilds them all whenever the UserInfoController reports a
 * change, so no row has to be updated in place. The login state picks the head and the logout row,
 * and mayManage adds the console. Taps that open something inside the app emit leaving() first and
 * then go through the Navigator; the rows that open a URL do not emit it.
 */
#include "pages/uc/user_center.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "build_settings.h"
#include "controller/userinfo_ctl.h"
#include "navigator.h"
#include "pages/feedback.h"
#include "pages/nav_row.h"
#include "pages/uc/avatar.h"
#include "registry.h"
#include "utils/clear_layout.h"
#include "utils/icons.h"
#include "utils/theme.h"
#include "utils/utils.h"
#include "widgets/confirm_dialog.h"

namespace {

const QColor red(0xE5, 0x39, 0x35);
const QColor green(0x43, 0xA0, 0x47);
constexpr qint64 administratorId = 1;

// The logged-in head: a tap anywhere but on the avatar opens the profile.
class HeadBand : public QWidget {
public:
    explicit HeadBand(std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("ucHead"));
        // A QWidget subclass does not paint a style sheet background without this attribute. The
        // #ucHead selector keeps the colour off the child labels.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("#ucHead { background: %1; }").arg(theme::card.name()));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
    // rect test lets the user cancel a tap by dragging off the band.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// All three must hold, and a staff flag that is not set counts as false. A staff user with id 2
// therefore gets no console row.
bool mayManage(const UserInfo &user) {
    return user.isLogin() && user.isStaff.value_or(false) && user.id == administratorId;
}

}  // namespace

UserCenterPage::UserCenterPage(UserInfoController &users, QWidget *parent)
    : QWidget(parent), users_(users), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    connect(&users_, &UserInfoController::userChanged, this, &UserCenterPage::rebuild);
    rebuild();
}

void UserCenterPage::rebuild() {
    // Without this, every userChanged would add a second set of rows below the first.
    clearLayout(layout_);
    // This reference is used just while building. The row callbacks capture the page instead, as
    // they run long after.
    const UserInfo &user = users_.user();
    if (user.isLogin())
        layout_->addWidget(loggedInHead());
    else
        layout_->addWidget(new NavRow(icon(IconKind::Login, 22, theme::primary), QStringLiteral("去登录"),
                          [this] { openRoute(QStringLiteral("/login")); }));

    // The titles are plain char literals in UTF-8, hence fromUtf8. Rows appear in the order of
    // these calls.
    const auto row = [this](IconKind kind, const char *title, std::function<void()> onTap) {
        layout_->addWidget(new NavRow(icon(kind, 22, theme::primary), QString::fromUtf8(title), std::move(onTap)));
    };
    row(IconKind::Book, "投资知识", [] { openUrl(QString::fromUtf8(build_settings::urlInvestKnowledge)); });
    row(IconKind::Article, "用户协议", [this] { openRoute(QStringLiteral("/user_agreement")); });
    row(IconKind::Article, "隐私政策", [this] { openRoute(QStringLiteral("/user_policy")); });
    row(IconKind::Info, "关于", [this] { openRoute(QStringLiteral("/about_us")); });
    // Pushes a widget rather than a named route, so it cannot use openRoute and has to emit
    // leaving() itself.
    row(IconKind::Sms, "交流反馈", [this] {
        Q_EMIT leaving();
        Registry::find<Navigator>().push(new FeedBackPage);
    });
    row(IconKind::Tips, "功能介绍", [] { openUrl(QString::fromUtf8(build_settings::urlFeatureIntro)); });
    if (mayManage(user))
        layout_->addWidget(new NavRow(icon(IconKind::Assessment, 22, green), QStringLiteral("管理面板"),
                          [this] { openRoute(QStringLiteral("/uc/manage_console")); }, red));
    if (user.isLogin())
        layout_->addWidget(new NavRow(icon(IconKind::Logout, 22, red), QStringLiteral("退出登录"), [this] { confirmLogout(); }, red));
    layout_->addStretch(1);
}

QWidget *UserCenterPage::loggedInHead() {
    auto *band = new HeadBand([this] { openRoute(QStringLiteral("/uc/info")); });
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->setSpacing(12);
    const UserInfo &user = users_.user();
    layout->addWidget(new Avatar(user.avatar));
    auto *name = new QLabel(band);
    name->setObjectName(QStringLiteral("ucNickname"));
    QFont font = name->font();  // set before eliding, so the cut is measured in the shown font
    font.setPixelSize(18);
    font.setBold(true);
    name->setFont(font);
    // Names wider than 150 pixels are cut with an ellipsis; the tooltip keeps the full one.
    name->setText(name->fontMetrics().elidedText(user.nickname, Qt::ElideRight, 150));
    name->setToolTip(user.nickname);
    layout->addWidget(name);
    layout->addStretch(1);
    auto *chevron = new QLabel(QStringLiteral("›"), band);
    chevron->setStyleSheet(QStringLiteral("font-size: 20px; color: #9E9E9E;"));
    layout->addWidget(chevron);
    return band;
}

// leaving() goes out before the navigation, so a drawer holding this page is told to close before
// the new page is opened.
void UserCenterPage::openRoute(const QString &route) {
    Q_EMIT leaving();
    Registry::find<Navigator>().toNamed(route);
}

void UserCenterPage::confirmLogout() {
    // The callback captures the controller and not this page, so it does not depend on the page
    // still existing when the user confirms. The controller must outlive the dialog.
    UserInfoController *users = &users_;
    ConfirmDialog::open(this, QStringLiteral("提示"), QStringLiteral("是否确认退出?"), [users](ConfirmDialog &dialog) {
        // Dismissed first, so nothing touches the dialog after logout() has run.
        dialog.dismiss();
        users->logout();
    });
}
