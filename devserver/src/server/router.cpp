/*
 * Maps requests to handlers by comparing paths segment by segment. add() splits a pattern once,
 * dispatch() splits the request path the same way and tries the routes in registration order, so
 * the earlier one wins when two fit both path and method. Exceptions derived from std::exception
 * and ApiError refusals leave dispatch() as responses.
 */
#include "router.h"

#include <QDebug>

namespace devserver {

namespace {

// The 18-digit cap keeps an accepted value, at most 999999999999999999, inside qint64, so
// RouteParams::id() converts it without overflow. Only ASCII digits pass.
bool isDigits(const QString &text) {
    if (text.isEmpty() || text.size() > 18) return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

} // namespace

void Router::add(const QByteArray &method, const QString &pattern, RouteHandler handler) {
    m_routes.push_back({method, pattern.split(u'/', Qt::SkipEmptyParts), std::move(handler)});
}

bool Router::match(const Route &route, const QStringList &pathSegments, RouteParams &params) {
    params.values.clear();
    for (int i = 0; i < route.segments.size(); ++i) {
        const QString &want = route.segments[i];
        if (want == u"{*}") {
            // The tail needs at least one segment: "files/{*}" fits "files/a/b" and captures
            // "a/b", but does not fit "files" alone.
            if (i >= pathSegments.size()) return false;
            params.values.append(pathSegments.mid(i).join(u'/'));
            return true;
        }
        if (i >= pathSegments.size()) return false;
        const QString &have = pathSegments[i];
        if (want == u"{id}") {
            if (!isDigits(have)) return false;
            params.values.append(have);
        } else if (want.startsWith(u'{') && want.endsWith(u'}')) {
            params.values.append(have);
        } else if (want != have) {
            return false;
        }
    }
    return route.segments.size() == pathSegments.size();
}

HttpResponse Router::dispatch(const HttpRequest &request) const {
    const QStringList segments = request.path.split(u'/', Qt::SkipEmptyParts);
    bool pathKnown = false;
    RouteParams params;
    for (const Route &route : m_routes) {
        if (!match(route, segments, params)) continue;
        pathKnown = true;
        // Going on gives a later route with the same path and the right method its chance;
        // pathKnown then tells 405 from 404.
        if (route.method != request.method) continue;
        try {
            return route.handler(request, params);
        } catch (const ApiError &error) {
            return error.toResponse();
        } catch (const std::exception &e) {
            qWarning().noquote() << "[devserver] internal error on" << request.method << request.path << ":"
                                 << e.what();
            return HttpResponse::error(500, QStringLiteral("حدث خطأ غير متوقع في الخادم"), "INTERNAL_ERROR");
        }
    }
    if (pathKnown)
        return HttpResponse::error(405, QStringLiteral("طريقة الطلب غير مدعومة لهذا المسار"),
                                   "METHOD_NOT_ALLOWED");
    return HttpResponse::error(404, QStringLiteral("المسار المطلوب غير موجود"), "ROUTE_NOT_FOUND");
}

} // namespace devserver
