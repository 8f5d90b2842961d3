/*
 * Builds the absolute addresses that answers carry, from the Host header of the request when it
 * looks like a host with an optional port, else from the loopback address and our port.
 */
#include "server_context.h"

#include <QRegularExpression>

namespace devserver {

QString ServerContext::origin(const HttpRequest &request) const {
    // Only a plain host[:port] is echoed back; anything else falls back to our own address.
    static const QRegularExpression hostPattern(
        QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
    const QString host = QString::fromLatin1(request.header("host"));
    if (!host.isEmpty() && hostPattern.match(host).hasMatch()) return QStringLiteral("http://") + host;
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QString ServerContext::absoluteUrl(const HttpRequest &request, const QString &pathOrUrl) const {
    if (pathOrUrl.isEmpty() || pathOrUrl.startsWith(u"http://") || pathOrUrl.startsWith(u"https://"))
        return pathOrUrl;
    return origin(request) + (pathOrUrl.startsWith(u'/') ? pathOrUrl : u'/' + pathOrUrl);
}

} // namespace devserver
