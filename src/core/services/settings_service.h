#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>

// The site's settings: social addresses, contact e-mail and phone, logo address.
using SiteSettings = QMap<QString, QString>;

// Fetches the site settings once and keeps them for the rest of the run. Only a fully valid
// answer (200, a JSON object whose values are all texts) is kept; otherwise the deployment's
// defaults are returned and the next call asks again.
class SettingsService {
public:
    // Never fails.
    static QCoro::Task<SiteSettings> getSettings();
    // The settings as the server gave them (kept like getSettings' answer); a failure is thrown
    // (ServerException), for views that must not present the defaults as what the site says.
    static QCoro::Task<SiteSettings> loadSettings();

    // "youtube", "facebook", "whatsapp", "instagram", "email", "phone", "twitter", "logo_url".
    static SiteSettings defaultSettings();
    // The settings in the body of a 200 answer: a JSON object whose values are all texts;
    // nothing for any other body.
    static std::optional<SiteSettings> fromBody(const QByteArray &body);
    static const std::optional<SiteSettings> &cached();

    // Tests: forget the cached settings.
    static void resetForTests();
};
