/*
 * Points the session bus at a socket path that doesn't exist, then writes, reads and removes one
 * secret, each of which must still work.
 */
#include "core/cache/secure_store.h"
#include "core/test_environment.h"

#include <QCoroTask>
#include <QTest>

using Opt = std::optional<QString>;

// A process with no reachable keychain service: secrets stay in memory, nothing is lost, and
// the fallback is announced once.
class TestSecureStoreNoKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // Must come before anything connects to the session bus, since the address is read when
        // connecting.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tilvara-test-bus");
        TestEnvironment::init();
    }

    void fallsBackToMemory() {
        // Has to precede the write that triggers the warning; the test fails if it never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SecureStore: no keychain")));
        QCoro::waitFor(SecureStore::write(QStringLiteral("token"), QStringLiteral("abc")));
        QVERIFY(SecureStore::usingMemoryFallback());
        QCOMPARE(QCoro::waitFor(SecureStore::read(QStringLiteral("token"))), Opt("abc"));
        QCoro::waitFor(SecureStore::remove(QStringLiteral("token")));
        QCOMPARE(QCoro::waitFor(SecureStore::read(QStringLiteral("token"))), Opt());
    }
};

QTEST_GUILESS_MAIN(TestSecureStoreNoKeychain)
#include "tst_secure_store_no_keychain.moc"
