/*
 * Builds a menu of rows, each of which opens either a page of the app through the Navigator or an
 * outside address through openUrl. The two helpers wrap the target in a callback, so nothing is
 * looked up or opened until the row is tapped.
 */
#include "pages/data_tools_nav.h"

#include <QVBoxLayout>

#include "build_settings.h"
#include "navigator.h"
#include "pages/nav_row.h"
#include "registry.h"
#include "utils/icons.h"
#include "utils/theme.h"
#include "utils/utils.h"

namespace {

std::function<void()> openRoute(const char *route) {
    // Captures the pointer, not the text, so `route` must outlive the row; the string literals
    // passed below do.
    return [route] { Registry::find<Navigator>().toNamed(QString::fromLatin1(route)); };
}

std::function<void()> openOutside(const char *url) {
    return [url] { openUrl(QString::fromUtf8(url)); };
}

}  // namespace

DataToolNav::DataToolNav(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Rows appear in the order of the calls. Titles are decoded as UTF-8 for their Chinese text,
    // whereas routes are read as Latin-1 and so must stay plain ASCII.
    const auto add = [&](IconKind kind, const char *title, std::function<void()> onTap) {
        layout->addWidget(new NavRow(icon(kind, 22, theme::primary), QString::fromUtf8(title), std::move(onTap), {}, this));
    };
    add(IconKind::Thermometer, "市场估值", openOutside(build_settings::urlMarketValuation));
    add(IconKind::Table, "指数指标", openRoute("/zhishu/list"));
    add(IconKind::Compare, "收益对比", openRoute("/zhishu/compare"));
    add(IconKind::LineChart, "组合回测", openRoute("/zuhe/huice"));
    add(IconKind::BarChart, "全球资产收益", openRoute("/global/shouyi"));
    add(IconKind::Book, "投资知识", openOutside(build_settings::urlInvestKnowledge));
    add(IconKind::Article, "基金投资课", openOutside(build_settings::urlFundCourse));
    add(IconKind::Code, "开源项目模板", openOutside(build_settings::urlProjectTemplate));
    layout->addStretch(1);
}
