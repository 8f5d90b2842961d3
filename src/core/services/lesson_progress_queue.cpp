/*
 * Keeps lesson ticks in one file per member until the server has taken or refused them. record()
 * writes a tick to the file and wakes drain(), which sends the first entry, removes it through
 * settle() and goes on to the next. The file is the source of truth: changes go through update(),
 * and m_entries mirrors it for m_member only. A failed send arms the m_retry timer, a 401 holds
 * sending until the next sign-in, and resume() reads the file again.
 */
#include "core/services/lesson_progress_queue.h"

#include "core/cache/auth_helper.h"
#include "core/errors/failure_text.h"
#include "core/errors/server_exception.h"
#include "core/json/json.h"
#include "core/utils/test_hooks.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kFirstRetry = 1s;
constexpr int kLongestRetryFactor = 60;

std::chrono::milliseconds &firstRetry() {
    static std::chrono::milliseconds delay = kFirstRetry;
    return delay;
}

// The variable exists for its initialiser, which registers the reset before main() or the first
// use of this unit.
[[maybe_unused]] const bool kHookRegistered = TestHooks::add("LessonProgressQueue", [] {
    firstRetry() = kFirstRetry;
    LessonProgressQueue::instance().resetForTests();
});

QString defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/progress");
}

} // namespace

LessonProgressQueue &LessonProgressQueue::instance() {
    static LessonProgressQueue *queue = new LessonProgressQueue; // lives as long as the process
    return *queue;
}

LessonProgressQueue::LessonProgressQueue()
    : m_folder(defaultFolder()) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { drain(); });
}

void LessonProgressQueue::install(Sender sender) {
    instance().m_sender = std::move(sender);
    // A later install replaces the sender but must not add a second hook, or each sign-in would
    // resume the queue twice.
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    AuthHelper::addSignedInHook([] {
        LessonProgressQueue &queue = instance();
        // Cleared before resume(), because drain() sends nothing while it is set.
        queue.m_waitingForSignIn = false;
        queue.resume();
    });
}

void LessonProgressQueue::setFolder(const QString &folder) {
    m_folder = folder.isEmpty() ? defaultFolder() : folder;
    // With no current member, the next switchTo() for a signed-in member sees a change and loads
    // from the new folder.
    m_member.reset(); // read again from the new place
    m_entries.clear();
}

void LessonProgressQueue::resetForTests() {
    m_retry.stop();
    m_retryDelay = 0ms;
    m_waitingForSignIn = false;
    setFolder(QString());
    QDir(m_folder).removeRecursively();
    Q_EMIT pendingChanged();
}

void LessonProgressQueue::setFirstRetryDelay(std::chrono::milliseconds delay) {
    firstRetry() = delay;
}

// An empty id counts as signed out, so no file is ever kept for an empty member.
std::optional<QString> LessonProgressQueue::signedInMember() {
    if (!AuthHelper::loggedIn()) return std::nullopt;
    const std::optional<QString> &member = AuthHelper::memberId();
    if (!member || member->isEmpty()) return std::nullopt;
    return member;
}

// The member id comes from the server: it names the file only through its hash, so no id can
// reach outside the folder.
QString LessonProgressQueue::fileFor(const QString &member) const {
    // The first 32 hex digits, 128 bits of the hash, keep the name short and the members apart.
    const QByteArray hash = QCryptographicHash::hash(member.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash.left(32)) + QStringLiteral(".json");
}

namespace {

// A queue holds a few hundred ticks at most; anything near this is not our file.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

QList<LessonProgressQueue::Entry> entriesOf(const Json &body);

} // namespace

LocalStore LessonProgressQueue::storeFor(const QString &member) const {
    // A file is accepted only when it names this very member, so one copied under another member's
    // name is not taken as theirs.
    return LocalStore(fileFor(member), kMaxFileBytes, [member](const Json &body) {
        return body.is_object() && body.contains("ticks") && body["ticks"].is_array() &&
               body.contains("member") && body["member"].is_string() &&
               body["member"].get<std::string>() == json::toStd(member);
    });
}

namespace {

QList<LessonProgressQueue::Entry> entriesOf(const Json &body) {
    QList<LessonProgressQueue::Entry> entries;
    if (!body.is_object() || !body.contains("ticks") || !body["ticks"].is_array()) return entries;
    // A malformed item is skipped alone and the others are kept. The next change writes back only
    // what was read here, so the skipped item then leaves the file.
    for (const Json &item : body["ticks"]) {
        if (!item.is_object()) continue;
        const auto course = item.find("course_id"), lesson = item.find("lesson_id"),
                   completed = item.find("completed"), serial = item.find("serial");
        if (course == item.end() || !course->is_number_integer() || lesson == item.end() ||
            !lesson->is_number_integer() || completed == item.end() || !completed->is_boolean())
            continue;
        LessonProgressQueue::Entry entry;
        entry.tick = {course->get<qint64>(), lesson->get<qint64>(), completed->get<bool>()};
        // An entry without a usable serial gets 0, which is below the number of any tick recorded
        // later.
        entry.serial = serial != item.end() && serial->is_number_unsigned() ? serial->get<quint64>() : 0;
        entries.append(entry);
    }
    return entries;
}

Json documentOf(const QString &member, const QList<LessonProgressQueue::Entry> &entries) {
    Json ticks = Json::array();
    for (const LessonProgressQueue::Entry &entry : entries)
        ticks.push_back(Json{{"course_id", entry.tick.courseId},
                             {"lesson_id", entry.tick.lessonId},
                             {"completed", entry.tick.completed},
                             {"serial", entry.serial}});
    return Json{{"member", json::toStd(member)}, {"ticks", std::move(ticks)}};
}

} // namespace

QList<LessonProgressQueue::Entry> LessonProgressQueue::load(const QString &member) const {
    // A damaged file is set aside for a person to look at; the queue starts again empty.
    const LocalStore::Read read = storeFor(member).read();
    return read.outcome == LocalStore::Read::Outcome::Read ? entriesOf(read.document) : QList<Entry>();
}

// `change` works on the entries as the file holds them now, not on m_entries, so ticks added by
// another writer survive. It returns whether it altered them. If the store reports failure,
// m_entries stays as it was and no signal is sent.
bool LessonProgressQueue::update(const QString &member, const std::function<bool(QList<Entry> &)> &change) {
    QList<Entry> result;
    bool changed = false;
    const bool written = storeFor(member).update([&](Json &document) {
        result = entriesOf(document);
        changed = change(result);
        if (changed) document = documentOf(member, result);
        return changed;
    });
    if (!written) return false;
    // A send may end after the account has changed; the old member's file is then updated without
    // touching the new member's entries.
    if (m_member == member) {
        // The size comparison also notices ticks that another writer added or removed since the
        // last read, even if `change` did nothing.
        const bool different = result.size() != m_entries.size() || changed;
        m_entries = std::move(result);
        if (different) Q_EMIT pendingChanged();
    }
    return true;
}

void LessonProgressQueue::switchTo(const std::optional<QString> &member) {
    // For the same member nothing happens, so a running back-off is kept.
    if (member == m_member) return;
    m_member = member;
    m_entries = member ? load(*member) : QList<Entry>();
    // The back-off belonged to the previous member's sends; the new member starts without a delay.
    m_retry.stop();
    m_retryDelay = 0ms;
    Q_EMIT pendingChanged();
}

bool LessonProgressQueue::record(const LessonTick &tick) {
    const std::optional<QString> member = signedInMember();
    if (!member) return false;
    // Must come before update(), which mirrors its result into m_entries only for m_member.
    switchTo(member);
    const bool written = update(*member, [&](QList<Entry> &entries) {
        // Serials only grow, across every writer of the file: the clock keeps a later writer's
        // state from taking the number of one still on its way from an earlier one.
        quint64 serial = std::max(m_nextSerial, quint64(QDateTime::currentMSecsSinceEpoch()));
        for (const Entry &entry : std::as_const(entries))
            serial = std::max(serial, entry.serial + 1);
        m_nextSerial = serial + 1;
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry &entry) {
            return entry.tick.courseId == tick.courseId && entry.tick.lessonId == tick.lessonId;
        });
        const Entry entry{tick, serial};
        // One entry per lesson, holding its latest state and keeping its place in the queue: a
        // tick followed by an untick leaves only the untick.
        if (same != entries.end())
            *same = entry;
        else
            entries.append(entry);
        return true;
    });
    // False means the tick is neither stored nor going to be sent, so the caller must not show it
    // as saved.
    if (!written) return false;
    // A student's action is a good moment to try again without waiting out the back-off.
    m_retry.stop();
    // Not awaited: record() returns while the send goes on. If a drain is already running this
    // call ends at once, and the running loop finds the new entry on its next turn.
    drain();
    return true;
}

QHash<qint64, bool> LessonProgressQueue::pendingFor(qint64 courseId) const {
    QHash<qint64, bool> pending;
    // After an account change m_entries may still belong to the previous member; until the queue
    // has switched, nothing is reported as pending.
    if (m_member != signedInMember()) return pending;
    for (const Entry &entry : m_entries)
        if (entry.tick.courseId == courseId) pending.insert(entry.tick.lessonId, entry.tick.completed);
    return pending;
}

// The waiting local state wins over the server's: with {1, 2} completed, 2 pending as false and 3
// as true, the result is {1, 3}.
QSet<QString> LessonProgressQueue::merged(qint64 courseId, QSet<QString> completed) const {
    const QHash<qint64, bool> pending = pendingFor(courseId);
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (it.value())
            completed.insert(QString::number(it.key()));
        else
            completed.remove(QString::number(it.key()));
    }
    return completed;
}

int LessonProgressQueue::pendingCount() const {
    return m_member == signedInMember() ? int(m_entries.size()) : 0;
}

void LessonProgressQueue::resume() {
    const std::optional<QString> member = signedInMember();
    // switchTo() ignores an unchanged member, so that case has to reload here.
    if (member && member == m_member) {
        // Another writer may have added ticks since the file was last read.
        m_entries = load(*member);
        Q_EMIT pendingChanged();
    }
    switchTo(member);
    // An active timer would keep drain() from entering its loop.
    m_retry.stop();
    drain();
}

// If serial 5 was sent and the student changed the lesson meanwhile, the entry now holds serial 6:
// nothing matches, the file is left alone and serial 6 is sent later.
void LessonProgressQueue::settle(const QString &member, const LessonTick &tick, quint64 serial) {
    update(member, [&](QList<Entry> &entries) {
        // Only the state that was sent: a newer state of the lesson waits its turn.
        return entries.removeIf([&](const Entry &entry) {
            return entry.tick.courseId == tick.courseId && entry.tick.lessonId == tick.lessonId &&
                   entry.serial == serial;
        }) > 0;
    });
}

// Decides what becomes of the tick: a 404 drops it, while 408, 429, 503 and failures other than
// ServerException keep it for a retry. `why` is filled in every case.
LessonProgressQueue::Outcome LessonProgressQueue::classify(std::exception_ptr failure, QString *why) {
    *why = failureText(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const ServerException &error) {
        const int status = error.httpStatus();
        if (status == 401) return Outcome::Unauthorised;
        if (status == 408 || status == 429) return Outcome::Retry;
        if (status >= 400 && status < 500) return Outcome::Refused;
        return Outcome::Retry; // no answer, a time-out, a 5xx
    } catch (...) {
        return Outcome::Retry;
    }
}

void LessonProgressQueue::scheduleRetry() {
    const auto first = firstRetry();
    // Doubles up to 60 times the first delay: 1, 2, 4, 8, 16, 32, then 60 seconds for each further
    // failure.
    m_retryDelay = m_retryDelay == 0ms ? first : std::min(m_retryDelay * 2, first * kLongestRetryFactor);
    m_retry.start(m_retryDelay);
}

QCoro::Task<> LessonProgressQueue::drain() {
    // One loop at a time, or the same first entry would be sent twice. Nothing suspends between
    // this check and setting the flag.
    if (m_draining || !m_sender) co_return;
    m_draining = true;
    // Checked again after each attempt: an armed timer or a 401 ends the loop, and the timer or
    // the sign-in hook starts a new one.
    while (!m_waitingForSignIn && !m_retry.isActive()) {
        const std::optional<QString> member = signedInMember();
        if (!member || member != m_member || m_entries.isEmpty()) break;
        // A copy, because record() or an account change may replace m_entries while the send is
        // suspended.
        const Entry entry = m_entries.first();
        Outcome outcome = Outcome::Delivered;
        QString why;
        try {
            co_await m_sender(entry.tick);
        } catch (...) {
            outcome = classify(std::current_exception(), &why);
        }
        switch (outcome) {
        case Outcome::Delivered:
            m_retryDelay = 0ms;
            // `member` was read before the send, so the tick is removed from its owner's file even
            // if someone else has signed in since.
            settle(*member, entry.tick, entry.serial);
            break;
        case Outcome::Refused:
            qWarning().noquote() << "Lesson tick refused by the server, dropped: course"
                                 << entry.tick.courseId << "lesson" << entry.tick.lessonId << "-" << why;
            // Dropped because a refused tick kept at the front would block all those behind it.
            settle(*member, entry.tick, entry.serial);
            break;
        case Outcome::Unauthorised:
            // Kept for this member's next sign-in; the install hook clears the wait.
            m_waitingForSignIn = true;
            break;
        case Outcome::Retry:
            scheduleRetry();
            break;
        }
        // Comes after settle(), so the count no longer includes a tick just delivered or dropped,
        // but still includes one kept for later.
        Q_EMIT attemptFinished(pendingCount());
    }
    m_draining = false;
}
