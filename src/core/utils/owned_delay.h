#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <coroutine>
#include <memory>

// A delay that belongs to an object: `if (!co_await OwnedDelay(this, 500ms)) co_return;` resumes
// when the time is up (true) or, earlier, when the owner is destroyed (false). Its timer is the
// owner's child, so a coroutine waiting on it never outlives the owner (a free-standing timer, as
// QCoro::sleepFor uses, keeps the waiting frame suspended for ever when the program ends first).
// On false the coroutine must not touch the owner: a widget destroys its children before its
// QPointers are cleared, so a QPointer to it still looks alive at that moment.
class OwnedDelay {
public:
    OwnedDelay(QObject *owner, std::chrono::milliseconds delay)
        : m_owner(owner)
        , m_delay(delay) {}

    bool await_ready() const noexcept { return m_owner.isNull(); }
    void await_suspend(std::coroutine_handle<> waiter);
    // Whether the time ran out with the owner alive.
    [[nodiscard]] bool await_resume() const noexcept { return *m_elapsed; }

private:
    QPointer<QObject> m_owner;
    std::chrono::milliseconds m_delay;
    std::shared_ptr<bool> m_elapsed = std::make_shared<bool>(false);
};
