/*
 * Opens application windows on the home and contact pages and checks how their header lays itself
 * out, navigates and follows sign-in, theme, settings and notifications. One TestServer serves the
 * whole class, while its faults are cleared before each test. A test prepares the server and
 * usually the signed-in member first, then builds an AppFixture and takes the header from the
 * page, because the order decides what the header finds when it is created. Clicks, sign-in and
 * pictures take effect through the event loop, so results are polled with the QTRY macros, and
 * where nothing should happen the test waits for idle before it looks.
 */
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/services/notification_service.h"
#include "core/services/settings_service.h"
#include "core/test_control.h"
#include "core/test_environment.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlay_host.h"
#include "features/captain/widgets/captain_dashboard_screen.h"
#include "features/home/pages/home_screen.h"
#include "features/notifications/widgets/notification_overlay.h"
#include "features/shell/widgets/custom_header.h"
#include "ui/app_fixture.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTask>

using Json = TestServer::Json;

namespace {

// Keeps the order of the entries, so comparing the result with a QStringList fails on a swapped
// entry as well as on a missing or extra one.
QStringList keysOf(const QList<CustomHeader::Entry> &entries) {
    QStringList keys;
    for (const auto &entry : entries)
        keys.append(entry.key);
    return keys;
}

// Makes GET /settings answer 200 with the given body until init() clears the faults. Call it
// before the window is built, so that the header's first look at the settings already gets this
// answer.
void answerSettings(TestServer &server, const Json &body) {
    TestServer::Fault fault;
    fault.path = QStringLiteral("/settings");
    fault.method = QStringLiteral("GET");
    fault.status = 200;
    fault.body = body;
    server.addFault(fault);
}

} // namespace

// The server outlives the single test and this class clears only its faults in between, so a test
// should create the member it needs and not count on the server holding no others.
class TestHeader : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Counts sign-ins over the whole run and is not reset in init(): the members of earlier tests
    // are still on the server, and a repeated number would give two of them the same phone.
    int m_serial = 0;

    // A fresh member of `role`, signed in with a real token.
    QString signIn(const QString &role, const QString &name = QStringLiteral("سارة أحمد")) {
        // Pads the serial to five decimal digits, so 1 becomes 00001 and 12 becomes 00012, and the
        // number keeps its ten digits up to serial 99999.
        const QString phone = QStringLiteral("07966%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        const qint64 id = m_server->createMember(phone, QStringLiteral("Secret@123"), name, role);
        AuthHelper::SignIn user;
        user.id = QString::number(id);
        user.name = name;
        user.phone = phone;
        user.role = role;
        // The member has to exist before the server can issue a token for it, so this comes after
        // createMember() and uses the same phone and password.
        user.token = QString::fromLatin1(m_server->signIn(phone, QStringLiteral("Secret@123")));
        // Blocks until the login coroutine has finished, so a caller may build its window on the
        // next line with the member already signed in.
        QCoro::waitFor(AuthHelper::login(user));
        return phone;
    }

    // Searches the page's whole widget tree. A null page and a page without a header both give
    // null, which lets callers poll this while a page is still coming up.
    static CustomHeader *headerOf(Page *page) { return page ? page->findChild<CustomHeader *>() : nullptr; }

    // The home page's header, once it is as wide as the window (or as `width`).
    CustomHeader *homeHeader(AppFixture &app, const QVariantMap &arguments = {}, int width = -1) {
        // A negative width means the header should fill its window. The outcome of the wait is not
        // reported: after a timeout the header is returned as it is, possibly null or at another
        // width, so a test that depends on the width has to compare it itself.
        CustomHeader *header = headerOf(app.open(Routes::home, arguments));
        AppFixture::waitFor(
            [header, width] {
                return header && header->width() == (width < 0 ? header->window()->width() : width);
            },
            2000);
        return header;
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        // When this check fails, Qt Test runs none of the test functions, so a server that did not
        // start shows up as one failure with its own error text.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    // Qt Test calls this before each data row too, not just once per function, so a settings
    // answer that one row replaced or held back cannot reach the next row.
    void init() {
        AppFixture::initTest();
        HomeScreen::setLoadingDuration(10);
        m_server->clearFaults();
    }

    // The rows sit on both sides of the layout switch: 849 is the last narrow width and 850 the
    // first wide one. Width decides only the layout; the list of entries depends on the role, and
    // among these rows only the student has "myCourses".
    void byRoleAndWidth_data() {
        QTest::addColumn<QString>("role"); // empty: signed out
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("menu");
        const QStringList all{"platform", "myCourses", "library", "purchase", "contact"};
        const QStringList noCourses{"platform", "library", "purchase", "contact"};
        // The narrow menu has every entry too: from a narrow window it is the way to pay.
        const QStringList narrowAll = all;
        const QStringList narrowNoCourses = noCourses;
        QTest::newRow("guest 849") << "" << 849 << true << noCourses << narrowNoCourses;
        QTest::newRow("guest 850") << "" << 850 << false << noCourses << narrowNoCourses;
        QTest::newRow("student 849") << "طالب" << 849 << true << all << narrowAll;
        QTest::newRow("student 850") << "طالب" << 850 << false << all << narrowAll;
        QTest::newRow("captain 850") << "كابتن" << 850 << false << noCourses << narrowNoCourses;
        QTest::newRow("teacher 849") << "معلم" << 849 << true << noCourses << narrowNoCourses;
    }

    void byRoleAndWidth() {
        QFETCH(QString, role);
        QFETCH(int, width);
        QFETCH(bool, narrow);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, menu);
        if (!role.isEmpty()) signIn(role);
        // An instructor's pages sit beside the dashboard frame's sidebar: the header is that much
        // narrower than the window.
        const bool framed = Roles::isInstructor(role);
        // The width in a row is the header's, not the window's. For a framed role the 850 row
        // opens a window of 850 + kExpandedWidth, and the header beside the sidebar must still
        // measure 850.
        AppFixture app({framed ? width + CaptainDashboardScreen::kExpandedWidth : width, 700});
        // The width is passed on because a framed header does not reach the window's width, and
        // the default condition would then wait until it timed out.
        CustomHeader *header = homeHeader(app, {}, width);
        QVERIFY(header);
        QCOMPARE(header->width(), width);
        QCOMPARE(header->isNarrow(), narrow);
        QCOMPARE(header->height(), CustomHeader::kHeight);
        QCOMPARE(keysOf(header->entries()), entries);
        QCOMPARE(keysOf(header->menuEntries()), menu);
        QCOMPARE(header->menuButton() != nullptr, narrow);
        // entries() lists the same keys in both layouts, but the buttons for them exist only in
        // the wide one; in the narrow one entryButton() gives null for each key.
        for (const QString &key : entries)
            QCOMPARE(header->entryButton(key) != nullptr, !narrow);

        // A guest gets the sign-in and create-account buttons in place of the bell and the user
        // button. The text search is limited to the header, so the same words elsewhere on the
        // page do not count.
        if (role.isEmpty()) {
            QVERIFY(!header->bell());
            QVERIFY(!header->userButton());
            QVERIFY(app.findByText(QStringLiteral("تسجيل الدخول"), header));
            QVERIFY(app.findByText(QStringLiteral("إنشاء حساب"), header));
        } else {
            QVERIFY(header->bell());
            QVERIFY(header->userButton());
            QVERIFY(!app.findByText(QStringLiteral("تسجيل الدخول"), header));
            // The name beside the avatar only in the wide layout.
            QCOMPARE(header->findChild<QWidget *>(QStringLiteral("HeaderUserName")) != nullptr, !narrow);

            header->openUserMenu();
            // The menu does not have to be there when openUserMenu() returns, so its pointer is
            // taken only after this wait.
            QTRY_VERIFY_WITH_TIMEOUT(header->openPopup(), 10000);
            QWidget *userMenu = header->openPopup();
            QVERIFY(userMenu->findChild<QWidget *>(QStringLiteral("UserMenuHeading")));
            // The row's entries double as the expectation for the menu: a role with "myCourses" in
            // the header must find it here as well, and the other roles must not. This holds in
            // the narrow rows too, since their entries are the same.
            QCOMPARE(userMenu->findChild<QWidget *>(QStringLiteral("MenuItem_myCourses")) != nullptr,
                     entries.contains(QStringLiteral("myCourses")));
            // A student finds the card purchase requests there too.
            QCOMPARE(userMenu->findChild<QWidget *>(QStringLiteral("MenuItem_purchaseRequests")) != nullptr,
                     entries.contains(QStringLiteral("myCourses")));
            QVERIFY(userMenu->findChild<QWidget *>(QStringLiteral("MenuItem_logout")));
        }
    }

    // The same header object stays on screen through a sign-in and a sign-out. Only the bell is
    // waited for; "myCourses" is then checked at once, so the entries must have changed by the
    // time the bell has. Buttons are asked for again after each change and not kept in variables.
    void roleChangeRebuilds() {
        AppFixture app({1280, 700});
        CustomHeader *header = homeHeader(app);
        QVERIFY(!header->bell());
        signIn(QStringLiteral("طالب"));
        QTRY_VERIFY_WITH_TIMEOUT(header->bell(), 10000);
        QVERIFY(header->entryButton(QStringLiteral("myCourses")));
        QCoro::waitFor(AuthHelper::logout());
        QTRY_VERIFY_WITH_TIMEOUT(!header->bell(), 10000);
        QVERIFY(!header->entryButton(QStringLiteral("myCourses")));
    }

    void platformEntrySelection_data() {
        QTest::addColumn<bool>("isPlatform");
        QTest::newRow("after sign-in") << false;
        QTest::newRow("through the platform entry") << true;
    }

    void platformEntrySelection() {
        QFETCH(bool, isPlatform);
        AppFixture app({1280, 700});
        CustomHeader *header = homeHeader(app, {{QStringLiteral("isPlatform"), isPlatform}});
        QCOMPARE(header->selectedEntry(), isPlatform ? QStringLiteral("platform") : QString());
        QCOMPARE(header->entryButton(QStringLiteral("platform"))->property("selected").toBool(), isPlatform);
        // The logo does nothing on the home page.
        AppFixture::click(header->logo());
        // A wrong navigation could start a moment after the click. Checking the depth at once
        // would pass before it happened, so the test first lets the application come to rest.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.navigator()->depth(), 1);
        // "المنصة" opens the home page again even there: a fresh copy, in place of the one shown
        // when that is already the platform's own page (copies never pile up).
        const QPointer<Page> before = app.top();
        // The old page is held in a QPointer because it may be deleted by this click. A plain
        // pointer could then equal a new page created at the same address, and the wait below
        // would not end.
        AppFixture::click(header->entryButton(QStringLiteral("platform")));
        QTRY_VERIFY_WITH_TIMEOUT(app.top() != before, 10000);
        // In the first row the shown page lacks the flag, so it stays underneath and the depth
        // becomes 2. In the second the shown page is already the platform's and is replaced, so
        // the depth stays 1.
        QCOMPARE(app.navigator()->depth(), isPlatform ? 1 : 2);
        QCOMPARE(app.top()->routeName(), Routes::home);
        QCOMPARE(app.top()->arguments().value(QStringLiteral("isPlatform")), QVariant(true));
    }

    // From the header, a section page already on the stack is gone back to, as it was left (the
    // pages above it leave, and Back then leads where it led before), instead of being stacked
    // again: going back and forth between sections keeps the stack as it was.
    void headerGoesBackToASectionOnTheStack() {
        AppFixture app({1280, 700});
        Page *home = app.open(Routes::home);
        // Clicks the header's entry (or its logo) on the top page and waits for `route` on top.
        const auto go = [&](const QString &entry, const QString &route) {
            // Looks the button up afresh on whatever page is on top, since pages have headers of
            // their own. Null while the page or its button is not ready simply keeps the wait
            // going. The cast gives the two branches of the conditional a common type.
            const auto target = [&]() -> QWidget * {
                CustomHeader *header = headerOf(app.top());
                if (!header) return nullptr;
                return entry == QLatin1String("logo") ? static_cast<QWidget *>(header->logo())
                                                      : header->entryButton(entry);
            };
            QTRY_VERIFY_WITH_TIMEOUT(target(), 10000);
            AppFixture::click(target());
            QTRY_COMPARE_WITH_TIMEOUT(app.top()->routeName(), route, 10000);
        };
        // Each trip must go from depth 1 to 2 and back to 1. If pages were stacked anew, the first
        // trip would already end at 3, and later ones higher still. Comparing the page pointer
        // also rules out a new home page in place of the old one.
        for (int trip = 0; trip < 3; ++trip) {
            go(QStringLiteral("library"), Routes::library);
            QCOMPARE(app.navigator()->depth(), 2);
            go(QStringLiteral("logo"), Routes::home);
            QCOMPARE(app.top(), home);
            QCOMPARE(app.navigator()->depth(), 1);
        }

        go(QStringLiteral("library"), Routes::library);
        Page *library = app.top();
        go(QStringLiteral("contact"), Routes::contactUs);
        QCOMPARE(app.navigator()->depth(), 3);
        // The stack is home, library, contact here. Going to the library takes contact off and
        // uncovers the same library page, which leaves 2, and popping that one leads to the
        // original home page.
        go(QStringLiteral("library"), Routes::library);
        QCOMPARE(app.top(), library);
        QCOMPARE(app.navigator()->depth(), 2);
        app.navigator()->pop();
        QTRY_COMPARE_WITH_TIMEOUT(app.top(), home, 10000);
    }

    // The entries' text colours come from the theme: the current page's on its filled pill, the
    // others in the main text colour of the theme in use.
    void entryColoursFollowTheTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void entryColoursFollowTheTheme() {
        QFETCH(bool, dark);
        AppFixture app({1280, 700});
        CustomHeader *header = homeHeader(app, {{QStringLiteral("isPlatform"), true}});
        // The theme is set once the header exists, so the colours read below must be those of the
        // theme in use now and not just those taken when the header was built.
        AppTheme::instance()->setDark(dark, false);
        auto textOf = [header](const char *key) {
            QPushButton *button = header->entryButton(QLatin1String(key));
            // A missing button gives an invalid colour, so the test fails in the comparison and
            // does not crash here.
            return button ? button->palette().color(QPalette::ButtonText) : QColor();
        };
        // Both colours are copied before the theme goes back to light. A failed QCOMPARE leaves
        // the function at once, and the theme object is shared by the process, so a later reset
        // would be skipped and the following tests would run in dark.
        const QColor selected = textOf("platform");
        const QColor other = textOf("library");
        AppTheme::instance()->setDark(false, false); // before any check can fail

        // Takes the expected colours from the row's flag, because the shared theme is light again
        // by now in both rows.
        const ThemeColors colours = ThemeColors::forDark(dark);
        QCOMPARE(selected, colours.onPrimary);
        QCOMPARE(other, colours.textMain);
    }

    // A header on the contact page: its own entry is selected and does nothing; others navigate.
    void entryOfTheCurrentRouteDoesNothing() {
        AppFixture app({1280, 700});
        Page *page = app.open(Routes::contactUs);
        // The header is a child of the page, which therefore owns and deletes it. It is in no
        // layout, so its geometry is set by hand; the page's width in a 1280 window is enough for
        // the wide layout with its entry buttons.
        auto *header = new CustomHeader(false, page);
        header->setGeometry(0, 0, page->width(), CustomHeader::kHeight);
        header->show();
        QTRY_VERIFY_WITH_TIMEOUT(header->entryButton(QStringLiteral("contact")), 10000);
        QCOMPARE(header->selectedEntry(), QStringLiteral("contact"));
        QVERIFY(header->entryButton(QStringLiteral("contact"))->property("selected").toBool());
        QVERIFY(!header->entryButton(QStringLiteral("platform"))->property("selected").toBool());

        AppFixture::click(header->entryButton(QStringLiteral("contact")));
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.navigator()->depth(), 1);

        // Returning from the purchase page brings back the contact page with this header still on
        // it, so the same pointer can be used for the logo click below.
        AppFixture::click(header->entryButton(QStringLiteral("purchase")));
        QTRY_COMPARE_WITH_TIMEOUT(app.top()->routeName(), Routes::purchase, 10000);
        app.navigator()->pop();
        QTRY_COMPARE_WITH_TIMEOUT(app.top()->routeName(), Routes::contactUs, 10000);
        AppFixture::click(header->logo());
        QTRY_COMPARE_WITH_TIMEOUT(app.top()->routeName(), Routes::home, 10000);
        // The logo opens home without arguments, unlike the platform entry, which passes
        // isPlatform as true.
        QVERIFY(app.top()->arguments().isEmpty());
    }

    // The same page and entry as in the wide case, but 600 is below the 850 switch, so the entry
    // is reached through the menu. There the current page's own entry does act: it replaces the
    // page, where the wide button leaves it alone.
    void narrowMenuNavigatesWithoutTheRouteCheck() {
        AppFixture app({600, 700});
        Page *page = app.open(Routes::contactUs);
        auto *header = new CustomHeader(false, page);
        header->setGeometry(0, 0, page->width(), CustomHeader::kHeight);
        header->show();
        QTRY_VERIFY_WITH_TIMEOUT(header->menuButton(), 10000);
        AppFixture::click(header->menuButton());
        QTRY_VERIFY_WITH_TIMEOUT(header->openPopup(), 10000);
        // The narrow menu is the way to pay from a narrow window.
        auto *purchase = header->openPopup()->findChild<QPushButton *>(QStringLiteral("MenuItem_purchase"));
        QVERIFY(purchase);
        QCOMPARE(purchase->text(), QStringLiteral("طرق الشراء"));
        auto *item = header->openPopup()->findChild<QPushButton *>(QStringLiteral("MenuItem_contact"));
        QVERIFY(item);
        // It opens the page again: a fresh copy in place of the one shown, not one more on top.
        const QPointer<Page> before = page;
        // The header and its menu belong to the page being replaced, so nothing after this click
        // may use them; the checks go through the navigator and the top page.
        AppFixture::click(item);
        QTRY_VERIFY_WITH_TIMEOUT(app.top() != before, 10000);
        QCOMPARE(app.navigator()->depth(), 1);
        QCOMPARE(app.top()->routeName(), Routes::contactUs);
    }

    void logoAddress_data() {
        QTest::addColumn<QString>("logoUrl");
        QTest::addColumn<QString>("expected"); // "ORIGIN" stands for the server origin
        QTest::newRow("server path") << "/uploads/brand/logo.png"
                                     << "ORIGIN/uploads/brand/logo.png";
        QTest::newRow("absolute") << "https://cdn.example.com/l.png"
                                  << "https://cdn.example.com/l.png";
        // DEFAULT is a placeholder like ORIGIN: the default address can be changed at run time, so
        // the test fills it in when it runs.
        QTest::newRow("empty") << ""
                               << "DEFAULT";
    }

    void logoAddress() {
        QFETCH(QString, logoUrl);
        QFETCH(QString, expected);
        // Rows without a placeholder pass through both replacements unchanged.
        expected.replace(QStringLiteral("ORIGIN"), ServerConfig::origin());
        expected.replace(QStringLiteral("DEFAULT"), CustomHeader::defaultLogoAddress());
        QCOMPARE(CustomHeader::logoAddressFor(logoUrl), expected);
        // Settings that hold no logo at all must give the same result as an empty address.
        QCOMPARE(CustomHeader::logoAddressFor(std::nullopt), CustomHeader::defaultLogoAddress());
    }

    void logoFallsBackToTheDefault_data() {
        QTest::addColumn<QString>("logoUrl");
        QTest::addColumn<bool>("fallsBack");
        QTest::newRow("the site's logo loads") << "/uploads/seed/logo.png" << false;
        QTest::newRow("missing picture") << "/uploads/nothing-here.png" << true;
    }

    // The query at the end of the fallback address leaves the picture the same but makes the text
    // differ from the site's logo address. That is how shownLogoAddress() tells which of the two
    // was loaded.
    void logoFallsBackToTheDefault() {
        QFETCH(QString, logoUrl);
        QFETCH(bool, fallsBack);
        // The default is a picture the server does have, under another address.
        const QString fallback = ServerConfig::origin() + QStringLiteral("/uploads/seed/logo.png?default");
        // The default address and the settings answer are both in place before the window opens,
        // because the header may start loading its logo as soon as it exists.
        CustomHeader::setDefaultLogoAddress(fallback);
        answerSettings(*m_server, {{"logo_url", logoUrl.toStdString()}});
        AppFixture app({1280, 700});
        CustomHeader *header = homeHeader(app);
        // Ending on the bundled picture also stops the wait, so that outcome fails in the
        // comparison below without using up the ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!header->shownLogoAddress().isEmpty() || header->isShowingBundledLogo(),
                                 10000);
        QCOMPARE(header->shownLogoAddress(), fallsBack ? fallback : ServerConfig::origin() + logoUrl);
        QVERIFY(!header->logo()->image().isNull());
    }

    // The site settings arriving while the user menu is open leave it open.
    void lateSettingsKeepAnOpenMenu() {
        signIn(QStringLiteral("طالب"));
        TestServer::Fault slow;
        slow.path = QStringLiteral("/settings");
        // The path serves as the name of the hold as well; release() further down must be given
        // the same string to let the answer through.
        slow.hold = slow.path; // the settings come once the menu is open
        m_server->addFault(slow);
        AppFixture app({1280, 700});
        CustomHeader *header = homeHeader(app);
        // Makes sure the settings really are still missing. If they were already cached, nothing
        // would arrive late and the test would prove nothing.
        QVERIFY(!SettingsService::cached().has_value());
        QSignalSpy logo(header, &CustomHeader::logoShown);
        header->openUserMenu();
        QTRY_VERIFY_WITH_TIMEOUT(header->openPopup(), 10000);
        // The QPointer turns null if the menu is destroyed, and comparing it with openPopup()
        // afterwards also catches a menu that was closed and opened again as a new widget.
        QPointer<QWidget> menu = header->openPopup();
        m_server->release(slow.hold);
        QTRY_VERIFY_WITH_TIMEOUT(logo.count() > 0, 10000);
        QVERIFY(menu);
        QCOMPARE(header->openPopup(), menu.data());
        QVERIFY(menu->isVisible());
    }

    void badgeCountsUnread_data() {
        QTest::addColumn<int>("unread");
        QTest::newRow("twelve") << 12;
        QTest::newRow("none") << 0;
    }

    void badgeCountsUnread() {
        QFETCH(int, unread);
        const QString phone = signIn(QStringLiteral("طالب"));
        for (int i = 0; i < unread; ++i)
            m_server->addNotification(phone, QStringLiteral("إشعار %1").arg(i + 1));
        // The notifications are created and fetched before the window opens, so the service
        // already holds them when the header is built.
        QCoro::waitFor(NotificationService::instance().fetchNotifications());
        AppFixture app({1280, 700});
        CustomHeader *header = homeHeader(app);
        QTRY_COMPARE_WITH_TIMEOUT(header->bell()->count(), unread, 10000);
        // The description is tied to the count in both directions: empty at 0, and for the other
        // row present and containing "12".
        QCOMPARE(header->bell()->accessibleDescription().isEmpty(), unread == 0);
        if (unread > 0) QVERIFY(header->bell()->accessibleDescription().contains(QString::number(unread)));
    }

    void bellOpensThePanelOnTheOverlay() {
        signIn(QStringLiteral("طالب"));
        AppFixture app({1280, 800});
        CustomHeader *header = homeHeader(app);
        AppFixture::click(header->bell());
        // The cast gives null both while no popup is open and when the popup is of another kind,
        // so this one wait checks that the panel appears and what it is.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<NotificationOverlay *>(header->openPopup()), 10000);
        QWidget *panel = header->openPopup();
        QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible(), 10000);
        // Top centre, just under the header.
        const QRect onWindow(panel->mapTo(app.root(), QPoint(0, 0)), panel->size());
        // QRect::center() rounds down from the last pixel inside: a panel 400 wide at x 440 spans
        // 440 to 839 and has its centre at 639, not 640. The tolerance of 2 absorbs this.
        QVERIFY(std::abs(onWindow.center().x() - app.root()->width() / 2) <= 2);
        QVERIFY(onWindow.top() >= CustomHeader::kHeight - 1);

        // A click on the dimmed barrier closes it.
        const QPoint outside(20, app.root()->height() - 20);
        // childAt() finds the widget that lies at (20, 780) in the 800 high window.
        // QTest::mouseClick delivers to exactly the widget it is given, so the barrier must be
        // looked up first and the point mapped into its own coordinates.
        QWidget *barrier = app.root()->childAt(outside);
        QVERIFY(barrier);
        QVERIFY(!panel->isAncestorOf(barrier));
        QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(app.root(), outside));
        QTRY_VERIFY_WITH_TIMEOUT(!header->openPopup(), 10000);
    }

    void signOutFromTheUserMenu() {
        signIn(QStringLiteral("طالب"));
        AppFixture app({1280, 700});
        CustomHeader *header = homeHeader(app);
        // Home stays on the stack beneath the pushed page, so the header pointer taken above is
        // still good after the pop, and signing out is tried from a page that was covered and
        // shown again.
        app.push(Routes::contactUs);
        app.navigator()->pop();
        QTRY_COMPARE_WITH_TIMEOUT(app.top()->routeName(), Routes::home, 10000);
        AppFixture::click(header->userButton());
        QTRY_VERIFY_WITH_TIMEOUT(header->openPopup(), 10000);
        auto *logout = header->openPopup()->findChild<QPushButton *>(QStringLiteral("MenuItem_logout"));
        QVERIFY(logout);
        QCOMPARE(logout->text(), QStringLiteral("تسجيل الخروج"));
        AppFixture::click(logout);
        QTRY_COMPARE_WITH_TIMEOUT(app.top()->routeName(), Routes::login, 10000);
        // Login must be the only page left, so that Back cannot lead to a page of the member who
        // signed out.
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(!AuthHelper::loggedIn());
        QVERIFY(!AuthHelper::roleNotifier()->value().has_value());
    }
};

// QTEST_MAIN supplies main() with an application object. The .moc include below is needed because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestHeader)
#include "tst_header.moc"
