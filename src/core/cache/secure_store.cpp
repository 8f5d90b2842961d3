#include "core/cache/secure_store.h"

#include "config/app_config.h"

#include <QCoroSignal>
#include <QHash>
#include <QtDebug>

#include <qt6keychain/keychain.h>

#include <chrono>

namespace {

struct State {
    QString serviceName = QStringLiteral("Tilvara");
    bool memoryOnly = false;
    bool forced = false;
    QHash<QString, QString> memory;
};

State &state()
{
    static State s;
    return s;
}

void fallBackToMemory(const QString &why)
{
    if (state().memoryOnly)
        return;
    state().memoryOnly = true;
    qWarning().noquote() << "SecureStore: no keychain service answered (" + why +
                                "); secrets are kept in memory for this session.";
}

bool isServiceFailure(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::OtherError ||
           error == QKeychain::AccessDenied || error == QKeychain::NotImplemented;
}

// Runs a started job and waits for it within the keychain time-out. Returns false when the
// keychain did not answer in time or cannot be used at all (the caller then uses memory).
QCoro::Task<bool> finish(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->start();
    const auto done = co_await qCoro(job, &QKeychain::Job::finished,
                                     std::chrono::milliseconds(AppConfig::kKeychainTimeoutMs));
    if (!done) {
        // The job may still answer later; it then deletes itself.
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        fallBackToMemory(QStringLiteral("time-out"));
        co_return false;
    }
    job->deleteLater();
    if (isServiceFailure(job->error())) {
        fallBackToMemory(job->errorString());
        co_return false;
    }
    co_return true;
}

bool inMemory() { return state().memoryOnly || state().forced; }

} // namespace

QCoro::Task<std::optional<QString>> SecureStore::read(QString key)
{
    if (!inMemory()) {
        auto *job = new QKeychain::ReadPasswordJob(state().serviceName);
        job->setKey(key);
        job->setInsecureFallback(false);
        if (co_await finish(job)) {
            if (job->error() != QKeychain::NoError)
                co_return std::nullopt;
            co_return job->textData();
        }
    }
    const auto it = state().memory.constFind(key);
    if (it == state().memory.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<> SecureStore::write(QString key, QString value)
{
    if (!inMemory()) {
        auto *job = new QKeychain::WritePasswordJob(state().serviceName);
        job->setKey(key);
        job->setInsecureFallback(false);
        job->setTextData(value);
        if (co_await finish(job))
            co_return;
    }
    state().memory.insert(key, value);
}

QCoro::Task<> SecureStore::remove(QString key)
{
    state().memory.remove(key);
    if (inMemory())
        co_return;
    auto *job = new QKeychain::DeletePasswordJob(state().serviceName);
    job->setKey(key);
    job->setInsecureFallback(false);
    co_await finish(job);
}

bool SecureStore::usingMemoryFallback() { return inMemory(); }

void SecureStore::setServiceName(const QString &name) { state().serviceName = name; }

void SecureStore::setForceMemoryFallback(bool force) { state().forced = force; }

void SecureStore::resetForTests()
{
    state().memory.clear();
    state().memoryOnly = false;
    state().forced = false;
}
