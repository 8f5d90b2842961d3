/*
 * Lets callers wait on a signal until the shared work ends.
 */
#include "core/utils/in_flight.h"

#include <QCoroSignal>

QCoro::Task<> InFlight::join() {
    if (!m_running) co_return;
    co_await qCoro(this, &InFlight::ended);
}

void InFlight::end() {
    // Cleared before the signal, so resumed waiters see isRunning() false.
    m_running = false;
    Q_EMIT ended();
}
