/*
 * Shows a build description, the backend's status entries and a clickable row for each maintenance
 * job. The view keeps no data of its own: clicks and pulls go to the state object, whose change
 * signal makes the view rebuild its status labels. The constructor creates the content first, then
 * connects the signals and last starts the first load, because redrawing needs the status widgets
 * to exist.
 */
#include "pages/uc/admin_manage.h"

#include <QJsonValue>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "components/layout/app_bar.h"
#include "lanxi_version.h"
#include "pages/uc/admin_manage_state.h"
#include "utils/clear_layout.h"
#include "utils/platform.h"
#include "widgets/flow_layout.h"
#include "widgets/pull_to_refresh.h"

namespace {

constexpr int inset = 20;
constexpr int sectionGap = 20;
constexpr int statusSpacing = 10;
constexpr int rowHeight = 48;

// The app runs on desktops only.
constexpr bool isMobile = false;
#ifdef NDEBUG
// Follows NDEBUG, the same switch that turns off assert().
constexpr bool debugBuild = false;
#else
constexpr bool debugBuild = true;
#endif

// Both texts are UTF-8 literals that live as long as the program, so the table can hold bare
// pointers.
struct Job {
    const char *title;
    const char *path;
};

// In the order the console lists them; each title says when the backend runs the job by itself.
constexpr Job jobs[] = {
    {"更新汇率(每日)", "/manage/currency/update"},
    {"更新中国场内资产价格及账户总价(工作日16:10)", "/manage/assets/update_china_price"},
    {"更新美股及场外资产价格及账户总价(每周二-周六凌晨5:10)", "/manage/assets/update_usa_price"},
    {"单独更新账户总价(每更新资产价格后自动更新)", "/manage/account/update_total"},
    {"增加账户当日收益数据(每周六凌晨)", "/manage/account/add_shouyi_data"},
};

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The row is made without a parent; it gets one when the caller adds it to a layout that belongs
// to a widget.
QPushButton *jobRow(const QString &title) {
    auto *row = new QPushButton(title);
    row->setObjectName(QStringLiteral("jobRow"));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(rowHeight);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; font-size: 16px; }"));
    return row;
}

}  // namespace

AdminManageView::AdminManageView(QWidget *parent) : QWidget(parent), state_(new AdminManageState(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(QStringLiteral("管理面板")));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("manageList"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the scroll area, which lets the build line and the status
    // texts wrap.
    scroll->setWidgetResizable(true);
    scroll->setWidget(buildContent());
    pull_ = new PullToRefresh(scroll, scroll->verticalScrollBar(), this);
    layout->addWidget(pull_, 1);

    // A failed reload leaves the indicator running: the failure was shown as a toast.
    connect(pull_, &PullToRefresh::refreshRequested, this, [this] { state_->loadDashbord(true); });
    connect(state_, &AdminManageState::refreshEnded, pull_, &PullToRefresh::refreshCompleted);
    connect(state_, &AdminManageState::changed, this, &AdminManageView::redrawStatus);
    // No pull asked for this first load, so there is no indicator to end.
    state_->loadDashbord(false);
}

QString AdminManageView::buildLine() {
    // The four values are filled in by one call, so a percent sign inside one of them is not taken
    // for a placeholder.
    return QStringLiteral("isMobile:%1,平台：%2，kDebugMode：%3，版本：%4")
        .arg(boolText(isMobile), getRunInPlatName(), boolText(debugBuild), QStringLiteral(LANXI_VERSION));
}

QWidget *AdminManageView::buildContent() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);
    auto *build = new QLabel(buildLine());
    build->setObjectName(QStringLiteral("buildLine"));
    build->setWordWrap(true);
    column->addWidget(build);

    // With its gap below, so that without status texts the rows follow the build line at once.
    statusBlock_ = new QWidget;
    statusBlock_->setObjectName(QStringLiteral("statusTexts"));
    // Hidden explicitly, so showing the page does not reveal it; only redrawStatus() does, once
    // there are entries.
    statusBlock_->hide();
    status_ = new FlowLayout(statusSpacing, statusSpacing, statusBlock_);
    status_->setContentsMargins(0, 0, 0, sectionGap);
    // This gap is always there, while the one below the status texts belongs to the block and
    // disappears with it.
    column->addSpacing(sectionGap);
    column->addWidget(statusBlock_);

    for (const Job &job : jobs) {
        QPushButton *row = jobRow(QString::fromUtf8(job.title));
        const QString path = QString::fromUtf8(job.path);
        // The lambda holds its own copy of the path, as the local one is gone by the time of a
        // click.
        connect(row, &QPushButton::clicked, this, [this, path] { state_->doCall(path); });
        column->addWidget(row);
    }
    // Takes up the spare height, so the rows stay together at the top on a tall window.
    column->addStretch(1);
    return content;
}

void AdminManageView::redrawStatus() {
    // Every redraw adds a label for each entry again, so the former ones have to go first.
    clearLayout(status_);
    const QJsonObject &status = state_->status();
    for (auto it = status.begin(); it != status.end(); ++it) {
        // Going through QVariant also gives text for numbers and booleans: 3 shows as "3" and true
        // as "true". A nested object shows as empty text.
        auto *text = new QLabel(it.key() + QStringLiteral(" : ") + it.value().toVariant().toString());
        // Whole texts wrap onto new rows; a text itself stays on one line.
        text->setObjectName(QStringLiteral("statusText"));
        status_->addWidget(text);
    }
    // An empty status hides the block again, for instance when a later load brings no entries.
    statusBlock_->setVisible(!status.isEmpty());
}
