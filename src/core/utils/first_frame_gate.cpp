/*
 * Holds back coroutines that await passed() until a window has painted or a fallback timer runs
 * out. close() shuts the gate and starts the timer, and openOnFirstPaint() then watches the window
 * through an event filter. Both ways end in open(), whose signal resumes the waiters.
 */
#include "core/utils/first_frame_gate.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QEvent>

FirstFrameGate *FirstFrameGate::instance() {
    static FirstFrameGate *gate = [] {
        auto *created = new FirstFrameGate;
        // Owned by the application, so it goes with it.
        created->setParent(QCoreApplication::instance());
        created->m_fallback.setSingleShot(true);
        connect(&created->m_fallback, &QTimer::timeout, created, &FirstFrameGate::open);
        return created;
    }();
    return gate;
}

bool FirstFrameGate::isOpen() {
    return instance()->m_open;
}

void FirstFrameGate::close() {
    FirstFrameGate *gate = instance();
    gate->m_open = false;
    gate->m_fallback.start(kLongestWaitMs);
}

void FirstFrameGate::openOnFirstPaint(QObject *window) {
    FirstFrameGate *gate = instance();
    // Once the timer has opened the gate, or when it was never closed, there is nothing to watch
    // for.
    if (gate->m_open) return;
    if (gate->m_window) gate->m_window->removeEventFilter(gate);
    gate->m_window = window;
    window->installEventFilter(gate);
}

void FirstFrameGate::open() {
    FirstFrameGate *gate = instance();
    gate->m_fallback.stop();
    if (gate->m_window) gate->m_window->removeEventFilter(gate);
    gate->m_window = nullptr;
    // Several paints can queue several calls before the first one runs; only the first emits the
    // signal.
    if (gate->m_open) return;
    gate->m_open = true;
    Q_EMIT gate->opened();
}

QCoro::Task<> FirstFrameGate::passed() {
    if (isOpen()) co_return;
    co_await qCoro(instance(), &FirstFrameGate::opened);
}

bool FirstFrameGate::eventFilter(QObject *watched, QEvent *event) {
    // Opened once the painting under way (the window's children follow it) has been handled.
    if (watched == m_window && event->type() == QEvent::Paint)
        QMetaObject::invokeMethod(this, &FirstFrameGate::open, Qt::QueuedConnection);
    // The event is only observed: the base class returns false, so the window still handles it.
    return QObject::eventFilter(watched, event);
}
