/*
 * Maps route names to page factories and decides which page a requested name opens. `openingOf`
 * first lets `routeOf` find the table entry, then asks the guard if that entry is marked guarded,
 * and looks up the login route when redirected. The lookups return references into one table that
 * lives until the program ends. Queries are ignored here: pages take their values from the args
 * map.
 */
#include "routes.h"

#include <QStringList>

#include "controller/userinfo_ctl.h"
#include "pages/celue_detail.h"
#include "pages/celue_list.h"
#include "pages/global_index_shouyili_bar_chart_view.h"
#include "pages/home.h"
#include "pages/html_content_page.h"
#include "pages/jizhang/account.h"
#include "pages/jizhang/account_detail.h"
#include "pages/jizhang/asset_manage.h"
#include "pages/login/phone_login.h"
#include "pages/uc/admin_manage.h"
#include "pages/uc/user_center.h"
#include "pages/uc/user_info.h"
#include "pages/unknown.h"
#include "pages/zhishu_compare.h"
#include "pages/zhishu_detail.h"
#include "pages/zhishu_list.h"
#include "pages/zuhe_huice.h"
#include "registry.h"
#include "repository/userinfo_storage.h"

namespace {

// For pages that need no arguments. Like the other factories, it gives a new widget that the
// caller has to take over.
template <typename Page>
QWidget *make(const QVariantMap &) {
    return new Page();
}

// A missing argument reaches the page as an empty string.
QWidget *zhishuDetail(const QVariantMap &args) {
    return new ZhishuDetailPage(args.value(QStringLiteral("code")).toString(),
                                args.value(QStringLiteral("provider")).toString());
}

QWidget *celueDetail(const QVariantMap &args) { return new CeNueDetailPage(args.value(QStringLiteral("id")).toString()); }

QWidget *jizhangAccountDetail(const QVariantMap &args) {
    return new JizhangAccountDetail(args.value(QStringLiteral("id")).toString());
}

QWidget *jizhangAssetManage(const QVariantMap &args) {
    return new JizhangAssetManage(args.value(QStringLiteral("account_id")).toString());
}

QWidget *userCenter(const QVariantMap &) { return new UserCenterPage(Registry::find<UserInfoController>()); }

QWidget *userInfo(const QVariantMap &) { return new UserInfoPage(Registry::find<UserInfoController>()); }

// Pages that are not built yet show the blank not-found page under their own route.
QWidget *blankPage(const QVariantMap &args) { return make<UnknownRoutePage>(args); }

Route route(const char *name, bool guarded = false, PageFactory page = blankPage) {
    return {QString::fromUtf8(name), std::move(page), guarded};
}

QString normalised(QString path) {
    // Stops at one character, so "/" itself survives while "/uc//" becomes "/uc".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Expects `path` without a trailing slash, since just the table's side is normalised here.
const Route *findExact(const QString &path) {
    for (const Route &entry : routeTable())
        if (normalised(entry.name) == path)
            return &entry;
    return nullptr;
}

}  // namespace

// The answer depends on the stored user alone, so it is the same for each guarded route.
std::optional<QString> AuthMiddleWare::redirect(const QString &) {
    if (userinfo_storage::isLogin())
        return std::nullopt;
    return loginRoute;
}

const QList<Route> &routeTable() {
    // Built on the first call and never changed, which keeps pointers and references to its
    // entries valid. Order does not affect `routeOf`, which looks for whole names.
    static const QList<Route> table = {
        route("/", false, make<HomePage>),
        route("/login", false, make<PhoneLogin>),
        route("/user_agreement", false, make<UserAgreement>),
        route("/user_policy", false, make<PrivatePolicy>),
        route("/about_us", false, make<AboutUs>),
        route("/uc", true, userCenter),
        route("/uc/info", true, userInfo),
        route("/uc/manage_console", true, make<AdminManageView>),
        route("/zhishu/list", false, make<ZhishuListPage>),
        route("/zhishu/detail", false, zhishuDetail),
        route("/zhishu/compare", false, make<ZhishuComparePage>),
        route("/zuhe/huice", false, make<ZuHeHuiCePage>),
        route("/celue/list", false, make<CeNueListPage>),
        route("/celue/detail", false, celueDetail),
        route("/global/shouyi", false, make<GlobalIndexShouyiliBarChartView>),
        route("/jizhang/account", true, make<JizhangAccountList>),
        route("/jizhang/account/detail", true, jizhangAccountDetail),
        route("/jizhang/account/asset_manage", true, jizhangAssetManage),
        route("/not_found"),
    };
    return table;
}

// Dereferenced unchecked, so the table must keep its "/not_found" row.
const Route &notFoundRoute() { return *findExact(QStringLiteral("/not_found")); }

const Route &routeOf(const QString &name) {
    const QString path = name.section(QLatin1Char('?'), 0, 0);
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Starting from "/" means an unknown name such as "/nope" opens the home entry; the not-found
    // entry is the fallback for a table without "/".
    const Route *found = findExact(QStringLiteral("/"));
    QString prefix;
    // Grows the prefix a segment at a time and keeps the last match. "/zhishu/detail/x?code=1"
    // tries "/zhishu" (no entry), "/zhishu/detail" (found) and "/zhishu/detail/x" (no entry), so
    // the detail page opens. Whole segments are compared, so "/ucx" does not match "/uc".
    for (const QString &segment : segments) {
        prefix += QLatin1Char('/') + segment;
        if (const Route *entry = findExact(prefix))
            found = entry;
    }
    return found ? *found : notFoundRoute();
}

RouteOpening openingOf(const QString &name) {
    const Route &requested = routeOf(name);
    // The guard of the matched entry counts: "/uc/other" falls back to "/uc" and needs a login as
    // well.
    if (requested.guarded) {
        // Logged out, "/uc/info" becomes "/login" with the login entry. That entry is unguarded,
        // so one redirect is enough.
        if (const std::optional<QString> redirect = AuthMiddleWare::redirect(requested.name))
            return {*redirect, routeOf(*redirect)};
    }
    // The name goes back as requested, query included, even where a shorter prefix matched.
    return {name, requested};
}
