/*
 * Drives the update check from the server's version answer to the dialog and on to the start of
 * the installer. A test sets what the server offers, starts a check on a page and waits for the
 * dialog or for the end of the check's coroutine. The coroutine stays suspended while the dialog
 * is open, so its finished flag tells whether the user has been let past. One server runs for all
 * tests, the application window is rebuilt for each, and a recording launcher shows which
 * installer would have been started.
 */
#include "core/api/server_config.h"
#include "core/updater/installer_download.h"
#include "core/updater/installer_trust.h"
#include "core/updater/ui/update_dialog.h"
#include "core/updater/ui/windows_updater.h"
#include "core/updater/update_check.h"
#include "core/widgets/overlay_host.h"

#include "core/installer_test_bed.h"
#include "core/test_control.h"
#include "ui/app_fixture.h"

#include <QCoroTask>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace {

// Follows a running check so the test can tell whether it has finished.
struct RunningCheck {
    // Shared with the coroutine because the coroutine can outlast this object: a forced dialog
    // keeps it suspended after the test function has returned.
    std::shared_ptr<bool> finished = std::make_shared<bool>(false);

    // Starts the check and returns without waiting for its end. QCoro tasks begin running when
    // called, and dropping the returned task does not stop the coroutine.
    explicit RunningCheck(QWidget *context) {
        // Page and flag are passed as parameters and not captured. The lambda object dies at the
        // end of this statement, while parameters are copied into the coroutine's frame and stay
        // valid after a suspension.
        [](QWidget *page, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await WindowsUpdater::checkUpdate(page);
            *done = true;
        }(context, finished);
    }
};

} // namespace

class TestUpdateDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<AppFixture> m_app;
    InstallerTestBed m_installer;

    OverlayHost *host() const { return OverlayHost::of(m_app->root()); }
    // Null while no dialog is in the tree, which the tests use as the sign that it has gone. Look
    // it up again after each wait, since the dialog may have been deleted meanwhile.
    UpdateDialog *dialog() const { return m_app->root()->findChild<UpdateDialog *>(); }
    QWidget *text(const QString &shown) const { return m_app->findByText(shown); }

    // The first version decides whether the update is forced: 1.5.0 makes it so, 1.0.0 leaves it
    // optional. The newest version is 2.1.0 in both cases, the number the tests expect in the text
    // and in the installer's file name. Call this before starting a check, which asks the server
    // at once.
    void offer(bool forced, const QString &url = QStringLiteral("/downloads/Tilvara_Setup.exe")) {
        m_server->setAppVersions(forced ? QStringLiteral("1.5.0") : QStringLiteral("1.0.0"),
                                 QStringLiteral("2.1.0"), url);
    }

    void clickOutside() {
        // The click goes to the parent of the topmost content, 5 pixels in from its corner, so
        // that it lands beside the dialog and not on it.
        QTest::mouseClick(host()->topmostContent()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(m_app->waitUntilIdle());
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_installer.isValid());
    }

    void init() {
        AppFixture::initTest();
        // Set for each test because unreachableServerShowsNothing() points the address at a closed
        // port. It comes before the application is opened, so that its requests reach the test
        // server.
        ServerConfig::setBaseUrl(m_server->baseUrl().toString());
        m_server->clearFaults();
        // The tests count launches from zero and expect an empty program name at the start, so the
        // launcher is installed anew each time.
        m_installer.install();
        m_app = std::make_unique<AppFixture>(QSize(1000, 700));
        m_app->open(QStringLiteral("/update-test-page"));
    }

    // Also runs after a failed test. A forced dialog, which the user cannot close, goes here
    // together with its window.
    void cleanup() { m_app.reset(); }

    void cleanupTestCase() {
        InstallerTestBed::uninstall();
        m_server.reset();
    }

    void optionalUpdateCanBePostponed_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("later button") << "later";
        QTest::newRow("escape") << "escape";
        QTest::newRow("outside click") << "outside";
    }
    void optionalUpdateCanBePostponed() {
        QFETCH(QString, how);
        offer(false);
        RunningCheck check(m_app->top());
        // The dialog appears only after the server has answered, so the pointer is checked before
        // its visibility.
        QVERIFY(m_app->waitFor([&] { return dialog() && dialog()->isVisible(); }));
        QVERIFY(text(QStringLiteral("تحديث جديد متوفر!")));
        QVERIFY(text(QStringLiteral("الإصدار الجديد ل tilvara متوفر للتحميل  ")));
        QVERIFY(text(QStringLiteral("يتوفر الإصدار 2.1.0 للتحميل.")));
        QVERIFY(text(QStringLiteral("تحميل الآن")));
        QVERIFY(!text(QStringLiteral("هذا التحديث إجباري للاستمرار في استخدام التطبيق.")));
        // Showing the dialog does not end the check; the user's choice does.
        QVERIFY(!*check.finished);

        if (how == QLatin1String("later"))
            AppFixture::click(text(QStringLiteral("تذكيري لاحقاً")));
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog(), Qt::Key_Escape);
        else
            clickOutside();
        // The end of the check and the removal of the dialog are waited for one by one, so the
        // test does not depend on which comes first.
        QVERIFY(m_app->waitFor([&] { return *check.finished; }));
        QVERIFY(m_app->waitFor([&] { return !dialog(); }));
    }

    void forcedUpdateCannotBeClosed() {
        offer(true);
        RunningCheck check(m_app->top());
        QVERIFY(m_app->waitFor([&] { return dialog() && dialog()->isVisible(); }));
        QVERIFY(text(QStringLiteral("هذا التحديث إجباري للاستمرار في استخدام التطبيق.")));
        QVERIFY(!text(QStringLiteral("تذكيري لاحقاً")));

        // These are two of the ways that close the optional dialog.
        QTest::keyClick(dialog(), Qt::Key_Escape);
        clickOutside();
        // Waiting until idle lets a closing animation run out, so a dialog on its way out would be
        // noticed by the next checks.
        QVERIFY(m_app->waitUntilIdle());
        QVERIFY(dialog() && dialog()->isVisible());
        // Exactly one layer: the dialog has neither been closed nor opened a second time.
        QCOMPARE(host()->layerCount(), 1);
        QVERIFY(!*check.finished);
    }

    // The overlay's fade-in ends before the dialog's own zoom does; both run to their end and the
    // dialog is left plainly drawn, in the window, and still answers.
    void entranceRunsToTheEnd_data() {
        QTest::addColumn<bool>("forced");
        QTest::newRow("optional") << false;
        QTest::newRow("forced") << true;
    }
    void entranceRunsToTheEnd() {
        QFETCH(bool, forced);
        offer(forced);
        RunningCheck check(m_app->top());
        QVERIFY(m_app->waitFor([&] { return dialog() && dialog()->isVisible(); }));
        // The zoom works through a graphics effect on the dialog, and its removal marks the end.
        // Checking first that the effect is there keeps the wait from passing on a dialog that was
        // never animated.
        QVERIFY(dialog()->graphicsEffect());
        QVERIFY(m_app->waitFor([&] { return dialog()->graphicsEffect() == nullptr; }));
        const QRect inWindow(dialog()->mapTo(m_app->root(), QPoint(0, 0)), dialog()->size());
        QVERIFY(m_app->root()->rect().contains(inWindow));

        QTest::keyClick(dialog(), Qt::Key_Escape);
        if (forced) {
            // Here the wait has to run out: the dialog must still be there after 500 ms. That
            // something does not happen can be shown only by giving it time.
            QVERIFY(!m_app->waitFor([&] { return !dialog(); }, 500));
            QVERIFY(!*check.finished);
        } else {
            QVERIFY(m_app->waitFor([&] { return *check.finished && !dialog(); }));
        }
    }

    void downloadShowsProgressAndStartsTheInstaller() {
        offer(true);
        RunningCheck check(m_app->top());
        QVERIFY(m_app->waitFor([&] { return dialog() && dialog()->isVisible(); }));
        AppFixture::click(text(QStringLiteral("تحميل الآن")));
        // This text stands for the last stage, with the download complete and the installer handed
        // to the launcher.
        QVERIFY(m_app->waitFor([&] { return text(QStringLiteral("جاري التثبيت...")); }));
        QVERIFY(!text(QStringLiteral("تحميل الآن")));
        // The local name comes from the offered version and not from the address:
        // Tilvara_Setup.exe is saved as Tilvara_Update_2.1.0.exe. Both sides are converted so that
        // back and forward slashes compare equal.
        QCOMPARE(
            QDir::fromNativeSeparators(m_installer.launcher().program),
            QDir::fromNativeSeparators(m_installer.filePath(QStringLiteral("Tilvara_Update_2.1.0.exe"))));
        QCOMPARE(m_installer.launcher().arguments, InstallerDownload::installerArguments());
        // Progress is a fraction, so 1.0 means that the whole file has arrived.
        QCOMPARE(dialog()->installerDownload()->progress(), 1.0);
        QVERIFY(!*check.finished); // the installer closes the program
    }

    void failedDownloadBringsTheButtonsBack() {
        offer(false, QStringLiteral("/downloads/missing.exe"));
        RunningCheck check(m_app->top());
        QVERIFY(m_app->waitFor([&] { return dialog() && dialog()->isVisible(); }));
        // Has to be announced before the click, as the warning is logged while the download runs.
        // The test also fails if the message does not come.
        QTest::ignoreMessage(QtWarningMsg, "Download error: Bad response: 404 Not Found");
        AppFixture::click(text(QStringLiteral("تحميل الآن")));
        QVERIFY(m_app->waitFor([&] { return text(QStringLiteral("حدث خطأ أثناء التنزيل")); }));
        QVERIFY(text(QStringLiteral("تحميل الآن")));
        QVERIFY(text(QStringLiteral("تذكيري لاحقاً")));
        QVERIFY(m_installer.launcher().program.isEmpty());
    }

    // A forced update whose installer is not ours says why and lets the user try again or leave.
    void untrustedForcedUpdateOffersRetryAndQuit() {
        offer(true);
        // Set before the click, because the signer is looked at once the file has been downloaded.
        m_installer.launcher().signer = QStringLiteral("Someone Else");
        RunningCheck check(m_app->top());
        QVERIFY(m_app->waitFor([&] { return dialog() && dialog()->isVisible(); }));
        // The way out is absent at first; it appears after the failure.
        QVERIFY(!text(InstallerDownload::kQuit));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Download error: the installer is "
                                                               "signed by \"Someone Else\"")));
        AppFixture::click(text(QStringLiteral("تحميل الآن")));
        QVERIFY(m_app->waitFor([&] { return text(InstallerTrust::kNotOurs); }));
        // The refused file is deleted, so it cannot be started later by hand or by another
        // attempt.
        QVERIFY(!QFile::exists(m_installer.filePath(QStringLiteral("Tilvara_Update_2.1.0.exe"))));
        QCOMPARE(m_installer.launcher().starts, 0);
        QVERIFY(text(InstallerDownload::kQuit)); // the way out

        // Another try, now with our installer.
        m_installer.launcher().signer = RecordingLauncher::kPublisher;
        AppFixture::click(text(InstallerDownload::kRetry));
        QVERIFY(m_app->waitFor([&] { return text(QStringLiteral("جاري التثبيت...")); }));
        QCOMPARE(m_installer.launcher().starts, 1);
        QVERIFY(!*check.finished);
    }

    void closingDuringTheDownloadStopsIt() {
        offer(false);
        const QString installer = QStringLiteral("/downloads/Tilvara_Setup.exe");
        // Holding the answer keeps the download in progress for as long as the test needs;
        // otherwise it could finish before Escape is pressed.
        m_server->holdAnswers(installer);
        RunningCheck check(m_app->top());
        QVERIFY(m_app->waitFor([&] { return dialog() && dialog()->isVisible(); }));
        AppFixture::click(text(QStringLiteral("تحميل الآن")));
        QVERIFY(m_app->waitFor([&] { return text(QStringLiteral("جاري التنزيل...")); }));
        QTest::keyClick(dialog(), Qt::Key_Escape);
        QVERIFY(m_app->waitFor([&] { return *check.finished && !dialog(); }));
        // The file's answer comes after the dialog has gone.
        m_server->release(installer);
        // The late answer must really have arrived before the launcher is checked, or an empty
        // launcher would prove nothing.
        QVERIFY(m_app->waitForReplies(installer));
        QVERIFY(m_app->waitUntilIdle());
        QVERIFY(m_installer.launcher().program.isEmpty());
    }

    void nothingNewerShowsNothing() {
        m_server->setAppVersions(QStringLiteral("1.0.0"), QStringLiteral("1.0.0"));
        RunningCheck check(m_app->top());
        // The end of the check is awaited before looking for a dialog. A dialog missing right away
        // could also mean that the answer is still on its way.
        QVERIFY(m_app->waitFor([&] { return *check.finished; }));
        QVERIFY(!dialog());
    }

    void unreachableServerShowsNothing() {
        // Takes a free port from the system and closes it again, so that a connection there is
        // refused at once and the test need not wait for a time-out.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        ServerConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QTest::ignoreMessage(QtWarningMsg, "Windows Update Check Error: Connection refused");
        RunningCheck check(m_app->top());
        QVERIFY(m_app->waitFor([&] { return *check.finished; }));
        QVERIFY(!dialog());
    }

    void pageGoneBeforeTheAnswerShowsNothing() {
        offer(true);
        const QString feed = QStringLiteral("/app-versions");
        m_server->holdAnswers(feed);
        // A page of its own, so that it can be deleted without taking the application's current
        // page away. The offer is a forced one, which would bring up a dialog if the page were
        // still there.
        auto *page = new QWidget(m_app->root());
        RunningCheck check(page);
        delete page;
        // The answer comes after the page has gone.
        m_server->release(feed);
        QVERIFY(m_app->waitForReplies(feed));
        // The coroutine must also run to its end without its page, and not stay suspended.
        QVERIFY(m_app->waitFor([&] { return *check.finished; }));
        QVERIFY(!dialog());
    }

    void narrowWindowKeepsTheDialogInside() {
        // Shrunk before the check starts, so the dialog is laid out for the small window from the
        // beginning.
        m_app->resize(QSize(360, 300));
        offer(true);
        RunningCheck check(m_app->top());
        QVERIFY(m_app->waitFor([&] { return dialog() && dialog()->isVisible(); }));
        // The dialog's corner is translated into root coordinates, as its own geometry is relative
        // to its parent.
        const QRect inWindow(dialog()->mapTo(m_app->root(), QPoint(0, 0)), dialog()->size());
        QVERIFY(m_app->root()->rect().contains(inWindow));
        QVERIFY(dialog()->width() <= UpdateDialog::kMaxWidth);
        QCOMPARE(dialog()->layoutDirection(), Qt::RightToLeft);
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
