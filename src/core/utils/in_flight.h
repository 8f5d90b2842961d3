#pragma once

#include <QCoroTask>
#include <QObject>

// One piece of work that overlapping callers share: while it runs, a caller waits for its end
// instead of starting the same work again, then reads what it left behind.
class InFlight : public QObject {
    Q_OBJECT
public:
    bool isRunning() const { return m_running; }
    // Resumes once the running work has ended; at once when none runs.
    QCoro::Task<> join();

    // Marks the work as running for as long as it lives; its end (however the work leaves, an
    // exception included) resumes the callers waiting in join().
    class Scope {
    public:
        explicit Scope(InFlight &work)
            : m_work(work) {
            m_work.m_running = true;
        }
        ~Scope() { m_work.end(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        InFlight &m_work;
    };

    // Tests only: forget a run that a test abandoned. Its waiters resume (and find nothing left
    // behind), so none stays suspended for ever.
    void resetForTests() { end(); }

Q_SIGNALS:
    void ended();

private:
    void end();
    bool m_running = false;
};
