#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The encrypted key-value store: the operating system's keychain (Credential Manager, Keychain,
// Secret Service). When no keychain service answers within a few seconds, secrets are kept in
// memory for the rest of the session; they are never written anywhere in the clear.
class SecureStore {
public:
    static QCoro::Task<std::optional<QString>> read(QString key);
    static QCoro::Task<> write(QString key, QString value);
    static QCoro::Task<> remove(QString key);

    static bool usingMemoryFallback();
    // How many keychain answers are awaited now (tests wait until none is).
    static int pendingAnswers();

    // Ends every wait for a keychain answer still open, as unanswered (a read finds nothing, a
    // write keeps the value in memory): the program's last step, so no waiting coroutine
    // outlives it. The keychain itself is left as it is.
    static void abandonPending();

    // Tests: a separate keychain service name, and forcing the in-memory path.
    static void setServiceName(const QString &name);
    static void setForceMemoryFallback(bool force);
    static void resetForTests();
};
