#include "core/services/lesson_progress_queue.h"

#include "core/cache/auth_helper.h"
#include "core/errors/failure_text.h"
#include "core/errors/server_exception.h"
#include "core/json/json.h"
#include "core/utils/test_hooks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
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
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    AuthHelper::addSignedInHook([] {
        LessonProgressQueue &queue = instance();
        queue.m_waitingForSignIn = false;
        queue.resume();
    });
}

void LessonProgressQueue::setFolder(const QString &folder) {
    m_folder = folder.isEmpty() ? defaultFolder() : folder;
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

std::optional<QString> LessonProgressQueue::signedInMember() {
    if (!AuthHelper::loggedIn()) return std::nullopt;
    const std::optional<QString> &member = AuthHelper::memberId();
    if (!member || member->isEmpty()) return std::nullopt;
    return member;
}

// The member id comes from the server: it names the file only through its hash, so no id can
// reach outside the folder.
QString LessonProgressQueue::fileFor(const QString &member) const {
    const QByteArray hash = QCryptographicHash::hash(member.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash.left(32)) + QStringLiteral(".json");
}

QList<LessonProgressQueue::Entry> LessonProgressQueue::load(const QString &member) const {
    QFile file(fileFor(member));
    if (!file.exists()) return {};
    QList<Entry> entries;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Lesson progress queue unreadable:" << file.errorString();
        return entries;
    }
    const std::optional<Json> body = json::parse(file.readAll());
    const bool readable = body && body->is_object() && body->contains("ticks") &&
                          (*body)["ticks"].is_array() && body->contains("member") &&
                          (*body)["member"].is_string() &&
                          (*body)["member"].get<std::string>() == json::toStd(member);
    if (!readable) {
        // Keep the damaged file for a person to look at; the queue starts again empty.
        qWarning().noquote() << "Lesson progress queue damaged, set aside:" << file.fileName();
        file.close();
        QFile::remove(file.fileName() + QStringLiteral(".bad"));
        QFile::rename(file.fileName(), file.fileName() + QStringLiteral(".bad"));
        return entries;
    }
    for (const Json &item : (*body)["ticks"]) {
        if (!item.is_object()) continue;
        const auto course = item.find("course_id"), lesson = item.find("lesson_id"),
                   completed = item.find("completed"), serial = item.find("serial");
        if (course == item.end() || !course->is_number_integer() || lesson == item.end() ||
            !lesson->is_number_integer() || completed == item.end() || !completed->is_boolean())
            continue;
        Entry entry;
        entry.tick = {course->get<qint64>(), lesson->get<qint64>(), completed->get<bool>()};
        entry.serial = serial != item.end() && serial->is_number_unsigned() ? serial->get<quint64>() : 0;
        entries.append(entry);
    }
    return entries;
}

bool LessonProgressQueue::save(const QString &member, const QList<Entry> &entries) const {
    if (!QDir().mkpath(m_folder)) {
        qWarning().noquote() << "Lesson progress queue: cannot create" << m_folder;
        return false;
    }
    Json ticks = Json::array();
    for (const Entry &entry : entries)
        ticks.push_back(Json{{"course_id", entry.tick.courseId},
                             {"lesson_id", entry.tick.lessonId},
                             {"completed", entry.tick.completed},
                             {"serial", entry.serial}});
    const Json body{{"member", json::toStd(member)}, {"ticks", std::move(ticks)}};
    // Written whole to a side file and renamed over the old one: a crash leaves one or the other.
    QSaveFile file(fileFor(member));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromStdString(body.dump())) < 0 ||
        !file.commit()) {
        qWarning().noquote() << "Lesson progress queue not written:" << file.errorString();
        return false;
    }
    return true;
}

void LessonProgressQueue::switchTo(const std::optional<QString> &member) {
    if (member == m_member) return;
    m_member = member;
    m_entries = member ? load(*member) : QList<Entry>();
    m_nextSerial = 1;
    for (const Entry &entry : m_entries)
        m_nextSerial = std::max(m_nextSerial, entry.serial + 1);
    m_retry.stop();
    m_retryDelay = 0ms;
    Q_EMIT pendingChanged();
}

bool LessonProgressQueue::record(const LessonTick &tick) {
    const std::optional<QString> member = signedInMember();
    if (!member) return false;
    switchTo(member);
    QList<Entry> entries = m_entries;
    const auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry &entry) {
        return entry.tick.courseId == tick.courseId && entry.tick.lessonId == tick.lessonId;
    });
    const Entry entry{tick, m_nextSerial};
    if (same != entries.end())
        *same = entry;
    else
        entries.append(entry);
    if (!save(*member, entries)) return false;
    ++m_nextSerial;
    m_entries = std::move(entries);
    Q_EMIT pendingChanged();
    // A student's action is a good moment to try again without waiting out the back-off.
    m_retry.stop();
    drain();
    return true;
}

QHash<qint64, bool> LessonProgressQueue::pendingFor(qint64 courseId) const {
    QHash<qint64, bool> pending;
    if (m_member != signedInMember()) return pending;
    for (const Entry &entry : m_entries)
        if (entry.tick.courseId == courseId) pending.insert(entry.tick.lessonId, entry.tick.completed);
    return pending;
}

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
    switchTo(signedInMember());
    m_retry.stop();
    drain();
}

void LessonProgressQueue::settle(const QString &member, const LessonTick &tick, quint64 serial) {
    const bool current = m_member == member;
    QList<Entry> entries = current ? m_entries : load(member);
    const qsizetype before = entries.size();
    entries.removeIf([&](const Entry &entry) {
        return entry.tick.courseId == tick.courseId && entry.tick.lessonId == tick.lessonId &&
               entry.serial == serial;
    });
    if (entries.size() == before) return; // a newer state of the lesson waits its turn
    save(member, entries);
    if (!current) return;
    m_entries = std::move(entries);
    Q_EMIT pendingChanged();
}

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
    m_retryDelay = m_retryDelay == 0ms ? first : std::min(m_retryDelay * 2, first * kLongestRetryFactor);
    m_retry.start(m_retryDelay);
}

QCoro::Task<> LessonProgressQueue::drain() {
    if (m_draining || !m_sender) co_return;
    m_draining = true;
    while (!m_waitingForSignIn && !m_retry.isActive()) {
        const std::optional<QString> member = signedInMember();
        if (!member || member != m_member || m_entries.isEmpty()) break;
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
            settle(*member, entry.tick, entry.serial);
            break;
        case Outcome::Refused:
            qWarning().noquote() << "Lesson tick refused by the server, dropped: course"
                                 << entry.tick.courseId << "lesson" << entry.tick.lessonId << "-" << why;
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
        Q_EMIT attemptFinished(pendingCount());
    }
    m_draining = false;
}
