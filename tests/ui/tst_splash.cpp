/*
 * Opens the launch page against a local test server and checks which route it hands over to, given
 * the stored sign-in data and the server's answer about versions. A test first puts the
 * preferences and the server in place, then opens the splash route in a fresh AppFixture and waits
 * for the top page to change. The server is shared by the whole class, while init() puts its
 * answers, the launch delay and the installed version back before each test. The last two tests
 * look at the splash itself, its first frame and its scaling, and so bring the default delay back.
 */
#include "app/first_frame_probe.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/test_control.h"
#include "core/updater/update_check.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/widgets/app_logo.h"
#include "features/captain/widgets/captain_dashboard_screen.h"
#include "features/captain/widgets/sidebar_tile.h"
#include "features/shell/widgets/custom_header.h"
#include "features/splash/pages/splash_screen.h"
#include "ui/app_fixture.h"

#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;
using Opt = std::optional<QString>;

namespace {
// An empty Opt writes nothing, so its key stays absent instead of holding an empty text. The user
// id is written even for a signed-out row, which lets that case show that leftover data alone does
// not sign anyone in.
void storeSignedIn(bool loggedIn, const Opt &role, const Opt &status, const Opt &phone) {
    Preferences::setFlag(QStringLiteral("is_logged_in"), loggedIn);
    Preferences::setText(QStringLiteral("user_id"), QStringLiteral("5"));
    if (role) Preferences::setText(QStringLiteral("user_role"), *role);
    if (status) Preferences::setText(QStringLiteral("user_status"), *status);
    if (phone) Preferences::setText(QStringLiteral("user_phone"), *phone);
    // The next init() loads what was just stored.
    AuthHelper::resetForTests();
}

// A null top page counts as not having left yet. On timeout the result is false, so callers wrap
// it in QVERIFY before they read app.top().
bool leftSplash(AppFixture &app) {
    return AppFixture::waitFor([&] { return app.top() && app.top()->routeName() != Routes::splash; }, 15000);
}
} // namespace

class TestSplash : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without a
    // server.
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // Installed and offered versions are all 1.0.0, so no update dialog holds the splash unless a
    // test sets other versions. The zero delay lets the decision come at once.
    void init() {
        AppFixture::initTest();
        m_server->clearFaults();
        ServerConfig::setBaseUrl(m_server->baseUrl().toString());
        SplashScreen::setLaunchDelay(0ms);
        UpdateCheck::setInstalledVersionForTests(QStringLiteral("1.0.0"));
        m_server->setAppVersions(QStringLiteral("1.0.0"), QStringLiteral("1.0.0"));
    }

    // Each row gives the stored values, then the route and the arguments the splash must pass on.
    void launchDecision_data() {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<Opt>("role");
        QTest::addColumn<Opt>("status");
        QTest::addColumn<Opt>("phone");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("arguments");

        const QVariantMap pendingArgs{{QStringLiteral("phone"), QStringLiteral("0791234567")},
                                      {QStringLiteral("isFromRegister"), true},
                                      {QStringLiteral("autoResend"), true}};
        // The key is removed, not blanked: maps compare by keys as well, so the splash must leave
        // the phone out when none is stored.
        QVariantMap pendingNoPhone = pendingArgs;
        pendingNoPhone.remove(QStringLiteral("phone"));
        const Opt phone = QStringLiteral("0791234567");

        QTest::newRow("signed out") << false << Opt() << Opt() << Opt() << Routes::login << QVariantMap();
        // The signed-in flag is decisive: with false, a stored role, pending status and phone
        // still end at the login page with no arguments.
        QTest::newRow("signed out, stale instructor data")
            << false << Opt("كابتن") << Opt("معلق") << phone << Routes::login << QVariantMap();
        // Pending status outranks the role. The same role with an active status goes to the
        // dashboard in the "captain" row.
        QTest::newRow("pending instructor goes to the code page first")
            << true << Opt("كابتن") << Opt("معلق") << phone << Routes::otp << pendingArgs;
        QTest::newRow("pending without a stored phone")
            << true << Opt("طالب") << Opt("معلق") << Opt() << Routes::otp << pendingNoPhone;
        QTest::newRow("captain") << true << Opt("كابتن") << Opt("نشط") << phone << Routes::captainDashboard
                                 << QVariantMap();
        // A missing status does not count as pending, so the role decides here.
        QTest::newRow("teacher") << true << Opt("معلم") << Opt() << phone << Routes::captainDashboard
                                 << QVariantMap();
        QTest::newRow("student") << true << Opt("طالب") << Opt("نشط") << phone << Routes::home
                                 << QVariantMap();
        // Without a role the home page is the fallback.
        QTest::newRow("no stored role") << true << Opt() << Opt() << phone << Routes::home << QVariantMap();
    }
    void launchDecision() {
        QFETCH(bool, loggedIn);
        QFETCH(Opt, role);
        QFETCH(Opt, status);
        QFETCH(Opt, phone);
        QFETCH(QString, route);
        QFETCH(QVariantMap, arguments);

        storeSignedIn(loggedIn, role, status, phone);
        AppFixture app({400, 800});
        app.open(Routes::splash);
        QVERIFY(leftSplash(app));
        QCOMPARE(app.top()->routeName(), route);
        QCOMPARE(app.top()->arguments(), arguments);
        // The splash was replaced, not kept beneath.
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // A restart with a stored instructor session lands on the dashboard inside its frame, whose
    // sign-out leads to the sign-in page.
    void instructorRestartHasAWayOut() {
        storeSignedIn(true, Opt(Roles::captain), Opt(Statuses::active), Opt("0791234567"));
        AppFixture app({1000, 700});
        app.open(Routes::splash);
        QVERIFY(leftSplash(app));
        QCOMPARE(app.top()->routeName(), Routes::captainDashboard);
        // The frame hangs on the root window and not on the page, so it is looked up there and
        // must be gone again after sign-out.
        auto *frame = qobject_cast<CaptainDashboardScreen *>(app.root()->frame());
        QVERIFY(frame);
        QTRY_VERIFY(frame->isReady() && frame->sidebar()->signOutTile()->isVisible());
        AppFixture::click(frame->sidebar()->signOutTile());
        QTRY_COMPARE(app.top()->routeName(), Routes::login);
        QVERIFY(!AuthHelper::loggedIn());
        QTRY_VERIFY(!app.root()->frame());
    }

    // With 1.0.0 installed, the pair 1.0.0 and 1.1.0 gives an offer that can be put off. The
    // splash may move on only once the dialog is answered.
    void optionalUpdateWaitsForTheDialog() {
        m_server->setAppVersions(QStringLiteral("1.0.0"), QStringLiteral("1.1.0"),
                                 QStringLiteral("/downloads/setup.exe"));
        AppFixture app;
        app.open(Routes::splash);
        QPushButton *later = nullptr;
        QVERIFY(AppFixture::waitFor([&] {
            later = app.findByText<QPushButton>(QStringLiteral("تذكيري لاحقاً"));
            return later != nullptr;
        }));
        // Waiting for idle gives a wrong early departure time to happen; checked at once, the
        // route could still be the splash by luck.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.top()->routeName(), Routes::splash);
        AppFixture::click(later);
        QVERIFY(leftSplash(app));
        QCOMPARE(app.top()->routeName(), Routes::login);
    }

    // Both versions are above the installed 1.0.0, so the dialog has no button for later, and
    // Escape must neither close it nor let the splash go on.
    void forcedUpdateKeepsTheSplash() {
        m_server->setAppVersions(QStringLiteral("2.0.0"), QStringLiteral("2.0.0"),
                                 QStringLiteral("/downloads/setup.exe"));
        AppFixture app;
        app.open(Routes::splash);
        QVERIFY(AppFixture::waitFor([&] { return app.findByText(QStringLiteral("تحميل الآن")) != nullptr; }));
        QVERIFY(!app.findByText(QStringLiteral("تذكيري لاحقاً")));
        QTest::keyClick(app.root(), Qt::Key_Escape);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.top()->routeName(), Routes::splash);
        QCOMPARE(OverlayHost::of(app.root())->layerCount(), 1);
        QVERIFY(app.findByText(QStringLiteral("تحميل الآن")));
    }

    void unreachableServerStillLeaves() {
        // A port that was free a moment ago: the feed request is refused.
        QTcpServer probe;
        // Listening without a port number takes a free one. It has to be read before close(),
        // after which serverPort() returns 0.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        ServerConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
        // A stored student session makes the result telling: home shows that the session was still
        // read, where login would be the signed-out answer.
        storeSignedIn(true, Opt("طالب"), Opt(), Opt());
        AppFixture app;
        app.open(Routes::splash);
        QVERIFY(leftSplash(app));
        QCOMPARE(app.top()->routeName(), Routes::home);
    }

    // Closed while its update check is out: the answer arrives for a page that is gone.
    void closedSplashDecidesNothing() {
        const QString feed = QStringLiteral("/app-versions");
        // The hold is set before the splash opens, and the page is left only once the request has
        // reached the server. Otherwise the answer could come while the splash is still there.
        m_server->holdAnswers(feed);
        AppFixture app;
        app.open(Routes::splash);
        QVERIFY(m_server->waitUntilHeld(feed));
        app.open(QStringLiteral("/elsewhere"));
        m_server->release(feed);
        // The reply must have arrived and been handled before the route is checked, or a late
        // navigation would go unnoticed.
        QVERIFY(app.waitForReplies(feed));
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.top()->routeName(), QStringLiteral("/elsewhere"));
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // The window's first frame shows the splash in place with its logo: the first page of an
    // empty stack does not slide in, and the logo zooms in from a size that shows it.
    void firstFrameHoldsTheLogo() {
        // With the zero delay from init() the splash could be gone before it is measured.
        SplashScreen::setLaunchDelay(SplashScreen::kDefaultLaunchDelay);
        Navigator::setAnimationsEnabled(true);
        // The animation switch is static and a failed QVERIFY returns early, so the guard turns it
        // off on every way out.
        const auto restore = qScopeGuard([] { Navigator::setAnimationsEnabled(false); });
        AppFixture app({1280, 800});
        auto *splash = qobject_cast<SplashScreen *>(app.open(Routes::splash));
        QVERIFY(splash);
        QCOMPARE(splash->pos(), QPoint(0, 0));
        QVERIFY(splash->logoScale() >= 0.6);
        const QRect logo = splash->logoRect();
        QImage onWhite(logo.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        // The temporary painter ends with this statement, so the image is finished when its ink is
        // counted below.
        QPainter(&onWhite).drawPixmap(0, 0, AppLogo::circularPixmap(logo.width(), 1.0));
        const int drawn = FirstFrameProbe::ink(splash->grab(logo).toImage());
        const int whole = FirstFrameProbe::ink(onWhite);
        // The splash must show at least the share kLogoShown of the ink that the full-size, opaque
        // logo has on white.
        QVERIFY2(drawn >= FirstFrameProbe::kLogoShown * whole,
                 qPrintable(QStringLiteral("%1 of %2").arg(drawn).arg(whole)));
    }

    // At 375 by 812 both factors are 1 and the logo is 150 wide. Scaled by width alone, 1280 would
    // make it 512, hence the cap; a height of 600 gives 700/812, about 0.86, and not 600/812,
    // about 0.74.
    void designFrameScaling() {
        SplashScreen::setLaunchDelay(SplashScreen::kDefaultLaunchDelay);
        AppFixture app({375, 812});
        auto *splash = qobject_cast<SplashScreen *>(app.open(Routes::splash));
        QVERIFY(splash);
        QCOMPARE(splash->widthFactor(), 1.0);
        QCOMPARE(splash->heightFactor(), 1.0);
        QCOMPARE(splash->logoRect().width(), 150);
        // Wide windows cap the logo; short ones count as 700 high.
        app.resize({1280, 600});
        QTRY_COMPARE(splash->logoRect().width() <= 250, true);
        QCOMPARE(splash->heightFactor(), 700.0 / 812.0);
        QVERIFY(splash->logoRect().bottom() < splash->height());
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
