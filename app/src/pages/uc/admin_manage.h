#pragma once

#include <QWidget>

class AdminManageState;
class PullToRefresh;
class QLayout;

// "管理面板": what the build is, the backend's job status, and one row per maintenance job that
// starts it now. Pulling the list down reloads the status.
class AdminManageView : public QWidget {
    Q_OBJECT
public:
    explicit AdminManageView(QWidget *parent = nullptr);

    [[nodiscard]] AdminManageState &state() const { return *state_; }
    // "isMobile:…,平台：…，kDebugMode：…，版本：…" (the version of the three programs)
    static QString buildLine();

private:
    QWidget *buildContent();
    void redrawStatus();

    AdminManageState *state_;
    QWidget *statusBlock_ = nullptr;
    QLayout *status_ = nullptr;
    PullToRefresh *pull_ = nullptr;
};
