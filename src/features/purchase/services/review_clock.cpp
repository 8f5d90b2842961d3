/*
 * Supplies the current time and repeating timers through a replaceable clock. current() returns
 * the installed clock or else the system one, whose timers wrap QTimer. Under ManualReviewClock
 * the timers only record when they are due, and advance() steps through those moments and emits
 * their timeouts itself.
 */
#include "features/purchase/services/review_clock.h"

#include "core/utils/test_hooks.h"

#include <QTimer>

namespace {

class SystemTimer : public ReviewTimer {
public:
    explicit SystemTimer(QObject *parent)
        : ReviewTimer(parent) {
        // Qt's default coarse timers may be off by up to 5 percent of the interval.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ReviewTimer::timeout);
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock : public ReviewClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    ReviewTimer *createTimer(QObject *parent) override { return new SystemTimer(parent); }
};

// Returns a reference to the pointer, so that reading, installing and resetting share one slot.
ReviewClock *&installed() {
    static ReviewClock *clock = nullptr;
    return clock;
}

[[maybe_unused]] const bool kHookRegistered = TestHooks::add("ReviewClock", [] { installed() = nullptr; });

} // namespace

ReviewClock &ReviewClock::current() {
    static SystemClock system;
    return installed() ? *installed() : system;
}

void ReviewClock::setCurrent(ReviewClock *clock) {
    installed() = clock;
}

class ManualReviewClock::Timer : public ReviewTimer {
public:
    Timer(ManualReviewClock *clock, QObject *parent)
        : ReviewTimer(parent)
        , m_clock(clock) {}
    void start(std::chrono::milliseconds interval) override {
        // At least 1 ms: with an interval of 0 the due time would never move past the target and
        // advance() would loop forever.
        m_interval = std::max<qint64>(1, interval.count());
        m_dueMs = m_clock->m_elapsedMs + m_interval;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    ManualReviewClock *m_clock;
    qint64 m_interval = 1;
    qint64 m_dueMs = 0;
    bool m_active = false;
};

ManualReviewClock::ManualReviewClock(QDateTime start)
    : m_start(std::move(start)) {}

ManualReviewClock::~ManualReviewClock() {
    // Clears the slot only if this clock is still installed, so another one installed since stays
    // in place.
    if (installed() == this) installed() = nullptr;
}

QDateTime ManualReviewClock::now() const {
    return m_start.addMSecs(m_elapsedMs);
}

ReviewTimer *ManualReviewClock::createTimer(QObject *parent) {
    auto *timer = new Timer(this, parent);
    m_timers.append(timer);
    return timer;
}

// Fires one timeout per pass and then searches again, since a slot may start, stop or delete
// timers. With intervals of 400 and 1000 ms, advancing 1000 ms fires at 400, 800 and 1000. The
// strict comparison lets the earlier created timer win a tie.
void ManualReviewClock::advance(std::chrono::milliseconds by) {
    const qint64 target = m_elapsedMs + std::max<qint64>(0, by.count());
    while (true) {
        Timer *next = nullptr;
        for (const QPointer<Timer> &timer : std::as_const(m_timers)) {
            if (timer && timer->m_active && timer->m_dueMs <= target &&
                (!next || timer->m_dueMs < next->m_dueMs))
                next = timer;
        }
        if (!next) break;
        // Time and the next due moment are set before the signal, so a slot sees the right now()
        // and its own start() is not overwritten.
        m_elapsedMs = next->m_dueMs;
        next->m_dueMs += next->m_interval;
        Q_EMIT next->timeout();
    }
    m_elapsedMs = target;
    // Timers belong to their parents; a deleted one leaves a null QPointer, removed here once the
    // loop is over.
    m_timers.removeAll(nullptr);
}

void ManualReviewClock::setNow(const QDateTime &now) {
    // Shifts the start and not the elapsed time, on which due moments are based. With 5000 ms
    // elapsed, setting 12:00:00 makes the start 11:59:55.
    m_start = now.addMSecs(-m_elapsedMs);
}

int ManualReviewClock::activeTimers() const {
    int count = 0;
    for (const QPointer<Timer> &timer : m_timers)
        count += timer && timer->m_active ? 1 : 0;
    return count;
}
