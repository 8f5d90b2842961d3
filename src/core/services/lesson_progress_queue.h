#pragma once

#include "core/cache/local_store.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// One lesson ticked or unticked by the student.
struct LessonTick {
    qint64 courseId = 0;
    qint64 lessonId = 0;
    bool completed = false;

    bool operator==(const LessonTick &) const = default;
};

// The lesson ticks the server has not confirmed yet, kept on disk per member so that no tick is
// ever lost: a tick is written to the member's file before it is sent, and leaves it only when
// the server has answered 2xx.
//
// - Two ticks of one lesson coalesce: the later state replaces the earlier (even while the earlier
//   is on its way; only the state that was sent leaves the queue when its answer comes).
// - No answer, a time-out or a 5xx: sent again later, waiting 1 s, 2 s, 4 s ... up to a minute,
//   and at once when the student ticks another lesson, the program starts or someone signs in.
// - 401: kept, and sent again after the next sign-in of the same member.
// - Any other refusal (the lesson left the course, the enrolment ended): dropped with one line
//   on the console; the server has said it will never take it.
// - Only the signed-in member's ticks are sent, each while that member is still the one signed in,
//   so nothing of one member's queue goes out with another member's token.
//
// The member's file is shared with any other writer (a second running copy, a restart after a
// crash): every change is a read-merge-write under the file's lock (LocalStore), so a writer only
// ever adds its own ticks to what is there and removes the ones it delivered, never an entry it
// did not read. A file that cannot be read is set aside, never overwritten.
//
// Pages show the server's completed set with the pending ticks laid over it (merged()), so a tick
// never comes back unticked after a refresh.
class LessonProgressQueue : public QObject {
    Q_OBJECT
public:
    // One tick as kept in the member's file.
    struct Entry {
        LessonTick tick;
        quint64 serial = 0; // which state of the lesson this is; the newest wins
    };

    // Sends one tick; throws (ServerException) when the server did not take it.
    using Sender = std::function<QCoro::Task<>(LessonTick)>;

    static LessonProgressQueue &instance();

    // A queue of its own (the program uses instance(); tests make a second writer on one folder).
    LessonProgressQueue();

    // Sets the sender and sends what waits whenever AuthHelper has loaded or signed in a member.
    static void install(Sender sender);

    // Where the members' files live (the user's data folder, "progress", unless set).
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }

    // Keeps the tick for the signed-in member (on disk before this returns) and starts sending.
    // False, keeping nothing, when no member is signed in or the file cannot be written.
    bool record(const LessonTick &tick);

    // The signed-in member's unconfirmed ticks of one course: lesson id -> completed.
    QHash<qint64, bool> pendingFor(qint64 courseId) const;
    // `completed` (lesson ids as decimal text) with the signed-in member's unconfirmed ticks of
    // the course laid over it.
    QSet<QString> merged(qint64 courseId, QSet<QString> completed) const;
    // The signed-in member's unconfirmed ticks.
    int pendingCount() const;

    // Loads the signed-in member's queue (when that member changed) and sends what waits.
    void resume();

    // Tests: nothing kept, nothing waiting, the default folder emptied.
    void resetForTests();
    // Tests: the first retry's wait (doubling up to 60 times it); restored by the test reset.
    static void setFirstRetryDelay(std::chrono::milliseconds delay);

Q_SIGNALS:
    // The unconfirmed ticks of the signed-in member changed.
    void pendingChanged();
    // A send attempt ended; `left` ticks of the signed-in member still wait.
    void attemptFinished(int left);

private:
    enum class Outcome { Delivered, Refused, Unauthorised, Retry };

    static std::optional<QString> signedInMember();
    QString fileFor(const QString &member) const;
    LocalStore storeFor(const QString &member) const;
    QList<Entry> load(const QString &member) const;
    // Read-merge-write of the member's file: `change` edits the entries on disk; the result is
    // taken as the member's entries in memory. False when the file could not be written.
    bool update(const QString &member, const std::function<bool(QList<Entry> &)> &change);
    void switchTo(const std::optional<QString> &member);
    // Removes the entry of `tick`'s lesson if it is still the state `serial` sent.
    void settle(const QString &member, const LessonTick &tick, quint64 serial);
    QCoro::Task<> drain();
    static Outcome classify(std::exception_ptr failure, QString *why);
    void scheduleRetry();

    Sender m_sender;
    QString m_folder;
    std::optional<QString> m_member; // whose entries m_entries holds
    QList<Entry> m_entries;
    quint64 m_nextSerial = 1;
    bool m_draining = false;
    bool m_waitingForSignIn = false;
    std::chrono::milliseconds m_retryDelay{0};
    QTimer m_retry;
};
