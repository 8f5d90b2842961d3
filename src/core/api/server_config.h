#pragma once

#include <QString>
#include <QUrl>

// The server base URL (absolute, ending in "/") and its origin (the same without the "/").
// Starts from the build's default, then TILVARA_SERVER_URL, then --server or --demo.
class ServerConfig {
public:
    static QUrl baseUrl();
    static QString baseUrlText();
    // "http://host:port" with no trailing "/".
    static QString origin();
    // The origin followed by a path that begins with "/" (one is added when missing).
    static QString originPath(const QString &path);

    // Normalises to an absolute URL with a trailing "/". Returns false (and changes nothing)
    // when the text is not an absolute http(s) address.
    static bool setBaseUrl(const QString &url);
};
