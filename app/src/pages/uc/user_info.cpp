/*
 * Shows the profile as an avatar and three rows, each opening its edit page. The values are copied
 * into labels, so a change reaches the screen through userChanged and rebuild, which empties and
 * refills content_ alone; the title bar sits in the outer layout and survives.
 */
#include "pages/uc/user_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "components/layout/app_bar.h"
#include "controller/userinfo_ctl.h"
#include "navigator.h"
#include "pages/uc/avatar.h"
#include "pages/uc/edit_mobile.h"
#include "pages/uc/edit_nickname.h"
#include "pages/uc/edit_pwd.h"
#include "registry.h"
#include "utils/clear_layout.h"

namespace {

// A dense row: the label, its value, a right arrow; a tap opens an edit page.
class ProfileRow : public QWidget {
public:
    // Takes a function that makes the page, not the page itself, so an edit page is created at the
    // tap. This matters for EditMobilePage, whose constructor resets the shared SMS state and asks
    // the server about the owner proof: built with the row, it would do so at each rebuild.
    ProfileRow(const QString &label, const QString &value, std::function<QWidget *()> page)
        : page_(std::move(page)) {
        setObjectName(QStringLiteral("profileRow"));
        setAttribute(Qt::WA_StyledBackground);
        // The selector limits background and border to the row; its labels would otherwise inherit
        // them.
        setStyleSheet(QStringLiteral("#profileRow { background: white; border-bottom: 1px solid #EDEDED; }"));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 0, 16, 0);
        auto *title = new QLabel(label, this);
        title->setStyleSheet(QStringLiteral("font-size: 16px;"));
        auto *shown = new QLabel(value, this);
        shown->setObjectName(QStringLiteral("profileValue"));
        shown->setStyleSheet(QStringLiteral("color: #757575;"));
        auto *arrow = new QLabel(QStringLiteral("›"), this);
        arrow->setStyleSheet(QStringLiteral("font-size: 20px; color: #9E9E9E;"));
        layout->addWidget(title);
        layout->addStretch(1);
        layout->addWidget(shown);
        layout->addWidget(arrow);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A press that is dragged off the row before release opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Registry::find<Navigator>().push(page_());
    }

private:
    std::function<QWidget *()> page_;
};

}  // namespace

UserInfoPage::UserInfoPage(UserInfoController &users, QWidget *parent)
    : QWidget(parent), users_(users), content_(new QVBoxLayout) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(QStringLiteral("个人资料")));
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    // Hands content_, created without a parent, to the page's layout. Widgets that rebuild adds to
    // it then become children of the page.
    layout->addLayout(content_);
    // The stretch lies outside content_, so clearing the rows leaves it in place to keep them at
    // the top.
    layout->addStretch(1);
    connect(&users_, &UserInfoController::userChanged, this, &UserInfoPage::rebuild);
    rebuild();
}

void UserInfoPage::rebuild() {
    clearLayout(content_);
    const UserInfo &user = users_.user();
    auto *avatarBand = new QWidget;
    auto *band = new QHBoxLayout(avatarBand);
    band->setContentsMargins(0, 20, 0, 20);
    band->addWidget(new Avatar(user.avatar, 100, 100), 0, Qt::AlignCenter);
    content_->addWidget(avatarBand);
    content_->addWidget(new ProfileRow(QStringLiteral("昵称"), user.nickname, [] { return new EditNickNamePage; }));
    // The value is left empty, so no password is hinted at and the row shows just its label and
    // arrow.
    content_->addWidget(new ProfileRow(QStringLiteral("修改密码"), QString(), [] { return new EditPwdPage; }));
    content_->addWidget(new ProfileRow(QStringLiteral("手机号码"), user.telephone, [] { return new EditMobilePage; }));
}
