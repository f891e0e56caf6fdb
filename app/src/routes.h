#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

using PageFactory = std::function<QWidget *(const QVariantMap &args)>;

struct Route {
    QString name;
    PageFactory page;
    bool guarded = false;
};

// The one guard of the route table: a user who is not logged in (by the stored user) is sent
// to "/login".
struct AuthMiddleWare {
    static std::optional<QString> redirect(const QString &route);
};

// Every route of the app, in table order, and the not-found entry.
const QList<Route> &routeTable();
const Route &notFoundRoute();

// The entry a requested name opens: the longest registered prefix of its path part, at least "/".
const Route &routeOf(const QString &name);

// What opening `name` really opens after the guard: the name it is known by on the stack (the
// requested name, or "/login" when the guard redirects) and its route.
struct RouteOpening {
    QString name;
    const Route &route;
};
RouteOpening openingOf(const QString &name);

inline const QString loginRoute = QStringLiteral("/login");
