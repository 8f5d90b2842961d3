/*
 * Reads the site's settings from the server and keeps a valid answer in one process-wide cache,
 * which both fetching methods look at before asking. getSettings() lets overlapping callers share
 * one request and falls back on the defaults, while loadSettings() sends its own request and
 * throws on failure. The defaults never enter the cache, so a call after a failure asks the server
 * again.
 */
#include "core/services/settings_service.h"

#include "core/api/network_access.h"

#include "core/api/connection_state.h"
#include "core/api/dio_consumer.h"
#include "core/utils/test_hooks.h"

#include "config/app_config.h"
#include "core/api/http_transfer.h"
#include "core/api/network_settings.h"
#include "core/api/server_config.h"
#include "core/json/json.h"
#include "core/utils/in_flight.h"

#include <QNetworkAccessManager>
#include <QtDebug>

namespace {

// Empty until a valid answer has been kept. Being local to the function, it is created on first
// use.
std::optional<SiteSettings> &cache() {
    static std::optional<SiteSettings> settings;
    return settings;
}

// The request in flight: overlapping callers (the header and the footer of one page) share it.
InFlight &fetching() {
    static InFlight fetch;
    return fetch;
}

// No answer, another status and an unusable body all come out as nothing; callers that need the
// reason must look at the result themselves.
std::optional<SiteSettings> readSettings(const HttpResult &result) {
    if (!result.hasResponse || result.status != 200) return std::nullopt;
    return SettingsService::fromBody(result.body);
}

} // namespace

std::optional<SiteSettings> SettingsService::fromBody(const QByteArray &body) {
    const auto value = json::parse(body);
    if (!value || !value->is_object()) return std::nullopt;
    SiteSettings settings;
    for (auto it = value->begin(); it != value->end(); ++it) {
        // One value that is not a text rejects the whole object: {"phone":"1","email":null} gives
        // nothing. An empty object passes and gives an empty map.
        if (!it->is_string()) return std::nullopt;
        settings.insert(json::toQString(it.key()), json::textOf(*it));
    }
    return settings;
}

SiteSettings SettingsService::defaultSettings() {
    return {
        {QStringLiteral("youtube"), QString::fromUtf8(AppConfig::kDefaultYoutube)},
        {QStringLiteral("facebook"), QString::fromUtf8(AppConfig::kDefaultFacebook)},
        {QStringLiteral("whatsapp"), QString::fromUtf8(AppConfig::kDefaultWhatsapp)},
        {QStringLiteral("instagram"), QString::fromUtf8(AppConfig::kDefaultInstagram)},
        {QStringLiteral("email"), QString::fromUtf8(AppConfig::kDefaultEmail)},
        {QStringLiteral("phone"), QString::fromUtf8(AppConfig::kDefaultPhone)},
        {QStringLiteral("twitter"), QString::fromUtf8(AppConfig::kDefaultTwitter)},
        {QStringLiteral("logo_url"), QString::fromUtf8(AppConfig::kDefaultLogoUrl)},
    };
}

// This refers to the cache itself, so what a caller holds changes with the next kept answer or
// reset.
const std::optional<SiteSettings> &SettingsService::cached() {
    return cache();
}

void SettingsService::resetForTests() {
    cache().reset();
    fetching().resetForTests();
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("SettingsService", [] { SettingsService::resetForTests(); });
} // namespace

QCoro::Task<SiteSettings> SettingsService::getSettings() {
    // Noted before the wait, because it decides afterwards whether a still empty cache means a
    // failed shared request or a request yet to be made.
    const bool joined = fetching().isRunning();
    if (joined) co_await fetching().join();
    if (cache()) {
        // A copy: QCoro 0.8 moves from a co_returned lvalue reference.
        SiteSettings kept = *cache();
        co_return kept;
    }
    // The request just shared failed: its callers all get the defaults.
    if (joined) co_return defaultSettings();
    // A caller that did not join reaches this line without suspending since its isRunning() check,
    // so no other coroutine on the thread can slip in a second request. The scope lasts until the
    // coroutine ends.
    const InFlight::Scope running(fetching());

    // Outside the backend client: no base URL, no token, no interceptor.
    QNetworkAccessManager *manager = &NetworkAccess::manager();
    std::optional<SiteSettings> settings;
    try {
        const HttpResult result = co_await HttpTransfer::send(
            *manager,
            HttpTransfer::sameOriginRequest(QUrl(ServerConfig::originPath(QStringLiteral("/settings")))),
            "GET", {}, nullptr, NetworkSettings::current().apiLimits());
        ConnectionState::instance()->report(result);
        settings = readSettings(result);
    } catch (...) {
        // An exception counts as a missing answer, so the caller gets the defaults.
        settings.reset();
    }

    if (!settings) co_return defaultSettings();
    // Filled while `running` is still alive, so that callers sharing this request find the
    // settings once it ends.
    cache() = settings;
    co_return *settings;
}

QCoro::Task<SiteSettings> SettingsService::loadSettings() {
    if (cache()) {
        SiteSettings kept = *cache();
        co_return kept;
    }
    const HttpResult result = co_await HttpTransfer::send(
        NetworkAccess::manager(),
        HttpTransfer::sameOriginRequest(QUrl(ServerConfig::originPath(QStringLiteral("/settings")))), "GET",
        {}, nullptr, NetworkSettings::current().apiLimits());
    if (result.error != TransferError::Cancelled) ConnectionState::instance()->report(result);
    // Failed transfers and refusals leave here with their own error. The check below is for
    // successful answers whose body is unusable, such as a JSON list.
    if (!result.succeeded()) throw DioConsumer::toServerException(result);
    std::optional<SiteSettings> settings = readSettings(result);
    if (!settings) throw ServerException(ErrorModel(0, TransferMessages::kBadAnswer), result.status);
    cache() = settings;
    co_return *settings;
}
