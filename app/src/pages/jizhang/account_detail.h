#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class AccountTagAssetsView;
class CountdownRing;
class CurrecyDropDown;
class JizhangAccountDetailState;
class PullToRefresh;
class QLabel;
class QStackedWidget;
class QToolButton;
class SideDrawer;
class TapTooltip;

// "账户详细": one account, or merged accounts, by the route's `id` (the account id text). Its
// totals with the eye and the currency switch, the assets section, and the action bar for the
// price update, tags, transfers (in a side drawer) and asset management.
class JizhangAccountDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr int drawerWidth = 420;

    explicit JizhangAccountDetail(const QString &accountId, QWidget *parent = nullptr);

    [[nodiscard]] JizhangAccountDetailState &state() const { return *state_; }
    // The open side drawer, if any.
    [[nodiscard]] SideDrawer *drawer() const;


private:
    QWidget *createSummaryCard();
    QWidget *createAssetsSection();
    QWidget *createActionBar();
    // A button of the action bar: its tooltip shows on a long press, a plain press runs `action`.
    QToolButton *actionButton(const QString &objectName, QPixmap sign, const QString &tooltip,
                              std::function<void()> action);
    // The drawer's content for its mode, made anew for each opening.
    QWidget *createTransferDrawer();
    QWidget *createManageTagDrawer();
    void openDrawer(const QString &mode);
    void openAssetManage();
    void redraw();

    JizhangAccountDetailState *state_;
    TapTooltip *tooltip_;
    PullToRefresh *pull_ = nullptr;
    QLabel *name_ = nullptr;
    QToolButton *eye_ = nullptr;
    CurrecyDropDown *currency_ = nullptr;
    QLabel *jzc_ = nullptr;
    QLabel *summaryCurrency_ = nullptr;  // the name of the currency the totals are in
    QLabel *profit_ = nullptr;
    QLabel *total_ = nullptr;
    QLabel *zfz_ = nullptr;
    QLabel *fzl_ = nullptr;
    QWidget *noAssetsRow_ = nullptr;
    QWidget *tagAssets_ = nullptr;
    QPointer<AccountTagAssetsView> tagView_;
    QStackedWidget *update_ = nullptr;
    CountdownRing *progress_ = nullptr;
    QPointer<SideDrawer> drawer_;
};
