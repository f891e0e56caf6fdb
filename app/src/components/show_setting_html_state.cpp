/*
 * Fetches one settings text and records the outcome: load() awaits getData() through
 * textOrNothing(), sets status and html together, then emits changed() for the page.
 */
#include "components/show_setting_html_state.h"

#include <optional>

#include "registry.h"
#include "service/http_service.h"
#include "service/request_failed.h"
#include "utils/guarded.h"

namespace {

// The failure was already shown by HttpService; here it only becomes "no text".
QCoro::Task<std::optional<QString>> textOrNothing(QCoro::Task<QString> request) {
    // The request's exception is rethrown at co_await, so the await has to stand inside the try.
    try {
        co_return co_await std::move(request);
    } catch (const RequestFailed &) {
        co_return std::nullopt;
    }
}

QString settingPath(const QString &key) { return QStringLiteral("/system/settings/") + key; }

}  // namespace

SettingValueHtmlState::SettingValueHtmlState(QString settingKey, QObject *parent)
    : QObject(parent), settingKey_(std::move(settingKey)) {}

QCoro::Task<QString> SettingValueHtmlState::getData() {
    const QJsonValue payload = co_await Registry::find<HttpService>().get(settingPath(settingKey_));
    co_return payload.toString();
}

QCoro::Task<> SettingValueHtmlState::load() {
    const std::optional<QString> text = co_await guarded(this, [this] { return textOrNothing(getData()); });
    // Tests whether a text arrived, not whether it has content: an empty one counts as Loaded.
    status = text ? Status::Loaded : Status::Failed;
    html = text.value_or(QString());
    Q_EMIT changed();
}
