/*
 * Asks the server for its version feed and turns the "desktop" object in the answer into an
 * optional update offer. fetchOffer sends the request, checks the status and parses the body;
 * offerFrom then decides, comparing versions through isVersionGreater. Errors thrown on the way
 * are caught and logged in fetchOffer, so its caller gets an offer or nothing. The version
 * override is the one piece of shared state: tests set it and installedVersion reads it.
 */
#include "core/updater/update_check.h"

#include "core/api/network_access.h"
#include "core/utils/test_hooks.h"

#include "config/app_config.h"
#include "core/api/http_transfer.h"
#include "core/api/network_settings.h"
#include "core/api/server_config.h"
#include "core/errors/failure_text.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QtDebug>

#include <algorithm>
#include <array>

namespace {

// Returned by reference so that the setter writes through it; empty means the build's version
// counts.
std::optional<QString> &installedOverride() {
    static std::optional<QString> version;
    return version;
}

// "1.10" gives {1, 10, 0}, and "2.0.1-beta" gives {2, 0, 0} because "1-beta" is not all digits.
std::array<quint64, 3> versionParts(const QString &version) {
    std::array<quint64, 3> parts{0, 0, 0};
    const QStringList texts = version.split(u'.');
    for (int i = 0; i < 3 && i < texts.size(); ++i) {
        const QString &text = texts.at(i);
        // toULongLong alone would also take a sign or surrounding spaces. The empty text is tested
        // apart because all_of is true for an empty range.
        const bool digitsOnly = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
        bool ok = false;
        const quint64 value = digitsOnly ? text.toULongLong(&ok) : 0;
        // A number too large for 64 bits leaves ok false and so counts as 0.
        parts[size_t(i)] = ok ? value : 0;
    }
    return parts;
}

std::optional<QString> textMember(const Json &object, const char *key) {
    return json::optText(object, key);
}

} // namespace

bool UpdateCheck::isVersionGreater(const std::optional<QString> &a, const QString &b) {
    if (!a) return false;
    const auto left = versionParts(*a);
    const auto right = versionParts(b);
    // The first part that differs decides, as numbers and not as text: 1.10.0 is newer than 1.9.5
    // because 10 > 9.
    for (size_t i = 0; i < 3; ++i) {
        if (left[i] > right[i]) return true;
        if (left[i] < right[i]) return false;
    }
    return false;
}

QString UpdateCheck::installedVersion() {
    return installedOverride().value_or(QString::fromUtf8(AppConfig::kAppVersion));
}

void UpdateCheck::setInstalledVersionForTests(const std::optional<QString> &version) {
    installedOverride() = version;
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("UpdateCheck", [] { UpdateCheck::setInstalledVersionForTests(std::nullopt); });
} // namespace

std::optional<UpdateOffer> UpdateCheck::offerFrom(const Json &feed, const QString &installedVersion) {
    if (!feed.is_object()) throw DecodeError(QStringLiteral("the version feed is not a JSON object"));
    const auto desktop = feed.find("desktop");
    if (desktop == feed.end() || desktop->is_null()) return std::nullopt;
    if (!desktop->is_object())
        throw DecodeError(QStringLiteral("the version feed's \"desktop\" is not an object"));

    const std::optional<QString> min = textMember(*desktop, "min");
    const std::optional<QString> latest = textMember(*desktop, "latest");
    std::optional<QString> url = textMember(*desktop, "update_url");
    // Without an address there is no offer, even when the installed version is below "min".
    if (!url || url->isEmpty()) return std::nullopt;
    if (url->startsWith(u'/')) url = ServerConfig::origin() + *url;

    // "latest" alone opens the way to an offer: a feed with "min" 2.0.0 but no "latest" offers
    // nothing to 1.0.0.
    if (!isVersionGreater(latest, installedVersion)) return std::nullopt;

    UpdateOffer offer;
    offer.installerUrl = *url;
    // Installed 1.2.0 with "min" 1.3.0 is forced; an absent "min" never forces.
    offer.forced = isVersionGreater(min, installedVersion);
    offer.latestVersion = latest.value_or(kUnknownVersion);
    offer.sha256 = json::optString(*desktop, "sha256");
    return offer;
}

QCoro::Task<std::optional<UpdateOffer>> UpdateCheck::fetchOffer() {
    // Outside the backend client: no base URL, no token, no interceptor.
    QNetworkAccessManager *manager = &NetworkAccess::manager();
    try {
        const QUrl feedUrl(ServerConfig::originPath(QStringLiteral("/app-versions")));
        const HttpResult result = co_await HttpTransfer::send(
            *manager, HttpTransfer::sameOriginRequest(feedUrl), "GET", {}, nullptr,
            NetworkSettings::current().apiLimitsWithin(NetworkSettings::current().updateCheckDeadline));
        // No answer at all is thrown, so the catch below logs it; an answer other than 200 ends
        // quietly without an offer.
        if (!result.hasResponse) throw std::runtime_error(result.failure.toStdString());
        if (result.status != 200) co_return std::nullopt;
        const auto feed = json::parse(result.body);
        if (!feed) throw DecodeError(QStringLiteral("the version feed is not JSON"));
        co_return offerFrom(*feed, installedVersion());
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Windows Update Check Error: ") +
                                    failureText(std::current_exception());
    }
    co_return std::nullopt;
}
