// The real program, started as separate processes: one running copy per user, the hand-over to
// it, and the log file a demo session leaves.
#include "core/utils/windows_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(50);
    }
    return true;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_server;

    // A user of their own: home, data, run-time and temporary folders in the test's folder, and
    // a user name no one else has, so that nothing here meets a copy the developer runs.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TILVARA_ALLOW_MULTIPLE"));
        const QString home = m_dir.filePath(QStringLiteral("home"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("USER"),
                   QStringLiteral("tilvara-test-%1").arg(QCoreApplication::applicationPid()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TILVARA_SERVER_URL"), m_server);
        return env;
    }

    QString logPath() const {
        return m_dir.filePath(QStringLiteral("home/data/Tilvara/Tilvara/logs/tilvara.log"));
    }
    QByteArray log() const {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QProcess> start(const QStringList &arguments = {}) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(TILVARA_EXECUTABLE), arguments);
        return process;
    }

    static void stop(QProcess &process) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        for (const char *folder : {"home", "run", "tmp"})
            QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(folder)));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Nothing listens there: the client never waits for a server in these tests.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_server = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    }

    void twoStartsLeaveOneCopy() {
        auto first = start();
        auto second = start({QStringLiteral("--server"), m_server});
        QVERIFY(first->waitForStarted() && second->waitForStarted());
        // One of the two hands over and leaves; the other stays.
        QVERIFY(waitUntil([&] {
            return first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning;
        }));
        // The one that stays said so before the other could hand over to it.
        QVERIFY2(log().count("this copy is the running one") == 1, log().constData());
        QCOMPARE(int(first->state() == QProcess::NotRunning) + int(second->state() == QProcess::NotRunning),
                 1);
        QProcess &left = first->state() == QProcess::NotRunning ? *first : *second;
        QProcess &running = first->state() == QProcess::NotRunning ? *second : *first;
        QCOMPARE(left.exitStatus(), QProcess::NormalExit);
        QCOMPARE(left.exitCode(), 0);
        QVERIFY2(waitUntil([&] { return log().contains("another start handed over"); }), log().constData());

        // A later start hands its arguments over too.
        auto third = start({QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:9/third")});
        QVERIFY(third->waitForFinished(20000));
        QCOMPARE(third->exitCode(), 0);
        QVERIFY2(waitUntil([&] { return log().contains("handed over: --server http://127.0.0.1:9/third"); }),
                 log().constData());
        QVERIFY(running.state() == QProcess::Running);

        // A copy that crashed leaves its lock behind; the next start takes it over.
        running.kill();
        running.waitForFinished(5000);
        auto next = start();
        QVERIFY(next->waitForStarted());
        QVERIFY2(waitUntil([&] { return log().count("this copy is the running one") == 2; }),
                 log().constData());
        QCOMPARE(next->state(), QProcess::Running);
        stop(*next);
    }

    // The arguments Windows restarts the program with after an update, as one command line that
    // CommandLineToArgvW splits back into the same list.
    void restartCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("none") << QStringList() << "";
        QTest::newRow("plain") << QStringList{"--server", "https://a.test/"} << "--server https://a.test/";
        QTest::newRow("space") << QStringList{"--demo-data", "C:\\My Data"} << "--demo-data \"C:\\My Data\"";
        QTest::newRow("empty") << QStringList{""} << "\"\"";
        QTest::newRow("quote") << QStringList{"say \"hi\""} << "\"say \\\"hi\\\"\"";
        QTest::newRow("backslashes before a quote") << QStringList{"a\\\\\" b"} << "\"a\\\\\\\\\\\" b\"";
        QTest::newRow("trailing backslash") << QStringList{"C:\\my dir\\"} << "\"C:\\my dir\\\\\"";
        QTest::newRow("backslash without quote") << QStringList{"C:\\dir\\"} << "C:\\dir\\";
    }
    void restartCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, commandLine);
        QCOMPARE(WindowsSession::restartCommandLine(arguments), commandLine);
    }

    // The demo leaves the guard out (several developers share a machine); its session leaves a
    // log file without the demo passwords and card codes it prints on the console.
    void aDemoSessionLeavesALogWithoutSecrets() {
        QFile::remove(logPath());
        auto demo = start({QStringLiteral("--demo"), QStringLiteral("--demo-data"),
                           m_dir.filePath(QStringLiteral("demo"))});
        QVERIFY(demo->waitForStarted());
        QByteArray console;
        QVERIFY(waitUntil([&] {
            console += demo->readAll();
            return console.contains("Demo card codes:");
        }));
        auto another = start({QStringLiteral("--demo"), QStringLiteral("--demo-data"),
                              m_dir.filePath(QStringLiteral("demo2"))});
        QByteArray anotherConsole;
        QVERIFY(waitUntil([&] {
            anotherConsole += another->readAll();
            return anotherConsole.contains("Demo card codes:") || another->state() == QProcess::NotRunning;
        }));
        QCOMPARE(another->state(), QProcess::Running);
        stop(*another);
        stop(*demo);

        const QByteArray logged = log();
        QVERIFY2(logged.contains("Tilvara 1."), logged.constData());
        QVERIFY(console.contains("Student@123"));
        for (const char *secret : {"Student@123", "Captain@123", "TLV-"})
            QVERIFY2(!logged.contains(secret), secret);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
