/*
 * Tracks whether the server can be reached, from the exchange results passed to report(). Going
 * offline starts a single-shot timer; each probe sends a small request whose own result comes back
 * through report(), and the timer is armed again for as long as the state stays offline.
 */
#include "core/api/connection_state.h"

#include "core/api/http_client.h"
#include "core/utils/test_hooks.h"

#include <QThread>
#include <QtDebug>

#include <algorithm>

namespace {
constexpr std::chrono::milliseconds kLongestInterval{30000};
constexpr std::chrono::milliseconds kDefaultInterval{2000};
// Public, small, and answered by the server whoever asks.
const QString kProbePath = QStringLiteral("app-versions");

[[maybe_unused]] const bool kHookRegistered =
    TestHooks::add("ConnectionState", [] { ConnectionState::instance()->resetForTests(); });
} // namespace

ConnectionState *ConnectionState::instance() {
    static ConnectionState *state = new ConnectionState;
    return state;
}

ConnectionState::ConnectionState(QObject *parent)
    : QObject(parent) {
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, &ConnectionState::probe);
}

void ConnectionState::report(const HttpResult &result) {
    // Exchanges on other threads (a benchmark's, a tool's) are not the window's connection.
    if (QThread::currentThread() != thread()) return;
    // An answer of any status, even 500, shows that the server is reachable. Errors other than the
    // two below leave the state as it is.
    if (result.hasResponse) {
        setOffline(false);
    } else if (result.error == TransferError::Connection || result.error == TransferError::Timeout) {
        setOffline(true);
    }
}

void ConnectionState::setOffline(bool offline) {
    if (offline == m_offline) {
        // Further failures while offline do not restart a waiting timer, so a burst of them cannot
        // keep postponing the probe.
        if (offline && !m_probing && !m_probeTimer.isActive()) m_probeTimer.start(m_interval);
        return;
    }
    m_offline = offline;
    if (offline) {
        m_interval = m_firstInterval;
        m_probeTimer.start(m_interval);
    } else {
        m_probeTimer.stop();
    }
    Q_EMIT offlineChanged(offline);
    if (!offline) Q_EMIT reconnected();
}

void ConnectionState::probe() {
    if (!m_offline || m_probing) return;
    m_probing = true;
    // Doubled for the wait after this probe: with the defaults the waits run 2, 4, 8, 16, 30 and
    // 30 seconds.
    m_interval = std::min(m_interval * 2, kLongestInterval);
    // The exchange reports its own result (HttpClient::fetch), which ends the offline state.
    [](ConnectionState *state) -> QCoro::Task<> {
        // The state comes in as a parameter because parameters live in the coroutine's frame,
        // while captures would die with the temporary lambda at the first suspension.
        try {
            HttpClient client;
            co_await client.fetch("GET", client.resolve(kProbePath), {}, nullptr);
        } catch (...) {
            qDebug() << "ConnectionState: the probe failed";
        }
        state->m_probing = false;
        // setOffline() leaves the timer alone while m_probing is set, so after a failed probe the
        // next one is armed here.
        if (state->m_offline && !state->m_probeTimer.isActive()) state->m_probeTimer.start(state->m_interval);
    }(this);
}

// A timer already running keeps its old wait; the new interval counts from the next start.
void ConnectionState::setProbeInterval(std::chrono::milliseconds interval) {
    m_firstInterval = interval;
    m_interval = interval;
}

void ConnectionState::resetForTests() {
    m_probeTimer.stop();
    m_offline = false;
    m_firstInterval = kDefaultInterval;
    m_interval = kDefaultInterval;
    Q_EMIT offlineChanged(false);
}
