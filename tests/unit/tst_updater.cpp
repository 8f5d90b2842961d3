/*
 * Exercises the update path from the version feed to the start of the installer, and the small
 * rules along the way. One TestServer lives for the whole run and serves both the feed and the
 * installer file, while the launcher of InstallerTestBed records what would have been started. The
 * end-to-end tests build an offer, run an InstallerDownload to its end and then compare its status
 * texts, the launcher's record and the target file. The table tests call static functions of
 * UpdateCheck, InstallerTrust and InstallerDownload directly. The tests share the server, the base
 * URL and one target path, so init() has to put these back before each test and each data row.
 */
#include "core/updater/installer_download.h"
#include "core/updater/installer_trust.h"
#include "core/updater/update_check.h"

#include "core/api/network_settings.h"
#include "core/api/server_config.h"

#include "core/installer_test_bed.h"
#include "core/reply_log.h"
#include "core/test_control.h"
#include "core/test_environment.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using Opt = std::optional<QString>;

namespace {

// Answers every request with a body and no Content-Length, then closes: a download whose size
// nobody announced. (The stand-in server always announces it.)
class UnsizedResponder : public QTcpServer {
public:
    explicit UnsizedResponder(QByteArray body)
        : m_body(std::move(body)) {
        // Drains the queue of pending connections, so none that is already waiting goes
        // unanswered.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // readyRead can fire again on the same socket; the "answered" property keeps a
                    // second response from being written.
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: "
                                  "close\r\n\r\n");
                    socket->write(m_body);
                    // The socket closes only after the pending bytes have been written. Without a
                    // Content-Length the close is what tells the client that the body is complete.
                    socket->disconnectFromHost();
                });
                // Frees each socket when its connection ends instead of keeping it until the
                // server goes. The deletion is deferred because the signal comes from the socket
                // itself.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }

private:
    QByteArray m_body;
};

// Lets the system pick a free port, notes its number and closes it again, so that a connection to
// the returned address is refused at once instead of timing out.
QString closedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// Every status text the download showed, in order.
QStringList statusTexts(InstallerDownload &download) {
    QStringList texts;
    // A changed signal that leaves the text as it was adds nothing: "33.3%" twice in a row gives
    // one entry. The connection has to be made before start(), or the first text would be missed.
    QObject::connect(&download, &InstallerDownload::changed, &download, [&download, &texts] {
        if (texts.isEmpty() || texts.last() != download.statusText()) texts.append(download.statusText());
    });
    // Runs the event loop until the task ends, which is what lets the network replies and the
    // changed signals arrive.
    QCoro::waitFor(download.start());
    return texts;
}

} // namespace

// Qt Test finds the tests among the private slots: a slot named x_data fills the rows for x, and
// initTestCase, init and cleanupTestCase are hooks with fixed names. Renaming one slot of a pair
// parts the rows from their test.
class TestUpdater : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // Gives the tests the launcher to inspect and, through filePath(), the folder in which the
    // downloaded installer is expected.
    InstallerTestBed m_installer;

    // Shares the server's origin, because an address that does not use https is accepted only when
    // it is the server's own.
    QString installerUrl() const {
        return m_server->origin() + QStringLiteral("/downloads/Tilvara_Setup.exe");
    }
    // Reads the served file from the server's data folder, so expected hashes and contents follow
    // from the file itself and need no constants here.
    QByteArray installerBytes() const {
        QFile file(m_server->dataDir() + QStringLiteral("/downloads/Tilvara_Setup.exe"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // The version is fixed at 2.1.0, and the target file name is derived from it. init() and the
    // file checks below use the same version, so change them together.
    UpdateOffer offer(const QString &url, std::optional<QString> sha256 = std::nullopt) const {
        UpdateOffer o;
        o.installerUrl = url;
        o.latestVersion = QStringLiteral("2.1.0");
        o.sha256 = sha256;
        return o;
    }

private Q_SLOTS:
    void initTestCase() {
        TestEnvironment::init();
        m_server = std::make_unique<TestServer>();
        // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
        // against a server that did not start.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_installer.isValid());
    }

    // Qt Test calls this before each test function and also before each row of a table, so a row
    // may leave faults or settings behind without touching the next.
    void init() {
        TestEnvironment::resetState();
        ServerConfig::setBaseUrl(m_server->baseUrl().toString());
        m_server->clearFaults();
        // The tests compare the number of starts with fixed values such as 0 and 1, so each has to
        // begin with a launcher that has counted nothing.
        m_installer.install();
        // The downloads here share this one path. A file left by an earlier test would break the
        // checks that a refused download leaves none.
        QFile::remove(InstallerDownload::targetPath(QStringLiteral("2.1.0")));
    }

    void cleanupTestCase() {
        InstallerTestBed::uninstall();
        m_server.reset();
    }

    // --- the feed ---

    void feedFromTheServer() {
        // The latest version 2.1.0 is what makes an offer exist, and the minimum 1.0.1 is what
        // makes it forced. The path is given without a host and must come back with the server's
        // origin in front.
        m_server->setAppVersions(QStringLiteral("1.0.1"), QStringLiteral("2.1.0"),
                                 QStringLiteral("/downloads/Tilvara_Setup.exe"));
        const auto found = QCoro::waitFor(UpdateCheck::fetchOffer());
        QVERIFY(found);
        QVERIFY(found->forced);
        QCOMPARE(found->latestVersion, QStringLiteral("2.1.0"));
        QCOMPARE(found->installerUrl, installerUrl());
        // No hash is passed to setAppVersions(), yet the offer must carry that of the served file,
        // in lower-case hex as toHex() writes it.
        QCOMPARE(found->sha256,
                 Opt(QString::fromLatin1(
                     QCryptographicHash::hash(installerBytes(), QCryptographicHash::Sha256).toHex())));

        // With both versions at 1.0.0 nothing is newer than the running client, so the same call
        // gives an empty optional.
        m_server->setAppVersions(QStringLiteral("1.0.0"), QStringLiteral("1.0.0"));
        QVERIFY(!QCoro::waitFor(UpdateCheck::fetchOffer()));
    }

    // "kind" selects the fault that the test sets up, and "line" is the exact warning expected. An
    // empty line, as for the 404, means that the row expects no particular warning.
    void feedFailuresEndTheCheckQuietly_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("unreachable") << "unreachable"
                                     << "Windows Update Check Error: Connection refused";
        QTest::newRow("not JSON") << "html"
                                  << "Windows Update Check Error: the version feed is not JSON";
        QTest::newRow("desktop not an object")
            << "text"
            << "Windows Update Check Error: the version feed's \"desktop\" is not an object";
        QTest::newRow("status other than 200") << "404"
                                               << "";
    }
    void feedFailuresEndTheCheckQuietly() {
        QFETCH(QString, kind);
        QFETCH(QString, line);
        TestServer::Fault fault;
        fault.path = QStringLiteral("/app-versions");
        if (kind == QLatin1String("unreachable")) {
            // Nothing listens on this port, so the request fails before there is any HTTP answer.
            ServerConfig::setBaseUrl(closedPortUrl());
        } else if (kind == QLatin1String("html")) {
            // Status 200 takes the answer past the status check, so that the failure comes from
            // the body, which is not JSON.
            fault.status = 200;
            fault.rawBody = QStringLiteral("<html>maintenance</html>");
            m_server->addFault(fault);
        } else if (kind == QLatin1String("text")) {
            m_server->addFault(fault.path, 200, TestServer::Json{{"desktop", "2.0.0"}});
        } else {
            m_server->addFault(fault.path, 404, TestServer::Json{{"message", "x"}});
        }
        // ignoreMessage() does two things: it keeps the warning out of the output and fails the
        // test if that exact text never appears. It has to be registered before the call that
        // logs.
        if (!line.isEmpty()) QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        // Whatever went wrong, the caller sees the same empty result as when there is no update.
        QVERIFY(!QCoro::waitFor(UpdateCheck::fetchOffer()));
    }

    // --- download and install ---

    void downloadStartsTheInstaller() {
        const QByteArray bytes = installerBytes();
        const QString sha =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        // An earlier attempt left a file behind: it is replaced.
        const QString target = InstallerDownload::targetPath(QStringLiteral("2.1.0"));
        QFile stale(target);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
        // Closing writes the text out and lets go of the file, which on Windows could block its
        // replacement while open.
        stale.close();

        // The hash is passed in upper case although toHex() gives lower case, so the download
        // succeeds only if the comparison ignores case.
        InstallerDownload download(offer(installerUrl(), sha.toUpper()));
        const QStringList texts = statusTexts(download);

        QCOMPARE(m_installer.launcher().starts, 1);
        // Both sides are brought to forward slashes, so the comparison does not depend on which
        // separators the platform uses.
        QCOMPARE(
            QDir::fromNativeSeparators(m_installer.launcher().program),
            QDir::fromNativeSeparators(m_installer.filePath(QStringLiteral("Tilvara_Update_2.1.0.exe"))));
        QCOMPARE(m_installer.launcher().arguments, InstallerDownload::installerArguments());
        // Compares what the file held when it was started, which proves that the stale text was
        // gone and the download complete by then.
        QCOMPARE(m_installer.launcher().contentAtStart, bytes);

        QCOMPARE(texts.first(), InstallerDownload::kDownloading);
        QCOMPARE(texts.last(), InstallerDownload::kInstalling);
        // Cuts off the first and last texts, which are checked above. Four texts give mid(1, 2),
        // the two percentages in between.
        const QStringList progress = texts.mid(1, texts.size() - 2);
        QVERIFY(!progress.isEmpty());
        // One to three digits, a point and exactly one more digit: "7.5%" and "100.0%" match, "7%"
        // and "7.55%" do not.
        const QRegularExpression oneDecimal(QStringLiteral("^\\d{1,3}\\.\\d%$"));
        for (const QString &text : progress)
            QVERIFY2(oneDecimal.match(text).hasMatch(), qPrintable(text));
        QCOMPARE(progress.last(), QStringLiteral("100.0%"));
        QCOMPARE(download.progress(), 1.0);
        QVERIFY(download.downloading()); // the installer closes the program from here
    }

    // Each row breaks one thing. "kind" tells the test what to break, and "line" is the whole
    // warning that must be logged, reason included.
    void failedDownloads_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("missing file") << "404"
                                      << "Download error: Bad response: 404 Not Found";
        QTest::newRow("dropped connection") << "drop"
                                            << "Download error: Connection closed by the server";
        QTest::newRow("server falls silent mid-file") << "stall"
                                                      << "Download error: Receive timed out";
        QTest::newRow("checksum differs")
            << "sha"
            << "Download error: the installer does not match its published SHA-256";
        QTest::newRow("signature refused")
            << "signature"
            << "Download error: the installer is not signed by Tilvara Test Publisher (no signature)";
        QTest::newRow("plain http elsewhere")
            << "http"
            << "Download error: the installer address must use https or the server's own address";
        QTest::newRow("installer cannot start")
            << "start"
            << "Download error: cannot start the installer: access denied";
    }
    // Whatever the cause, the outcome has to be the same: a failed download, no installer started,
    // and a new attempt that works once the cause is gone.
    void failedDownloads() {
        QFETCH(QString, kind);
        QFETCH(QString, line);
        QString url = installerUrl();
        std::optional<QString> sha;
        if (kind == QLatin1String("404"))
            url = m_server->origin() + QStringLiteral("/downloads/missing.exe");
        else if (kind == QLatin1String("drop")) {
            TestServer::Fault drop;
            drop.path = QStringLiteral("/downloads/Tilvara_Setup.exe");
            drop.drop = true;
            m_server->addFault(drop);
        } else if (kind == QLatin1String("stall")) {
            TestServer::Fault stall;
            stall.path = QStringLiteral("/downloads/Tilvara_Setup.exe");
            // The row's kind is handed to the server as the fault's kind, so the text "stall" in
            // the table cannot be renamed on its own.
            stall.kind = kind;
            m_server->addFault(stall);
            NetworkSettings settings;
            // The server stops sending without closing, so only the idle timeout ends this
            // download. 300 ms keeps the wait short.
            settings.downloadIdleTimeout = std::chrono::milliseconds(300);
            NetworkSettings::set(settings);
        } else if (kind == QLatin1String("sha"))
            sha = QString(64, u'0');
        else if (kind == QLatin1String("signature"))
            m_installer.launcher().signer.reset();
        else if (kind == QLatin1String("http"))
            url = QStringLiteral("http://downloads.example.test/Tilvara_Setup.exe");
        else
            m_installer.launcher().refuseStart = true;

        // A hash is set only in the "sha" row. In the others the offer has none, and the signer
        // alone decides once the file has arrived.
        InstallerDownload download(offer(url, sha));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        const QStringList texts = statusTexts(download);
        // A refusal by the trust policy says why; anything else is a failed download.
        QCOMPARE(texts.last(), kind == QLatin1String("sha")         ? InstallerTrust::kChanged
                               : kind == QLatin1String("signature") ? InstallerTrust::kNotOurs
                                                                    : InstallerDownload::kFailed);
        QVERIFY(download.failed());
        QVERIFY(!download.downloading());
        // A start that the launcher refuses is not counted either, so this holds for the "start"
        // row too.
        QCOMPARE(m_installer.launcher().starts, 0);
        // In the "start" row the file had already been downloaded and accepted when the launcher
        // refused, so nothing is claimed about it.
        if (kind != QLatin1String("start"))
            QVERIFY(!QFile::exists(InstallerDownload::targetPath(QStringLiteral("2.1.0"))));

        // The user can press the button again.
        m_server->clearFaults();
        // Undoes every kind of fault, whichever row is running, so the retry meets normal
        // conditions.
        NetworkSettings::reset();
        m_installer.launcher().signer = RecordingLauncher::kPublisher;
        m_installer.launcher().refuseStart = false;
        // A fresh object stands for the next attempt. The offer carries no hash, and the restored
        // signer is enough for the installer to start.
        InstallerDownload retry(offer(installerUrl()));
        QCOMPARE(statusTexts(retry).last(), InstallerDownload::kInstalling);
        QCOMPARE(m_installer.launcher().starts, 1);
    }

    // Whether an installer may start: by its signer when a publisher is configured, by the
    // feed's SHA-256 when none is.
    void trustPolicy_data() {
        // "signer" is absent when the file has no valid signature, and "published" when the feed
        // gives no hash. An empty "refusal" means that the installer may start.
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<Opt>("signer");
        QTest::addColumn<Opt>("published");
        QTest::addColumn<QString>("refusal");
        const QString us = QStringLiteral("Tilvara LLC");
        // The same 64 letters that trustPolicy() sets as the file's own hash, so rows with this
        // value match and rows with 64 times "b" do not.
        const QString hash = QString(64, u'a');
        const Opt none;
        QTest::newRow("signed by us") << us << Opt(us) << none << QString();
        QTest::newRow("signed by us, hash matches") << us << Opt(us) << Opt(hash.toUpper()) << QString();
        // The other name begins with ours, so a comparison by prefix would wrongly accept it; the
        // whole name has to match.
        QTest::newRow("signed by another")
            << us << Opt("Tilvara LLC Ltd") << none << InstallerTrust::kNotOurs;
        QTest::newRow("signer differs in case")
            << us << Opt("tilvara llc") << none << InstallerTrust::kNotOurs;
        // With a publisher configured, a matching hash does not make up for a missing signature.
        QTest::newRow("unsigned, publisher configured")
            << us << none << Opt(hash) << InstallerTrust::kNotOurs;
        // A changed byte breaks the signature, so the evidence has no signer at all, even though
        // the file was once signed by us.
        QTest::newRow("signed by us, changed byte") << us << none << none << InstallerTrust::kNotOurs;
        // A good signature is not enough when the feed gives a hash: the two must both hold, and
        // the reason shown is the changed file.
        QTest::newRow("signed by us, hash differs")
            << us << Opt(us) << Opt(QString(64, u'b')) << InstallerTrust::kChanged;
        QTest::newRow("unsigned, matching hash") << QString() << none << Opt(hash) << QString();
        QTest::newRow("signed by anyone, matching hash")
            << QString() << Opt("Someone") << Opt(hash) << QString();
        QTest::newRow("unsigned, no hash") << QString() << none << none << InstallerTrust::kUnverifiable;
        QTest::newRow("signed by anyone, no hash")
            << QString() << Opt("Someone") << none << InstallerTrust::kUnverifiable;
        QTest::newRow("unsigned, changed byte")
            << QString() << none << Opt(QString(64, u'b')) << InstallerTrust::kChanged;
        // A hash that is present but empty counts as a mismatch (kChanged), while one that is
        // absent gives kUnverifiable.
        QTest::newRow("unsigned, empty hash") << QString() << none << Opt("") << InstallerTrust::kChanged;
    }
    void trustPolicy() {
        QFETCH(QString, publisher);
        QFETCH(Opt, signer);
        QFETCH(Opt, published);
        QFETCH(QString, refusal);
        InstallerEvidence evidence;
        evidence.signer = signer;
        evidence.sha256 = QString(64, u'a');
        evidence.publishedSha256 = published;
        const TrustVerdict verdict = InstallerTrust::decide(publisher, evidence);
        // One column yields three checks: the verdict is trusted exactly when there is no refusal
        // text, and the detail for the log is filled exactly when it is refused.
        QCOMPARE(verdict.trusted, refusal.isEmpty());
        QCOMPARE(verdict.userText, refusal);
        QCOMPARE(verdict.detail.isEmpty(), refusal.isEmpty());
    }

    // Without a publisher, a real download runs only with the feed's hash.
    void withoutPublisherTheHashDecides() {
        // The publisher is a static setting, not part of the download, so it is put back at the
        // end of the test.
        InstallerTrust::setPublisherForTests(QString());
        m_installer.launcher().signer.reset();
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash(installerBytes(), QCryptographicHash::Sha256).toHex());
        {
            // The block destroys the refused download before the next one writes to the same
            // target path.
            InstallerDownload download(offer(installerUrl()));
            // Only the beginning of the message is matched, so the rest of its wording may change
            // without breaking this test.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Download error: no publisher")));
            QCOMPARE(statusTexts(download).last(), InstallerTrust::kUnverifiable);
            QCOMPARE(m_installer.launcher().starts, 0);
        }
        // The same file, still without a signer: the published hash is the only difference and is
        // enough to let it start.
        InstallerDownload download(offer(installerUrl(), hash));
        QCOMPARE(statusTexts(download).last(), InstallerDownload::kInstalling);
        QCOMPARE(m_installer.launcher().starts, 1);
        InstallerTrust::setPublisherForTests(RecordingLauncher::kPublisher);
    }

    void unannouncedSizeLeavesTheProgressAlone() {
        UnsizedResponder responder(QByteArray(200000, 'z'));
        QVERIFY(responder.isListening());
        // The responder speaks plain http, which is accepted only for the server's own address, so
        // the client's base URL has to point at it as well.
        ServerConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(responder.serverPort()));
        InstallerDownload download(
            offer(QStringLiteral("http://127.0.0.1:%1/setup.exe").arg(responder.serverPort())));
        // Without a total there is no percentage to show, so no text comes between the first and
        // the last.
        QCOMPARE(statusTexts(download),
                 QStringList({InstallerDownload::kDownloading, InstallerDownload::kInstalling}));
        QCOMPARE(download.progress(), 0.0);
        // The length shows that the whole body arrived, although nothing announced how long it
        // would be.
        QCOMPARE(m_installer.launcher().contentAtStart.size(), 200000);
    }

    void closingDuringTheDownloadStartsNothing() {
        const QString path = QStringLiteral("/downloads/Tilvara_Setup.exe");
        m_server->holdAnswers(path);
        // Held by a raw pointer because the test has to destroy the object while its coroutine is
        // still waiting for the answer.
        auto *download = new InstallerDownload(offer(installerUrl()));
        // Deliberately not waited for: start() runs to its first suspension and returns, and the
        // download already counts as running by then.
        download->start();
        QVERIFY(download->downloading());
        // Makes sure that the request has reached the server, so that the deletion falls in the
        // middle of the download and not before it.
        QVERIFY(m_server->waitUntilHeld(path));
        delete download;
        // The file's answer comes after the download has gone.
        m_server->release(path);
        QVERIFY(ReplyLog::waitForFinished(path));
        // The checks below prove something only after the late answer has been dealt with; made
        // earlier, they would pass merely because nothing had happened yet.
        QVERIFY(ReplyLog::waitUntilIdle());
        QCOMPARE(m_installer.launcher().starts, 0);
        QVERIFY(!QFile::exists(InstallerDownload::targetPath(QStringLiteral("2.1.0"))));
    }

    // The result is true only when "a" is strictly newer than "b"; equal versions give false.
    void versionComparison_data() {
        QTest::addColumn<Opt>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("greater");
        // As numbers 10 is above 2; compared as text, "10" would sort before "2".
        QTest::newRow("parts compare as numbers") << Opt("1.10.0") << "1.2.0" << true;
        QTest::newRow("a fourth part does not count") << Opt("1.2.3.9") << "1.2.3" << false;
        QTest::newRow("missing part is 0") << Opt("1.2") << "1.2.3" << false;
        QTest::newRow("one part") << Opt("2") << "1.2.3" << true;
        // "5-beta" is not a whole number and counts as 0, so this compares 1.2.0 with 1.2.0. In
        // the next row the middle part, 3 against 2, has already decided.
        QTest::newRow("suffix makes the part 0") << Opt("1.2.5-beta") << "1.2.0" << false;
        QTest::newRow("suffix against a lower part") << Opt("1.3.5-beta") << "1.2.9" << true;
        QTest::newRow("equal") << Opt("1.0.0") << "1.0.0" << false;
        QTest::newRow("older") << Opt("0.9.9") << "1.0.0" << false;
        QTest::newRow("absent") << Opt() << "1.0.0" << false;
        // Text without numbers reads as 0.0.0, so an unreadable version never looks newer, not
        // even than 0.0.1.
        QTest::newRow("text") << Opt("Unknown") << "0.0.1" << false;
        QTest::newRow("sign is not a whole number") << Opt("+2.0.0") << "1.0.0" << false;
        // A part too large to be read must not pass for a high number, or this would count as
        // newer than 1.5.0.
        QTest::newRow("huge part") << Opt("1.99999999999999999999999.0") << "1.5.0" << false;
    }
    void versionComparison() {
        QFETCH(Opt, a);
        QFETCH(QString, b);
        QFETCH(bool, greater);
        QCOMPARE(UpdateCheck::isVersionGreater(a, b), greater);
    }

    // Rows that offer nothing leave "url" and "latest" empty; the test returns before it looks at
    // them.
    void offerFromFeed_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("latest");

        // Has to match the base URL that offerFromFeed() sets, without its final slash, since the
        // paths in the feed begin with one.
        const QString origin = QStringLiteral("http://updates.test:8080");
        QTest::newRow("newer latest, min not newer")
            << R"({"desktop":{"min":"1.0.0","latest":"1.1.0","update_url":"https://cdn.test/i.exe"}})"
            << "1.0.0" << true << false << "https://cdn.test/i.exe"
            << "1.1.0";
        // Only the minimum differs from the row before: 1.0.1 is above the installed 1.0.0, which
        // turns the same offer into a forced one.
        QTest::newRow("newer min forces")
            << R"({"desktop":{"min":"1.0.1","latest":"1.1.0","update_url":"https://cdn.test/i.exe"}})"
            << "1.0.0" << true << true << "https://cdn.test/i.exe"
            << "1.1.0";
        // The minimum alone offers nothing: 2.0.0 is above the installed 1.0.0, but the latest
        // version is not.
        QTest::newRow("min without a newer latest shows nothing")
            << R"({"desktop":{"min":"2.0.0","latest":"1.0.0","update_url":"https://cdn.test/i.exe"}})"
            << "1.0.0" << false << false << ""
            << "";
        QTest::newRow("server path gets the origin")
            << R"({"desktop":{"latest":"2","update_url":"/uploads/setup.exe"}})"
            << "1.2.3" << true << false << origin + "/uploads/setup.exe"
            << "2";
        // JSON numbers are accepted and read as text. 1 is below 1.5.0, so the update is not
        // forced; 2 is above it, so there is an offer.
        QTest::newRow("numbers in text form") << R"({"desktop":{"min":1,"latest":2,"update_url":"/x.exe"}})"
                                              << "1.5.0" << true << false << origin + "/x.exe"
                                              << "2";
        // Without an address there is nothing to download, so even a much newer version gives no
        // offer.
        QTest::newRow("empty update_url") << R"({"desktop":{"latest":"9.0.0","update_url":""}})"
                                          << "1.0.0" << false << false << ""
                                          << "";
        QTest::newRow("no update_url") << R"({"desktop":{"latest":"9.0.0"}})"
                                       << "1.0.0" << false << false << ""
                                       << "";
        QTest::newRow("no desktop") << R"({"android":{"latest":"9.0.0"}})"
                                    << "1.0.0" << false << false << ""
                                    << "";
        // A null "desktop" is treated like a missing one and gives no offer, whereas one of
        // another type is an error, as malformedFeedIsAFailure() shows.
        QTest::newRow("null desktop") << R"({"desktop":null})"
                                      << "1.0.0" << false << false << ""
                                      << "";
    }
    void offerFromFeed() {
        QFETCH(QString, feed);
        QFETCH(QString, installed);
        QFETCH(bool, offered);
        QFETCH(bool, forced);
        QFETCH(QString, url);
        QFETCH(QString, latest);
        QVERIFY(ServerConfig::setBaseUrl(QStringLiteral("http://updates.test:8080/")));
        // (init() points the client back at the stand-in server for the next test.)
        const auto offer = UpdateCheck::offerFrom(*json::parse(feed.toUtf8()), installed);
        QCOMPARE(offer.has_value(), offered);
        if (!offer) return;
        QCOMPARE(offer->forced, forced);
        QCOMPARE(offer->installerUrl, url);
        QCOMPARE(offer->latestVersion, latest);
    }

    void malformedFeedIsAFailure_data() {
        QTest::addColumn<QString>("feed");
        QTest::newRow("array") << "[1,2]";
        QTest::newRow("desktop is text") << R"({"desktop":"1.2.0"})";
    }
    void malformedFeedIsAFailure() {
        QFETCH(QString, feed);
        // Both feeds are valid JSON, so the parsing succeeds and the exception comes from
        // offerFrom(). fetchOffer() turns such a failure into a warning and an empty result.
        QVERIFY_THROWS_EXCEPTION(DecodeError, UpdateCheck::offerFrom(*json::parse(feed.toUtf8()), "1.0.0"));
    }

    // The version text comes from the feed and becomes part of a file name, so it must not be able
    // to lead out of the download folder.
    void fileNameKeepsOnlySafeCharacters_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain version unchanged") << "2.1.0"
                                                 << "Tilvara_Update_2.1.0.exe";
        QTest::newRow("suffix kept") << "1.2.5-beta_2"
                                     << "Tilvara_Update_1.2.5-beta_2.exe";
        // Each ".." shrinks to one dot and each slash becomes an underscore: "../../evil" gives
        // "._._evil".
        QTest::newRow("parent folder") << "../../evil"
                                       << "Tilvara_Update_._._evil.exe";
        QTest::newRow("backslashes") << "..\\..\\Startup\\x"
                                     << "Tilvara_Update_._._Startup_x.exe";
        // Each character that is not allowed is replaced on its own, so the colon and the slash
        // give two underscores in a row.
        QTest::newRow("drive and spaces") << "C:/a b"
                                          << "Tilvara_Update_C__a_b.exe";
        QTest::newRow("only dots") << "..."
                                   << "Tilvara_Update_Unknown.exe";
        QTest::newRow("empty") << ""
                               << "Tilvara_Update_Unknown.exe";
        // Only the Latin digits are kept; the two Arabic ones become underscores around the dot,
        // which gives "_._" after the prefix.
        QTest::newRow("arabic letters") << "٢.٠"
                                        << "Tilvara_Update__._.exe";
    }
    void fileNameKeepsOnlySafeCharacters() {
        QFETCH(QString, version);
        QFETCH(QString, fileName);
        const QString path = QDir::fromNativeSeparators(InstallerDownload::targetPath(version));
        QCOMPARE(path, QDir::fromNativeSeparators(m_installer.filePath(fileName)));
        QVERIFY(!QFileInfo(path).fileName().contains(QLatin1String("..")));
    }

    // The numbers are wrapped in qint64 because Qt Test requires the type of a value to be exactly
    // that of its column.
    void progressTextHasOneDecimal_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("42.5%") << qint64(425) << qint64(1000) << "42.5%";
        QTest::newRow("start") << qint64(0) << qint64(1000) << "0.0%";
        QTest::newRow("done") << qint64(3) << qint64(3) << "100.0%";
        QTest::newRow("rounded") << qint64(1) << qint64(3) << "33.3%";
    }
    void progressTextHasOneDecimal() {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(InstallerDownload::progressText(received, total), text);
    }

    // Pins the whole list and its order. downloadStartsTheInstaller() only checks that the
    // launcher receives whatever this function returns, so a lost switch would show up here alone.
    void installerArgumentsInOrder() {
        QCOMPARE(InstallerDownload::installerArguments(),
                 QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                              "/RESTARTAPPLICATIONS", "/SP-"}));
    }
};

// Runs on a QCoreApplication, so the tests need no display. The include after it is required
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
