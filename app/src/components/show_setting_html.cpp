/*
 * Shows one of three stacked pages, busy, error or text, according to the status of its
 * SettingValueHtmlState. The constructor builds them, connects the state's changed() to redraw()
 * and then starts the load; when that ends, redraw() switches the page. The bottom bar stays
 * outside the stack, so it can be used in every status.
 */
#include "components/show_setting_html.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>

#include "components/layout/app_bar.h"
#include "components/show_setting_html_state.h"
#include "navigator.h"
#include "registry.h"
#include "utils/theme.h"
#include "widgets/busy_indicator.h"

namespace {

// The box has no parent yet; the stack it is added to takes ownership, and the layout makes the
// child the box's own.
QWidget *centred(QWidget *child) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

}  // namespace

SettingValueHtml::SettingValueHtml(const QString &settingKey, const QString &title, QWidget *parent)
    : QWidget(parent), state_(new SettingValueHtmlState(settingKey, this)), body_(new QStackedWidget(this)),
      busy_(new BusyIndicator), error_(new QLabel(QStringLiteral("发生错误，请稍后重试"))), text_(new QTextBrowser) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createAppbar(title));

    error_->setObjectName(QStringLiteral("settingError"));
    text_->setObjectName(QStringLiteral("settingHtml"));
    text_->setFrameShape(QFrame::NoFrame);
    text_->setOpenLinks(false);
    text_->document()->setDocumentMargin(20);
    text_->document()->setDefaultStyleSheet(QStringLiteral("p { word-spacing: 10px; }"));
    // The order matters: redraw() picks the first two pages by index 0 and 1, since their widgets
    // sit inside boxes and are not pages themselves.
    body_->addWidget(centred(busy_));
    body_->addWidget(centred(error_));
    body_->addWidget(text_);
    layout->addWidget(body_, 1);
    layout->addWidget(buildBottomBar());

    // Connected before load() starts, so its result cannot be missed; the redraw() in between
    // shows the busy page.
    connect(state_, &SettingValueHtmlState::changed, this, &SettingValueHtml::redraw);
    redraw();
    state_->load();
}

QWidget *SettingValueHtml::buildBottomBar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("settingBottomBar"));
    // Makes the style sheet's background and border paint on this plain widget. The name selector
    // below keeps them off the button inside.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#settingBottomBar { background: white; border-top: 1px solid %1; }")
                           .arg(theme::rule.name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 10, 0, 10);
    auto *confirm = new QPushButton(QStringLiteral("确认"), bar);
    confirm->setObjectName(QStringLiteral("settingConfirm"));
    confirm->setFixedSize(200, 40);
    confirm->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                          "border-radius: 4px; font-size: 16px; }")
                               .arg(theme::primary.name()));
    // Closes with true whether or not the text loaded: the reader has seen the page.
    connect(confirm, &QPushButton::clicked, this, [] { Registry::find<Navigator>().back(true); });
    row->addWidget(confirm, 0, Qt::AlignCenter);
    return bar;
}

void SettingValueHtml::redraw() {
    switch (state_->status) {
    case SettingValueHtmlState::Status::Loading:
        body_->setCurrentIndex(0);
        break;
    case SettingValueHtmlState::Status::Failed:
        body_->setCurrentIndex(1);
        break;
    case SettingValueHtmlState::Status::Loaded:
        // The text is filled in before its page is shown. The document's margin and paragraph
        // style were set in the constructor and apply here.
        text_->setHtml(state_->html);
        body_->setCurrentWidget(text_);
        break;
    }
}
