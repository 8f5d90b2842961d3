#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

// A repeating timer handed out by a ReviewClock.
class ReviewTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

// The time and the timers of a purchase review (the verification page's countdown and polling).
// The program uses the system's; tests install a ManualReviewClock and move time on themselves, so
// fifteen minutes of review pass without waiting for them.
class ReviewClock {
public:
    virtual ~ReviewClock() = default;
    virtual QDateTime now() const = 0;
    // A stopped timer owned by `parent`.
    virtual ReviewTimer *createTimer(QObject *parent) = 0;

    // The clock in use: the system's unless a test installed another.
    static ReviewClock &current();
    // Tests: `clock` (kept by the caller) until reset; null puts the system's back.
    static void setCurrent(ReviewClock *clock);
};

// A clock that moves only when told: advance() fires every timer that falls due on the way, in
// time order (timers due at the same moment in the order they were created), as often as they
// fall due.
class ManualReviewClock : public ReviewClock {
public:
    explicit ManualReviewClock(QDateTime start = QDateTime::currentDateTimeUtc());
    ~ManualReviewClock() override;

    QDateTime now() const override;
    ReviewTimer *createTimer(QObject *parent) override;

    void advance(std::chrono::milliseconds by);
    // Sets the time without firing anything (a computer that slept, a client started later).
    void setNow(const QDateTime &now);
    // Timers that are running now.
    int activeTimers() const;

private:
    class Timer;
    QDateTime m_start;
    qint64 m_elapsedMs = 0;
    QList<QPointer<Timer>> m_timers;
};
