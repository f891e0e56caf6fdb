#pragma once

// Signs the app in as the server's demo user and points both transports at the real services.

#include <QJsonDocument>
#include <QString>

#include "api_client.h"
#include "app_test_support.h"
#include "registry.h"
#include "repository/token_storage.h"
#include "service/http_service.h"
#include "test_services.h"

// Logs the demo user in by SMS, hands the tokens to the app, and sends the app's backend calls to
// the server and its market calls to the simulator. The returned client calls as the same user.
// `services`: TestServices, or DemoServices when the screen needs the indices' closes.
template <typename Services>
ApiClient logInDemoUser(Services &services) {
    ApiClient api(services.server().port());
    const nlohmann::json tokens = api.loginBySms(services.dataDir(), "13800000001");
    token_storage::setTokenInfo(QJsonDocument::fromJson(QByteArray::fromStdString(tokens.dump())).object());
    Registry::find<HttpService>().init(QString::fromStdString(services.server().baseUrl()) + QStringLiteral("/api"));
    registerMarketService(QString::fromStdString(services.marketsim().baseUrl()));
    return api;
}
