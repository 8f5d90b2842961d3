/*
 * Keeps the server address as one text ending in a slash, from which the URL, the origin and full
 * paths are derived on each call. The text is chosen on first use and replaced by setBaseUrl(), so
 * callers that ask again see the new address.
 */
#include "core/api/server_config.h"

#include "config/app_config.h"

namespace {
QString &current() {
    // The environment's value counts only when it parses as http or https; otherwise the default
    // stays.
    static QString url = [] {
        const QString fromEnv = qEnvironmentVariable("TILVARA_SERVER_URL");
        QString chosen = QString::fromUtf8(AppConfig::kDefaultServerUrl);
        const QUrl candidate(fromEnv);
        if (!fromEnv.isEmpty() && candidate.isValid() &&
            (candidate.scheme() == QLatin1String("http") || candidate.scheme() == QLatin1String("https")))
            chosen = fromEnv;
        if (!chosen.endsWith(u'/')) chosen += u'/';
        return chosen;
    }();
    return url;
}
} // namespace

QUrl ServerConfig::baseUrl() {
    return QUrl(current());
}

QString ServerConfig::baseUrlText() {
    return current();
}

// Only trailing slashes go: a base ending in "/app//" yields an origin ending in "/app".
QString ServerConfig::origin() {
    QString text = current();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

QString ServerConfig::originPath(const QString &path) {
    return origin() + (path.startsWith(u'/') ? path : QStringLiteral("/") + path);
}

bool ServerConfig::setBaseUrl(const QString &url) {
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")))
        return false;
    QString text = url.trimmed();
    if (!text.endsWith(u'/')) text += u'/';
    current() = text;
    return true;
}
