#include "core/utils/owned_delay.h"

#include <QTimer>

void OwnedDelay::await_suspend(std::coroutine_handle<> waiter) {
    auto *timer = new QTimer(m_owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waiter] {
        timer->disconnect(); // its later destruction must not resume the waiter a second time
        timer->deleteLater();
        waiter.resume();
    });
    // Emitted while the owner destroys its children: the owner's QPointers are already null.
    QObject::connect(timer, &QObject::destroyed, [waiter] { waiter.resume(); });
    timer->start(m_delay);
}
