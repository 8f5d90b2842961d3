// The pieces tests wait and reset with: the registry of the program's test hooks, and the count of
// the client's exchanges that the fixtures wait on instead of sleeping.

#include "core/api/http_transfer.h"
#include "core/api/network_settings.h"
#include "core/cache/auth_helper.h"
#include "core/cache/secure_store.h"
#include "core/updater/update_check.h"
#include "core/utils/test_hooks.h"

#include "core/reply_log.h"
#include "core/task_outcome.h"
#include "core/test_control.h"
#include "core/test_environment.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

class TestTestSupport : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    QNetworkAccessManager m_manager;

    // Sends GET `path`; `seenAtResume` gets the count of finished exchanges on that path at the
    // moment the awaiting code resumes.
    void start(const QString &path, std::shared_ptr<int> seenAtResume) {
        [](TestTestSupport *self, QString path, std::shared_ptr<int> seen) -> QCoro::Task<> {
            co_await self->get(path);
            *seen = ReplyLog::finished(path);
        }(this, path, std::move(seenAtResume));
    }

    QCoro::Task<HttpResult> get(const QString &path) {
        return HttpTransfer::send(m_manager, HttpTransfer::sameOriginRequest(QUrl(m_server->origin() + path)),
                                  "GET", {}, nullptr, NetworkSettings::current().apiLimits());
    }

private Q_SLOTS:
    void initTestCase() {
        TestEnvironment::init();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    void init() {
        TestEnvironment::resetState();
        m_server->clearFaults();
    }

    void hooksRunInOrderAndAReRegistrationReplaces() {
        static QStringList ran; // outlives the test: the registry keeps the hooks
        ran.clear();
        TestHooks::add("test.first", [&] { ran << QStringLiteral("first"); });
        TestHooks::add("test.second", [&] { ran << QStringLiteral("second"); });
        TestHooks::add("test.first", [&] { ran << QStringLiteral("first again"); });
        TestHooks::resetAll();
        QCOMPARE(ran, (QStringList{QStringLiteral("first again"), QStringLiteral("second")}));
        QCOMPARE(TestHooks::names().count(QStringLiteral("test.first")), 1);
        TestHooks::add("test.first", {});
        TestHooks::add("test.second", {});
    }

    // Each owner puts its own state back: a test that changed it leaves nothing to the next one.
    void resetAllPutsTheCoreStateBack() {
        NetworkSettings shortened;
        shortened.requestDeadline = 1ms;
        NetworkSettings::set(shortened);
        UpdateCheck::setInstalledVersionForTests(QStringLiteral("0.0.1"));
        SecureStore::setForceMemoryFallback(true);
        QCoro::waitFor(SecureStore::write(QStringLiteral("k"), QStringLiteral("secret")));
        AuthHelper::currentRouteNotifier()->setValue(QStringLiteral("/somewhere"));

        TestHooks::resetAll();

        QCOMPARE(NetworkSettings::current().requestDeadline, NetworkSettings().requestDeadline);
        QVERIFY(UpdateCheck::installedVersion() != QStringLiteral("0.0.1"));
        QVERIFY(!SecureStore::usingMemoryFallback());
        SecureStore::setForceMemoryFallback(true);
        QCOMPARE(QCoro::waitFor(SecureStore::read(QStringLiteral("k"))), std::optional<QString>());
        SecureStore::setForceMemoryFallback(false);
        QCOMPARE(AuthHelper::currentRouteNotifier()->value(), std::optional<QString>());
    }

    // Every exchange is counted once on its path, however it ends, and only after the code
    // awaiting it has run on.
    void exchangesAreCountedWhenTheirAwaiterHasRun() {
        auto seenAtResume = std::make_shared<int>(-1);
        start(QStringLiteral("/settings"), seenAtResume);
        QCOMPARE(ReplyLog::sent(QStringLiteral("/settings")), 1);
        QCOMPARE(ReplyLog::inFlight(), 1);
        QVERIFY(ReplyLog::waitForFinished(QStringLiteral("/settings")));
        QCOMPARE(*seenAtResume, 0); // the awaiting code ran before the end was counted
        QCOMPARE(ReplyLog::inFlight(), 0);

        m_server->addFault(QStringLiteral("/universities"), 500);
        QCOMPARE(TaskOutcome::wait(get(QStringLiteral("/universities"))).status, 500);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        const HttpResult refused = TaskOutcome::wait(HttpTransfer::send(
            m_manager,
            HttpTransfer::sameOriginRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/refused").arg(port))),
            "GET", {}, nullptr, NetworkSettings::current().apiLimits()));
        QVERIFY(!refused.hasResponse);
        QVERIFY(ReplyLog::waitUntilIdle());
        QCOMPARE(ReplyLog::finished(QStringLiteral("/universities")), 1);
        QCOMPARE(ReplyLog::finished(QStringLiteral("/refused")), 1);
        QCOMPARE(ReplyLog::finished(QStringLiteral("/settings")), 1);
    }

    // A held answer keeps the client busy until the test lets it through.
    void heldAnswerKeepsTheExchangeInFlight() {
        const QString path = QStringLiteral("/settings");
        m_server->holdAnswers(path);
        auto seenAtResume = std::make_shared<int>(-1);
        start(path, seenAtResume);
        QVERIFY(m_server->waitUntilHeld(path));
        QVERIFY(!ReplyLog::waitUntilIdle(0));
        QCOMPARE(ReplyLog::inFlight(), 1);
        QCOMPARE(*seenAtResume, -1);
        m_server->release(path);
        QVERIFY(ReplyLog::waitForFinished(path));
        QCOMPARE(*seenAtResume, 0);
        QVERIFY(ReplyLog::waitUntilIdle());
    }
};

QTEST_GUILESS_MAIN(TestTestSupport)
#include "tst_test_support.moc"
