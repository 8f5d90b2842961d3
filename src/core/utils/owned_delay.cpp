#include "core/utils/owned_delay.h"

#include <QTimer>

void OwnedDelay::await_suspend(std::coroutine_handle<> waiter) {
    auto *timer = new QTimer(m_owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waiter, elapsed = m_elapsed] {
        timer->disconnect(); // its later destruction must not resume the waiter a second time
        timer->deleteLater();
        *elapsed = true;
        waiter.resume();
    });
    // Emitted while the owner destroys its children: the waiter resumes with false.
    QObject::connect(timer, &QObject::destroyed, [waiter] { waiter.resume(); });
    timer->start(m_delay);
}
