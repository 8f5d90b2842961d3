#pragma once

#include "hostile_answer.h"
#include "http_types.h"
#include "router.h"
#include "server_context.h"

#include <QHash>
#include <QList>

#include <deque>
#include <functional>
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
    // Built from the answer (see HostileKind) instead of sending it as it is.
    std::optional<HostileOptions> hostile;
    // The answer waits until the gate of this name is opened.
    QString gate;
    int remaining = -1; // -1: until cleared

    // A fault that only delays or holds lets the real answer through (or makes its hostile
    // answer from it).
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

    // Runs `answer` now when the gate is open (or there is none), else when it opens.
    void throughGate(const QString &gate, std::function<void()> answer);
    void recordStream(const StreamRecord &record);

private:
    void openGate(const QString &gate);

    ServerContext &m_ctx;
    QList<Fault> m_faults;
    std::deque<Json> m_requests;
    QHash<QString, bool> m_openGates;
    QHash<QString, QList<std::function<void()>>> m_held;
    QList<StreamRecord> m_streams;
};

} // namespace devserver
