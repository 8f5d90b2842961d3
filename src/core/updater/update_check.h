#pragma once

#include "core/json/json.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// A newer version to offer, read from the server's version feed.
struct UpdateOffer {
    // Absolute: a server path in the feed is put after the server origin.
    QString installerUrl;
    // The installed version is older than the feed's "min".
    bool forced = false;
    // The feed's "latest" as it came, "Unknown" when it gave none.
    QString latestVersion;
    // The installer's SHA-256 (hex) when the feed gives one.
    std::optional<QString> sha256;
};

// The version check against GET <origin>/app-versions (its "desktop" member).
class UpdateCheck {
public:
    static inline const QString kUnknownVersion = QStringLiteral("Unknown");

    // Whether version a is strictly newer than b. Only the first three "."-separated parts
    // count, each a whole number; a part that is not one counts as 0, a missing part as 0.
    // An absent a is never newer.
    static bool isVersionGreater(const std::optional<QString> &a, const QString &b);

    // Reads the feed and decides. Never fails: a failure writes "Windows Update Check Error: ..."
    // to the console and gives nothing, as does a feed with nothing newer to offer.
    static QCoro::Task<std::optional<UpdateOffer>> fetchOffer();

    // The decision for a decoded feed body. Throws DecodeError for a body that is not an object
    // or a "desktop" that is not an object.
    static std::optional<UpdateOffer> offerFrom(const Json &feed, const QString &installedVersion);

    // The running program's version (the build's version unless a test set another).
    static QString installedVersion();
    static void setInstalledVersionForTests(const std::optional<QString> &version);
};
