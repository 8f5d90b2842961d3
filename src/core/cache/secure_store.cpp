#include "core/cache/secure_store.h"

#include "core/utils/first_frame_gate.h"
#include "core/utils/test_hooks.h"

#include "config/app_config.h"

#include <QHash>
#include <QList>
#include <QTimer>
#include <QtDebug>

#include <qt6keychain/keychain.h>

#include <coroutine>
#include <memory>
#include <utility>

namespace {

struct State {
    QString serviceName = QStringLiteral("Tilvara");
    bool memoryOnly = false;
    bool forced = false;
    QHash<QString, QString> memory;
};

State &state() {
    static State s;
    return s;
}

void fallBackToMemory(const QString &why) {
    if (state().memoryOnly) return;
    state().memoryOnly = true;
    qWarning().noquote() << "SecureStore: no keychain service answered (" + why +
                                "); secrets are kept in memory for this session.";
}

bool isServiceFailure(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::OtherError ||
           error == QKeychain::AccessDenied || error == QKeychain::NotImplemented;
}

enum class JobEnd { answered, timedOut, abandoned };

// One open wait for a keychain job: its answer, the keychain time-out, or abandonPending(),
// whichever comes first, resumes the waiter.
class OpenWait {
public:
    OpenWait(QKeychain::Job *job, std::coroutine_handle<> waiter);
    ~OpenWait();
    OpenWait(const OpenWait &) = delete;
    OpenWait &operator=(const OpenWait &) = delete;

    void end(JobEnd how);
    JobEnd result() const { return m_end; }

private:
    QTimer m_timer;
    QMetaObject::Connection m_answer;
    std::coroutine_handle<> m_waiter;
    JobEnd m_end = JobEnd::abandoned;
};

// The waits still open, for SecureStore::abandonPending().
QList<OpenWait *> &openWaits() {
    static QList<OpenWait *> waits;
    return waits;
}

OpenWait::OpenWait(QKeychain::Job *job, std::coroutine_handle<> waiter)
    : m_waiter(waiter) {
    openWaits().append(this);
    m_answer = QObject::connect(job, &QKeychain::Job::finished, [this] { end(JobEnd::answered); });
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { end(JobEnd::timedOut); });
    m_timer.start(AppConfig::kKeychainTimeoutMs);
}

OpenWait::~OpenWait() {
    QObject::disconnect(m_answer);
    openWaits().removeOne(this);
}

void OpenWait::end(JobEnd how) {
    if (!m_waiter) return;
    m_end = how;
    m_timer.stop();
    QObject::disconnect(m_answer);
    openWaits().removeOne(this);
    std::exchange(m_waiter, {}).resume(); // the waiter then releases this wait
}

// co_await JobWait(job): the wait lives in the awaiting frame until it resumes.
class JobWait {
public:
    explicit JobWait(QKeychain::Job *job)
        : m_job(job) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) { m_open = std::make_unique<OpenWait>(m_job, waiter); }
    JobEnd await_resume() const noexcept { return m_open->result(); }

private:
    QKeychain::Job *m_job;
    std::unique_ptr<OpenWait> m_open;
};

// Runs a started job and waits for it within the keychain time-out. Returns false when the
// keychain did not answer in time or cannot be used at all (the caller then uses memory).
QCoro::Task<bool> finish(QKeychain::Job *job) {
    job->setAutoDelete(false);
    job->start();
    const JobEnd end = co_await JobWait(job);
    switch (end) {
    case JobEnd::answered:
        break;
    case JobEnd::timedOut:
    case JobEnd::abandoned:
        // The job may still answer later; it then deletes itself (not before: the keychain's
        // own callback still points at it).
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        if (end == JobEnd::timedOut) fallBackToMemory(QStringLiteral("time-out"));
        co_return false;
    }
    job->deleteLater();
    if (isServiceFailure(job->error())) {
        fallBackToMemory(job->errorString());
        co_return false;
    }
    co_return true;
}

bool inMemory() {
    return state().memoryOnly || state().forced;
}

} // namespace

namespace {

// The name an entry is stored under: the service's name and the key ("Tilvara/token"). Bare
// keys ("token") were stored before, and some keychains (Windows' Credential Manager through
// newer qtkeychain versions) would not find them again under the same call.
QString storedKey(const QString &key) {
    return state().serviceName + u'/' + key;
}

struct Entry {
    bool answered = false; // false: the keychain cannot be used (memory from now on)
    std::optional<QString> value;
};

QCoro::Task<Entry> readEntry(QString name) {
    auto *job = new QKeychain::ReadPasswordJob(state().serviceName);
    job->setKey(name);
    job->setInsecureFallback(false);
    const bool answered = co_await finish(job);
    if (!answered) co_return Entry{};
    if (job->error() != QKeychain::NoError) co_return Entry{true, std::nullopt};
    co_return Entry{true, job->textData()};
}

QCoro::Task<bool> writeEntry(QString name, QString value) {
    auto *job = new QKeychain::WritePasswordJob(state().serviceName);
    job->setKey(name);
    job->setInsecureFallback(false);
    job->setTextData(value);
    const bool answered = co_await finish(job);
    if (!answered) co_return false;
    co_return job->error() == QKeychain::NoError;
}

QCoro::Task<bool> removeEntry(QString name) {
    auto *job = new QKeychain::DeletePasswordJob(state().serviceName);
    job->setKey(name);
    job->setInsecureFallback(false);
    const bool answered = co_await finish(job);
    co_return answered;
}

} // namespace

QCoro::Task<std::optional<QString>> SecureStore::read(QString key) {
    // The first job loads the platform's secret service (libraries, a D-Bus connection): jobs
    // wait for the window's first frame.
    co_await FirstFrameGate::passed();
    if (!inMemory()) {
        const Entry entry = co_await readEntry(storedKey(key));
        if (entry.answered && entry.value) co_return entry.value;
        if (entry.answered) {
            // Stored by an earlier version under the bare key: moved once, then found as usual.
            const Entry legacy = co_await readEntry(key);
            if (legacy.answered && legacy.value) {
                const bool moved = co_await writeEntry(storedKey(key), *legacy.value);
                if (moved) co_await removeEntry(key);
                co_return legacy.value;
            }
            if (legacy.answered) co_return std::nullopt;
        }
    }
    const auto it = state().memory.constFind(key);
    if (it == state().memory.constEnd()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> SecureStore::write(QString key, QString value) {
    co_await FirstFrameGate::passed();
    // (No co_await inside a condition: g++ 12 miscompiles it.)
    if (!inMemory()) {
        const bool written = co_await writeEntry(storedKey(key), value);
        if (written) co_return;
    }
    if (inMemory()) state().memory.insert(key, value);
}

QCoro::Task<> SecureStore::remove(QString key) {
    state().memory.remove(key);
    if (inMemory()) co_return;
    co_await FirstFrameGate::passed();
    // An entry of an earlier version that was never read (so never moved) goes too.
    const bool answered = co_await removeEntry(storedKey(key));
    if (answered) co_await removeEntry(key);
}

bool SecureStore::usingMemoryFallback() {
    return inMemory();
}

int SecureStore::pendingAnswers() {
    return int(openWaits().size());
}

void SecureStore::abandonPending() {
    for (OpenWait *wait : std::exchange(openWaits(), {}))
        wait->end(JobEnd::abandoned);
}

void SecureStore::setServiceName(const QString &name) {
    state().serviceName = name;
}

void SecureStore::setForceMemoryFallback(bool force) {
    state().forced = force;
}

void SecureStore::resetForTests() {
    state().memory.clear();
    state().memoryOnly = false;
    state().forced = false;
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("SecureStore", [] { SecureStore::resetForTests(); });
} // namespace
