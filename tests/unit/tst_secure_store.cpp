#include "core/cache/secure_store.h"
#include "core/test_environment.h"
#include "core/utils/first_frame_gate.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTest>

#include <qt6keychain/keychain.h>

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

    // An earlier version stored entries under bare keys ("token"): the first read finds such an
    // entry, moves it under the service-qualified name, and the bare entry is gone.
    void bareEntriesOfEarlierVersionsMoveOnce() {
        const QString service = QStringLiteral("Tilvara-move-%1").arg(QCoreApplication::applicationPid());
        SecureStore::setServiceName(service);
        const auto job = [&](QKeychain::Job *j, const QString &key) -> QKeychain::Job * {
            j->setKey(key);
            j->setAutoDelete(false);
            QEventLoop loop;
            connect(j, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
            j->start();
            loop.exec();
            return j;
        };
        auto *write = new QKeychain::WritePasswordJob(service);
        write->setTextData(QStringLiteral("old-token"));
        QCOMPARE(job(write, QStringLiteral("token"))->error(), QKeychain::NoError);
        delete write;

        QCOMPARE(QCoro::waitFor(SecureStore::read(QStringLiteral("token"))),
                 Opt(QStringLiteral("old-token")));
        const auto stored = [&](const QString &key) -> Opt {
            QKeychain::ReadPasswordJob read(service);
            job(&read, key);
            return read.error() == QKeychain::NoError ? Opt(read.textData()) : Opt();
        };
        QCOMPARE(stored(QStringLiteral("token")), Opt());
        QCOMPARE(stored(service + QStringLiteral("/token")), Opt(QStringLiteral("old-token")));
        QCOMPARE(QCoro::waitFor(SecureStore::read(QStringLiteral("token"))),
                 Opt(QStringLiteral("old-token")));

        QCoro::waitFor(SecureStore::remove(QStringLiteral("token")));
        QCOMPARE(stored(service + QStringLiteral("/token")), Opt());
        QCOMPARE(QCoro::waitFor(SecureStore::read(QStringLiteral("token"))), Opt());
        TestEnvironment::init(); // the suite's own service name again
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

    // At the program's start the keychain (which loads the platform's secret service) waits for
    // the window's first frame, or for the longest wait when no frame comes.
    void waitsForTheFirstFrame_data() {
        QTest::addColumn<bool>("painted");
        QTest::newRow("the window paints") << true;
        QTest::newRow("no frame comes") << false;
    }
    void waitsForTheFirstFrame() {
        QFETCH(bool, painted);
        const QString key = QStringLiteral("after-first-frame");
        QCoro::waitFor(SecureStore::write(key, QStringLiteral("kept")));

        FirstFrameGate::close();
        QObject window;
        if (painted) FirstFrameGate::openOnFirstPaint(&window);
        std::optional<Opt> result;
        const auto reading = [](std::optional<Opt> &out, QString name) -> QCoro::Task<> {
            out = co_await SecureStore::read(name);
        }(result, key);
        QTest::qWait(50);
        QVERIFY(!result);
        QVERIFY(!FirstFrameGate::isOpen());

        if (painted) {
            QEvent paint(QEvent::Paint);
            QCoreApplication::sendEvent(&window, &paint);
        }
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QCOMPARE(*result, Opt(QStringLiteral("kept")));
        QVERIFY(FirstFrameGate::isOpen());
        QCoro::waitFor(SecureStore::remove(key));
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
