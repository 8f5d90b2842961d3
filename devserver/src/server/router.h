#pragma once

#include "http_types.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace devserver {

// Path parameters in route order: "{id}" captures one segment (digits only), "{name}" any one
// segment, "{*}" the rest of the path.
struct RouteParams {
    QStringList values;
    qint64 id(int index = 0) const { return values.value(index).toLongLong(); }
    QString text(int index = 0) const { return values.value(index); }
};

using RouteHandler = std::function<HttpResponse(const HttpRequest &, const RouteParams &)>;

class Router {
public:
    void add(const QByteArray &method, const QString &pattern, RouteHandler handler);
    void get(const QString &pattern, RouteHandler h) { add("GET", pattern, std::move(h)); }
    void post(const QString &pattern, RouteHandler h) { add("POST", pattern, std::move(h)); }
    void patch(const QString &pattern, RouteHandler h) { add("PATCH", pattern, std::move(h)); }
    void put(const QString &pattern, RouteHandler h) { add("PUT", pattern, std::move(h)); }
    void del(const QString &pattern, RouteHandler h) { add("DELETE", pattern, std::move(h)); }

    // Runs the matching handler: 404 for an unknown path, 405 for a known path with another method.
    // Handler refusals (ApiError) become their JSON error bodies.
    HttpResponse dispatch(const HttpRequest &request) const;

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        RouteHandler handler;
    };
    static bool match(const Route &route, const QStringList &pathSegments, RouteParams &params);
    std::vector<Route> m_routes;
};

} // namespace devserver
