/*
 * Runs app pages against a local test server that is told to misbehave, and checks what the user
 * sees. A table of views is crossed with five kinds of fault; each pair signs in, sets the fault,
 * opens the view, reads the failed block, then heals the server and retries. Three further tests
 * follow the courses page through the F5 key, a failed reload and a server that returns. The
 * server is shared by the whole run, while timeouts and the base address are process-wide
 * settings, so they are put back around each test. Within a test the order matters: account and
 * fault must be in place before the page opens, because opening it starts the load.
 */
#include "core/api/connection_state.h"
#include "core/api/network_settings.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/errors/load_failure.h"
#include "core/routes/route_names.h"
#include "core/services/notification_service.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/offline_band.h"
#include "core/widgets/overlay_host.h"
#include "features/captain/pages/captain_courses_page.h"
#include "features/captain/pages/profile_page.h"
#include "features/captain/pages/withdraw_page.h"
#include "features/catalogue/catalogue_routes.h"
#include "features/catalogue/pages/courses_screen.h"
#include "features/course/course_routes.h"
#include "features/course/pages/my_courses_screen.h"
#include "features/course/widgets/course_side_card.h"
#include "features/home/pages/home_screen.h"
#include "features/library/library_routes.h"
#include "features/library/pages/library_screen.h"
#include "features/notifications/widgets/notification_overlay.h"
#include "features/profile/pages/devices_screen.h"
#include "features/purchase/pages/checkout_payment_methods_screen.h"
#include "features/purchase/purchase_routes.h"
#include "features/shell/widgets/custom_header.h"
#include "ui/app_fixture.h"

#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

#include <QCoroTask>

#include <functional>

// Every view that loads from the server, against the server's faults: the view says why it failed
// (in Arabic, one of three causes), offers a retry that works once the fault is gone, and shows
// no "empty" text, price or action made from defaults meanwhile.

namespace {

enum class Account { None, Student, Instructor };
// Ways a request can go wrong. Refused, Dropped and TimedOut all reach the user as one cause, no
// connection; the other two have a cause each, see causeOf.
enum class Fault { Refused, Dropped, ServerError, TimedOut, Unreadable };

// One view to test: how to reach it, who must be signed in, which request to break, and which
// texts would be untrue while that request has failed.
struct ViewRow {
    const char *tag;
    QString route;
    // A function rather than a ready map, so the arguments are built only when openView opens the
    // page.
    std::function<QVariantMap()> arguments;
    Account account;
    QString failingPath; // the request the view cannot do without
    // Compared as whole visible texts, not as fragments, so an entry must equal the label's full
    // text.
    QStringList mustNotShow;
    bool openPanel = false; // the notification panel, opened from the header's bell
};

// The order of rows must be the same on every call, because the data function passes only an index
// and the test builds the table again to look it up. Home and profile appear twice: home once for
// its own content and once for the panel, profile once for each account. The ids in "/members/1"
// and "/members/2" must match those that signIn gives the student and the instructor.
QList<ViewRow> viewTable() {
    const auto none = [] { return QVariantMap(); };
    return {
        {"universities", Routes::universities, none, Account::None, "/universities", {}},
        {"departments",
         Routes::departments,
         [] { return CatalogueRoute::departments(1, QStringLiteral("جامعة")); },
         Account::None,
         "/universities/1/colleges",
         {}},
        {"courses",
         Routes::courses,
         [] { return CatalogueRoute::courses(QStringLiteral("هندسة"), 1, 2); },
         Account::None,
         "/subjects",
         {CoursesScreen::kEmpty}},
        {"course details",
         Routes::courseDetails,
         [] { return CourseRoute::details(1); },
         Account::Student,
         "/courses/1",
         {CourseSideCard::kFree, CourseSideCard::kSubscribe, CourseSideCard::kLearnNow}},
        {"my courses",
         Routes::myCourses,
         none,
         Account::Student,
         "/course-enrollments/my-courses",
         {MyCoursesScreen::kEmpty, MyCoursesScreen::kEmptyHint}},
        {"payment methods",
         Routes::checkoutMethods,
         [] { return PurchaseRoute::orderArguments(CardOrder()); },
         Account::Student,
         "/payment-methods",
         {CheckoutPaymentMethodsScreen::kNoMethods}},
        {"profile", Routes::profile, none, Account::Student, "/members/1", {}},
        {"devices",
         Routes::myDevices,
         none,
         Account::Student,
         "/devices/my",
         {DevicesScreen::kEmptyTitle, DevicesScreen::kEmptyText}},
        {"library",
         Routes::library,
         [] { return LibraryRoute::root(); },
         Account::None,
         "/library",
         {LibraryScreen::kEmpty}},
        {"contact settings", Routes::contactUs, none, Account::None, "/settings", {}},
        {"home opinions", Routes::home, none, Account::None, "/comments", {}},
        {"notification panel",
         Routes::home,
         none,
         Account::Student,
         "/notifications",
         {NotificationOverlay::kEmpty},
         true},
        {"instructor dashboard", Routes::captainDashboard, none, Account::Instructor, "/captain/stats", {}},
        {"instructor courses",
         Routes::captainCourses,
         none,
         Account::Instructor,
         "/captain/courses",
         {CaptainCoursesPage::kEmpty}},
        {"instructor withdraw",
         Routes::captainWithdraw,
         none,
         Account::Instructor,
         "/captain/withdrawals",
         {WithdrawPage::kNoHistory}},
        {"instructor announcements",
         Routes::captainAnnouncements,
         none,
         Account::Instructor,
         "/captain/announcements",
         {}},
        {"instructor profile",
         Routes::profile,
         none,
         Account::Instructor,
         "/members/2",
         {ProfilePage::kNotFound}},
    };
}

// Second half of the data tag, as in "courses, 500".
const char *faultName(Fault fault) {
    switch (fault) {
    case Fault::Refused:
        return "connection refused";
    case Fault::Dropped:
        return "connection dropped";
    case Fault::ServerError:
        return "500";
    case Fault::TimedOut:
        return "time-out";
    case Fault::Unreadable:
        // Leaves the switch for the return below it, so there is a value on every path without a
        // default label, and compilers that check enum switches can still report a missing case.
        break;
    }
    return "unreadable body";
}

// Maps the injected fault to the cause whose sentence the view must show. A time-out, for example,
// gives NoConnection, the same as a refused connection.
LoadFailure causeOf(Fault fault) {
    switch (fault) {
    case Fault::ServerError:
        return LoadFailure::ServerFailed;
    case Fault::Unreadable:
        return LoadFailure::Unreadable;
    default:
        return LoadFailure::NoConnection;
    }
}

// An address where nothing listens: a port that was free a moment ago.
QString refusingAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// The failed block of what is on screen (a page or the open panel).
LoadStateView *failedView(QWidget *root) {
    // Searches all descendants of root, but not root itself. Both conditions are needed: a block
    // can be in the failed state while it, or a parent, is hidden, and the user would not see that
    // one.
    for (LoadStateView *view : root->findChildren<LoadStateView *>())
        if (view->isFailed() && view->isVisible()) return view;
    return nullptr;
}

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test function and each data
// row, so one row's fault does not leak into the next.
class TestLoadFailures : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;

    // Leaves a session in place before any page is opened. With Account::None it does nothing and
    // the view is opened as a guest.
    void signIn(Account account) {
        if (account == Account::None) return;
        const bool instructor = account == Account::Instructor;
        AuthHelper::SignIn user;
        user.id = instructor ? QStringLiteral("2") : QStringLiteral("1");
        user.name = instructor ? QStringLiteral("أحمد المدرب") : QStringLiteral("طالب تجريبي");
        user.phone = QString::fromLatin1(instructor ? TestServer::captainPhone : TestServer::studentPhone);
        user.role = instructor ? QStringLiteral("كابتن") : QStringLiteral("طالب");
        // The token is issued by the running test server, so m_server must already exist and the
        // phone must belong to the same account as the password.
        user.token = QString::fromLatin1(m_server->signIn(
            user.phone,
            QString::fromLatin1(instructor ? TestServer::captainPassword : TestServer::studentPassword)));
        // Blocks until the asynchronous login has finished, so the page opened next finds the
        // account stored.
        QCoro::waitFor(AuthHelper::login(user));
    }

    // Breaks GET requests for one path, except for Refused, which cannot be limited to a path: it
    // moves the whole app to a dead address and every request fails. Call it before opening the
    // view.
    void inject(Fault fault, const QString &path) {
        TestServer::Fault injected;
        injected.path = path;
        injected.method = QStringLiteral("GET");
        switch (fault) {
        case Fault::Refused:
            QVERIFY(ServerConfig::setBaseUrl(refusingAddress()));
            return;
        case Fault::Dropped:
            injected.drop = true;
            break;
        case Fault::ServerError:
            injected.status = 500;
            break;
        case Fault::TimedOut:
            // Must stay well above the 700 ms limits set in init, or the answer would arrive in
            // time and no failure would show.
            injected.delayMs = 3000;
            break;
        case Fault::Unreadable:
            injected.kind = QStringLiteral("truncated");
            break;
        }
        m_server->addFault(injected);
    }

    // Undoes both forms of inject: faults held by the server and a base address that points
    // elsewhere. It does no harm when nothing was broken.
    void heal() {
        m_server->clearFaults();
        QVERIFY(ServerConfig::setBaseUrl(m_server->baseUrl().toString()));
    }

    // Opens the view and, for the panel, the bell's panel; the widget that holds the view.
    QWidget *openView(AppFixture &app, const ViewRow &row) {
        // The widget returned here is also the scope of later searches. For the panel row that is
        // the popup alone, so a failed block on the home page behind it is not mistaken for the
        // panel's. Null means the view did not open, and the caller checks for it.
        Page *page = app.open(row.route, row.arguments());
        if (!page || !row.openPanel) return page;
        auto *header = page->findChild<CustomHeader *>();
        if (!header) return nullptr;
        AppFixture::click(header->bell());
        // The popup may not be there right after the click, so wait until the open one is really
        // the notification panel.
        AppFixture::waitFor([header] { return qobject_cast<NotificationOverlay *>(header->openPopup()); });
        return header->openPopup();
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        OverlayHost::setAnimationsEnabled(false);
        m_server = std::make_unique<TestServer>();
        // A failure here makes Qt Test skip all the tests, which is right, since none can run
        // without the server.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    void init() {
        AppFixture::initTest();
        AppSnackbar::setDisplayDuration(60000);
        HomeScreen::setLoadingDuration(10);
        heal();
        NetworkSettings quick;
        // Short limits keep the time-out rows quick: the client gives up after 700 ms instead of
        // waiting out the 3000 ms delay.
        quick.connectTimeout = quick.receiveTimeout = quick.requestDeadline = std::chrono::milliseconds(700);
        NetworkSettings::set(quick);
    }
    void cleanup() {
        // The short limits are process-wide, so they are dropped here even when the test stopped
        // early at a failed check.
        NetworkSettings::reset();
        heal();
    }

    // Crosses 17 views with 5 faults into 85 rows. Index and fault travel as plain ints, which
    // QFETCH can read without registering ViewRow or Fault as meta types.
    void everyViewSaysWhyAndRetries_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("fault");
        const QList<ViewRow> table = viewTable();
        for (int i = 0; i < table.size(); ++i)
            for (Fault fault :
                 {Fault::Refused, Fault::Dropped, Fault::ServerError, Fault::TimedOut, Fault::Unreadable})
                QTest::addRow("%s, %s", table[i].tag, faultName(fault)) << i << int(fault);
    }
    void everyViewSaysWhyAndRetries() {
        QFETCH(int, row);
        QFETCH(int, fault);
        const ViewRow entry = viewTable().at(row);
        const auto kind = Fault(fault);
        // Only the retry asked for here: no probe brings the server back behind the test's back.
        ConnectionState::instance()->setProbeInterval(std::chrono::hours(1));
        // Sign in first: the token must be obtained while the server still answers normally, and
        // the fault must be set before the view sends its first request.
        signIn(entry.account);
        inject(kind, entry.failingPath);

        AppFixture app({1280, 800});
        QWidget *view = openView(app, entry);
        QVERIFY(view);
        QVERIFY2(AppFixture::waitFor([view] { return failedView(view) != nullptr; }, 15000),
                 "the view never said that it failed");
        // Let the remaining requests settle, then look the block up again. A failure that flashes
        // up and is then replaced by other content must not pass.
        QVERIFY(AppFixture::waitUntilIdle());
        LoadStateView *failed = failedView(view);
        QVERIFY2(failed, "the failure did not stay on screen");
        QCOMPARE(failed->messageLabel()->text(), LoadFailures::sentence(causeOf(kind)));
        QVERIFY(failed->retryButton()->isVisible());
        QVERIFY(failed->retryButton()->isEnabled());
        const QStringList shown = app.visibleTexts(view);
        for (const QString &text : entry.mustNotShow)
            QVERIFY2(!shown.contains(text), qPrintable(QStringLiteral("shown while failed: ") + text));
        // Only these three mean the server cannot be reached. With a 500 or an unreadable body it
        // did answer, so the band is not expected. Pages without a band are let through, and the
        // panel row is left out.
        if (kind == Fault::Refused || kind == Fault::Dropped || kind == Fault::TimedOut) {
            auto *band = app.top()->findChild<OfflineBand *>();
            if (band && !entry.openPanel) QVERIFY2(band->isVisible(), "no offline band while unreachable");
        }

        // Heal before the click, as the click sends the request at once and would otherwise meet
        // the same fault.
        heal();
        AppFixture::click(failed->retryButton());
        // Watches the block found earlier, so a view has to move that same LoadStateView from
        // failed to loaded and not replace it with a new one.
        QVERIFY2(AppFixture::waitFor([failed] { return failed->isLoaded(); }), "the retry did not load");
        QVERIFY(!failed->isVisible());
        // Also covers the view's other blocks. Under Refused several can fail together, and none
        // may still be failed after the one retry.
        QVERIFY(failedView(view) == nullptr);
    }

    // F5 retries a failed view as the button does.
    void refreshKeyRetries() {
        ConnectionState::instance()->setProbeInterval(std::chrono::hours(1));
        signIn(Account::Student);
        m_server->addFault(QStringLiteral("/course-enrollments/my-courses"), 500);
        AppFixture app({1280, 800});
        auto *page = qobject_cast<MyCoursesScreen *>(app.open(Routes::myCourses));
        QVERIFY(page);
        QVERIFY(AppFixture::waitFor([page] { return page->loadState()->isFailed(); }));
        heal();
        page->setFocus();
        QTest::keyClick(page, Qt::Key_F5);
        QVERIFY(AppFixture::waitFor([page] { return page->loadState()->isLoaded(); }));
        // Either outcome counts as loaded; this test does not depend on the student having
        // courses.
        QVERIFY(page->grid()->isVisible() || page->emptyState()->isVisible());
    }

    // What was shown stays when a later load fails, with the block saying it is from before.
    void aFailedReloadKeepsWhatWasShown() {
        // The interval belongs to a shared instance, so each test sets the one it needs instead of
        // relying on the test before it.
        ConnectionState::instance()->setProbeInterval(std::chrono::hours(1));
        signIn(Account::Student);
        AppFixture app({1280, 800});
        auto *page = qobject_cast<MyCoursesScreen *>(app.open(Routes::myCourses));
        QVERIFY(page);
        QVERIFY(AppFixture::waitFor([page] { return page->loadState()->isLoaded(); }));
        const int shown = page->shownCourses().size();
        // Without at least one course the later comparison would hold as 0 equals 0 and prove
        // nothing.
        QVERIFY(shown > 0);
        // Added only after the first load succeeded, so that the reload alone fails. The state is
        // loaded at this point, so the wait for isFailed below cannot pass on an old failure.
        m_server->addFault(QStringLiteral("/course-enrollments/my-courses"), 500);
        // Read again (as when the course page above it closes).
        Q_EMIT page->loadState()->retryRequested();
        QVERIFY(AppFixture::waitFor([page] { return page->loadState()->isFailed(); }));
        QVERIFY(page->grid()->isVisible());
        // The count from before the failed reload must be unchanged: the page may not clear its
        // list when a new load starts or fails.
        QCOMPARE(page->shownCourses().size(), shown);
        QVERIFY(app.visibleTexts(page).contains(LoadStateView::kKeptNote));
    }

    // Server stopped, then back: the offline band comes and goes, and the page on screen loads
    // again by itself.
    void thePageOnScreenReloadsWhenTheServerIsBack() {
        // The other tests set an hour to keep probes out of the way; here the probe is what is
        // tested, so it runs every 50 ms and the server's return is noticed quickly.
        ConnectionState::instance()->setProbeInterval(std::chrono::milliseconds(50));
        signIn(Account::Student);
        // Set before the page opens, so its first load fails and there is nothing on screen from
        // an earlier one.
        QVERIFY(ServerConfig::setBaseUrl(refusingAddress()));
        AppFixture app({1280, 800});
        auto *page = qobject_cast<MyCoursesScreen *>(app.open(Routes::myCourses));
        QVERIFY(page);
        QVERIFY(AppFixture::waitFor([page] { return page->loadState()->isFailed(); }));
        auto *band = page->findChild<OfflineBand *>();
        QVERIFY(band);
        QVERIFY(AppFixture::waitFor([band] { return band->isVisible(); }));
        QVERIFY(app.visibleTexts(page).contains(OfflineBand::kText));

        // The only step taken to recover: no click, key or signal follows, so a load after this
        // must have been started by the app itself.
        QVERIFY(ServerConfig::setBaseUrl(m_server->baseUrl().toString()));
        QVERIFY2(AppFixture::waitFor([page] { return page->loadState()->isLoaded(); }),
                 "the page did not reload by itself");
        // Checked without waiting, so the band has to be gone by the time the page reports that it
        // has loaded.
        QVERIFY(!band->isVisible());
        QVERIFY(!page->shownCourses().isEmpty());
    }
};

// Supplies main and runs the private slots above as tests. The moc include after it is needed
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestLoadFailures)
#include "tst_load_failures.moc"
