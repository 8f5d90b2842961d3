#pragma once

#include "http_types.h"
#include "router.h"
#include "server_context.h"

#include <QList>

#include <deque>
#include <optional>

namespace devserver {

// An injected failure for one path (and optionally one method).
struct Fault {
    QString path;
    QByteArray method; // empty: any
    std::optional<int> status;
    std::optional<Json> body;
    std::optional<QByteArray> rawBody; // sent as text/html
    int delayMs = 0;
    bool drop = false;
    int remaining = -1; // -1: until cleared

    // A fault that only delays lets the real answer through.
    bool replacesAnswer() const { return status || body || rawBody; }
    HttpResponse response() const;
};

// The test surface under /__test/: one-time codes, faults, the request log and shortcuts that
// change the store directly. Only mounted when the server runs with test control on.
class TestControl {
public:
    explicit TestControl(ServerContext &ctx)
        : m_ctx(ctx) {}

    void registerRoutes(Router &router);

    // Remembers a request for GET /__test/requests (never printed anywhere).
    void record(const HttpRequest &request);
    // The fault that applies to this request, counting it as used.
    std::optional<Fault> takeFault(const HttpRequest &request);

private:
    ServerContext &m_ctx;
    QList<Fault> m_faults;
    std::deque<Json> m_requests;
};

} // namespace devserver
