#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>

// A delay that belongs to an object: `co_await OwnedDelay(this, 500ms)` resumes when the time is
// up or, earlier, when the owner is destroyed. Its timer is the owner's child, so a coroutine
// waiting on it never outlives the owner (a free-standing timer, as QCoro::sleepFor uses, keeps
// the waiting frame suspended for ever when the program ends first). After the wait the
// coroutine checks a QPointer to its owner before it touches it.
class OwnedDelay {
public:
    OwnedDelay(QObject *owner, std::chrono::milliseconds delay)
        : m_owner(owner)
        , m_delay(delay) {}

    bool await_ready() const noexcept { return m_owner.isNull(); }
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const noexcept {}

private:
    QPointer<QObject> m_owner;
    std::chrono::milliseconds m_delay;
};
