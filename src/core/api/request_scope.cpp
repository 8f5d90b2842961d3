#include "core/api/request_scope.h"

#include <QNetworkReply>

namespace {

// Requests are made on the GUI thread; the scope is per thread all the same.
thread_local RequestScope *t_current = nullptr;

} // namespace

RequestScope::RequestScope(QObject *parent)
    : QObject(parent) {}

RequestScope::~RequestScope() {
    // Usually the owner is being destroyed around us: aborting now would resume its waiting
    // coroutines in the middle of that. The replies (owned by their manager) end on the next pass
    // of the event loop instead, when the owner is gone and its waiters see it gone.
    m_closed = true;
    for (const QPointer<QNetworkReply> &reply : std::exchange(m_replies, {}))
        if (reply && !reply->isFinished())
            QMetaObject::invokeMethod(
                reply,
                [reply = reply.data()] {
                    if (!reply->isFinished()) reply->abort();
                },
                Qt::QueuedConnection);
}

void RequestScope::close() {
    m_closed = true;
    // Aborting finishes a reply at once, which may resume its caller: work on a copy.
    for (const QPointer<QNetworkReply> &reply : std::exchange(m_replies, {}))
        if (reply && !reply->isFinished()) reply->abort();
}

int RequestScope::inFlight() const {
    int count = 0;
    for (const QPointer<QNetworkReply> &reply : m_replies)
        if (reply && !reply->isFinished()) ++count;
    return count;
}

RequestScope *RequestScope::current() {
    return t_current;
}

void RequestScope::adopt(QNetworkReply *reply) {
    if (!reply) return;
    if (m_closed) {
        reply->abort();
        return;
    }
    m_replies.removeIf([](const QPointer<QNetworkReply> &kept) { return !kept || kept->isFinished(); });
    m_replies.append(reply);
}

RequestScope::Entered::Entered(RequestScope *scope)
    : m_previous(t_current) {
    t_current = scope;
}

RequestScope::Entered::~Entered() {
    t_current = m_previous;
}
