#include "core/cache/secure_store.h"
#include "core/test_environment.h"

#include <QCoroTask>
#include <QTest>

using Opt = std::optional<QString>;

// Runs against the real Secret Service that test.sh starts, and against the in-memory fallback.
class TestSecureStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestEnvironment::init(); }
    void init() { TestEnvironment::resetState(); }

    void roundTrip_data() {
        QTest::addColumn<bool>("memory");
        QTest::newRow("keychain") << false;
        QTest::newRow("in-memory fallback") << true;
    }
    void roundTrip() {
        QFETCH(bool, memory);
        SecureStore::setForceMemoryFallback(memory);
        const QString key = QStringLiteral("round-trip");
        QCoro::waitFor(SecureStore::write(key, QStringLiteral("s3cr3t ✓ سر")));
        QCOMPARE(QCoro::waitFor(SecureStore::read(key)), Opt(QStringLiteral("s3cr3t ✓ سر")));
        QCoro::waitFor(SecureStore::write(key, QStringLiteral("second")));
        QCOMPARE(QCoro::waitFor(SecureStore::read(key)), Opt(QStringLiteral("second")));
        QCoro::waitFor(SecureStore::remove(key));
        QCOMPARE(QCoro::waitFor(SecureStore::read(key)), Opt());
        QCOMPARE(QCoro::waitFor(SecureStore::read(QStringLiteral("never-written"))), Opt());
        if (!memory)
            QVERIFY2(!SecureStore::usingMemoryFallback(), "the keychain of the test session did not answer");
    }

    // The program's last step: a read still waiting for the keychain ends at once, unanswered,
    // without giving the keychain up for the rest of the run.
    void abandonedReadEndsAtOnce() {
        const QString key = QStringLiteral("abandoned");
        QCoro::waitFor(SecureStore::write(key, QStringLiteral("kept")));
        std::optional<Opt> result;
        const auto reading = [](std::optional<Opt> &out, QString name) -> QCoro::Task<> {
            out = co_await SecureStore::read(name);
        }(result, key);
        QVERIFY(!result);

        SecureStore::abandonPending();
        QCOMPARE(result, std::optional<Opt>(Opt()));
        QVERIFY(!SecureStore::usingMemoryFallback());
        QCOMPARE(QCoro::waitFor(SecureStore::read(key)), Opt(QStringLiteral("kept")));
        QCoro::waitFor(SecureStore::remove(key));
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
