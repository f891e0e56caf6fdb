#pragma once

#include <QObject>
#include <QString>

class UserInfoController;

// The home shell's tab, title and which page its body shows; follows the login state.
class HomeState : public QObject {
    Q_OBJECT
public:
    enum class Body { MarketTabs, MarketDashboard, DataTools, Strategies, Accounts, ProductIntroduction };

    explicit HomeState(QObject *parent = nullptr);

    [[nodiscard]] int tabIndex() const { return tabIndex_; }
    [[nodiscard]] const QString &title() const { return title_; }
    [[nodiscard]] Body body() const { return body_; }
    // No shell title bar on the market tab while logged in: the market tabs page has its own.
    [[nodiscard]] bool showsTitleBar() const;

    void onTabChanged(int index);

    static QString tabTitle(int index);

Q_SIGNALS:
    void changed();

private:
    void followUser();

    UserInfoController &users_;
    int tabIndex_ = 0;
    QString title_;
    Body body_;
    bool shownLogin_;  // whether the page shown was built for a user
};
