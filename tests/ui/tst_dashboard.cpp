// The instructor dashboard: the frame around the page stack and the home page with its figures.

#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "core/test_control.h"
#include "core/theme/app_theme.h"
#include "core/theme/contrast.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/spinner_ring.h"
#include "features/captain/captain_nav.h"
#include "features/captain/pages/dashboard_home_page.h"
#include "features/captain/widgets/captain_dashboard_screen.h"
#include "features/captain/widgets/date_range_picker.h"
#include "features/captain/widgets/grid_box.h"
#include "features/captain/widgets/mini_chart_card.h"
#include "features/captain/widgets/sidebar_content.h"
#include "features/captain/widgets/sidebar_tile.h"
#include "features/captain/widgets/stat_card.h"
#include "features/captain/widgets/subscriptions_panel.h"
#include "features/home/pages/home_screen.h"
#include "ui/app_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <QCoroTask>

using Json = TestServer::Json;
using Heights = QList<std::optional<qreal>>;

namespace {
// Path under which the server logs the figures request. Faults, held answers and request counts
// are keyed by it too, so the tests all speak of the same request.
const QString kStats = QStringLiteral("/captain/stats");

// Splits the raw query at each & and compares with the key plus its equals sign, so a longer key
// that merely starts the same does not match. With startDate=2023-03-01&endDate=2023-03-08, the
// key endDate gives 2023-03-08. Nothing is percent-decoded, and an absent key gives an empty
// string.
QString queryValue(const Json &request, const char *key) {
    const QString query = QString::fromStdString(request["query"].get<std::string>());
    for (const QString &pair : query.split(u'&'))
        if (pair.startsWith(QLatin1String(key) + QLatin1Char('='))) return pair.section(u'=', 1);
    return {};
}
} // namespace

// One server serves the whole run, while each test builds its own window. A test signs in first
// and then creates its AppFixture, so the application starts with a stored session; a fault meant
// for the first request has to be set before the dashboard is opened.
class TestDashboard : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;

    // The demo instructor, signed in with a real token (or with another stored name and role).
    void signIn(const QString &name = QStringLiteral("أحمد المدرب"), const QString &role = Roles::captain) {
        // The name and role reach only the stored user. The token is issued for the demo
        // instructor whatever is passed, so the server still answers as for that account when a
        // test stores another name or role.
        AuthHelper::SignIn user;
        user.id = QStringLiteral("2");
        user.name = name;
        user.phone = QString::fromLatin1(TestServer::captainPhone);
        user.role = role;
        user.token = QString::fromLatin1(
            m_server->signIn(QString::fromLatin1(TestServer::captainPhone), TestServer::captainPassword));
        // Login is a coroutine. Waiting here runs the event loop until it has finished, so the
        // caller can build the window straight afterwards.
        QCoro::waitFor(AuthHelper::login(user));
    }

    // Gives null when the root shows another kind of frame or none. Otherwise it waits for the
    // frame to have read the profile flag, because until then the page stack is hidden and
    // visibility checks would fail.
    static CaptainDashboardScreen *frameOf(AppFixture &app) {
        auto *frame = qobject_cast<CaptainDashboardScreen *>(app.root()->frame());
        if (frame) AppFixture::waitFor([frame] { return frame->isReady(); });
        return frame;
    }

    // Opens the dashboard and waits for its first answer.
    static DashboardHomePage *openDashboard(AppFixture &app) {
        // Gives null when another page ended up on top. Loading also ends when the request fails,
        // so the tests with a faulty first request can use this as well.
        auto *page = qobject_cast<DashboardHomePage *>(app.open(Routes::captainDashboard));
        if (page) AppFixture::waitFor([page] { return !page->isLoading(); });
        return page;
    }

    // Waits until the frame marks the entry of the page on top.
    static bool entryActive(CaptainDashboardScreen *frame, int index) {
        // The active mark follows the page change with a delay, so it is polled; the entries are
        // fetched anew on each try. Callers wrap the result in QVERIFY.
        return AppFixture::waitFor([=] { return frame->sidebar()->entries().at(index)->isActive(); });
    }

    // Counts from the last clearing in init(), so opening the dashboard is normally request number
    // one. The cast lets QCOMPARE compare it with an int.
    int statsRequests() { return int(m_server->requests(kStats).size()); }

private Q_SLOTS:
    // Runs once, before any test. If the server did not start, the failed check makes Qt Test skip
    // the test functions, and the server's own error text is reported instead of a row of
    // unrelated failures.
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // Runs before each test and each data row. The server outlives them, so faults and logged
    // requests must go: otherwise a wait for the second reply could be met by requests of an
    // earlier test.
    void init() {
        AppFixture::initTest();
        HomeScreen::setLoadingDuration(10);
        m_server->clearFaults();
        m_server->clearRequests();
    }

    // ---- The frame ----

    void sidebarAboveEightHundred_data() {
        // The rows sit on both sides of the limit, so they fail if the comparison changes from
        // "above 800" to "800 or above".
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800: drawer") << 800 << false;
        QTest::newRow("801: sidebar") << 801 << true;
    }
    void sidebarAboveEightHundred() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        signIn();
        AppFixture app({width, 700});
        CaptainDashboardScreen *frame = frameOf(app);
        QVERIFY(frame);
        app.open(QStringLiteral("/captain-courses")); // any page inside the frame
        // This check polls, while the ones after it read the state once. Keep it first, so that
        // they look at a frame that has already taken the page in.
        QTRY_VERIFY(frame->isFramed());
        QCOMPARE(frame->isWide(), wide);
        QCOMPARE(frame->sidebarPanel()->isVisible(), wide);
        QCOMPARE(frame->topBar()->isVisible(), !wide);
        // The rest concerns the drawer, which is opened from the top bar, and the wide layout
        // hides that bar.
        if (wide) {
            QCOMPARE(frame->sidebarPanel()->width(), CaptainDashboardScreen::kExpandedWidth);
            return;
        }
        AppFixture::click(frame->menuButton());
        // There is no drawer object until the menu button has been used, so the pointer is tested
        // before its visibility.
        QTRY_VERIFY(frame->drawer() && frame->drawer()->isVisible());
        QCOMPARE(frame->drawer()->width(), CaptainDashboardScreen::kDrawerWidth);
        QVERIFY(frame->drawer()->labelsShown());
        QVERIFY(!frame->drawer()->toggleButton()); // no collapsing in the drawer
    }

    // The frame waits for the profile flag before it shows anything, the page included.
    void progressUntilTheProfileFlagIsRead() {
        // The frame is built by hand instead of through AppFixture and frameOf(), since frameOf()
        // waits until the frame is ready and the state before that is what matters here.
        signIn();
        // The flag must be stored before the frame exists, because the frame reads it by itself
        // and the last check expects the value true.
        Preferences::setFlag(QStringLiteral("is_profile_complete"), true);
        auto *stack = new Navigator(&RouteRegistry::generateRoute);
        CaptainDashboardScreen frame(stack);
        frame.resize(1000, 700);
        frame.show();
        // No wait may come between showing the frame and these checks: a running event loop could
        // deliver the flag and the progress state would be over. isVisibleTo() asks whether a
        // widget would show along with the frame, so the result does not depend on the window
        // being on screen yet.
        QVERIFY(!frame.isReady());
        QVERIFY(frame.findChild<SpinnerRing *>()->isVisibleTo(&frame));
        QVERIFY(!stack->isVisibleTo(&frame));
        QTRY_VERIFY(frame.isReady());
        QVERIFY(stack->isVisibleTo(&frame));
        QVERIFY(!frame.findChild<SpinnerRing *>()->isVisibleTo(&frame));
        // Comparing with a filled optional tells "read, and true" apart from "not read yet", which
        // an empty optional stands for.
        QCOMPARE(frame.profileComplete(), std::optional<bool>(true));
    }

    // The rows come from the list in CaptainNav, so a route added there is tested without a change
    // here.
    void signInPagesShowWithoutTheFrame_data() {
        QTest::addColumn<QString>("route");
        for (const QString &route : CaptainNav::unframedRoutes())
            QTest::newRow(qPrintable(route)) << route;
    }
    void signInPagesShowWithoutTheFrame() {
        QFETCH(QString, route);
        signIn();
        AppFixture app({1280, 800});
        CaptainDashboardScreen *frame = frameOf(app);
        app.open(route);
        // The route has to be current before the frame is examined; otherwise the checks could see
        // the state that belongs to the page before.
        QTRY_COMPARE(AuthHelper::currentRouteNotifier()->value(), std::optional(route));
        QVERIFY(!frame->isFramed());
        QVERIFY(!frame->sidebarPanel()->isVisible());
        QVERIFY(!frame->topBar()->isVisible());
    }

    // An empty stored name is replaced by a general word, while a given name is shown as it is.
    // The second row also changes the role, to show that the role line does not depend on it.
    void userBlockLines_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("no name") << QString() << Roles::captain << QStringLiteral("معلم");
        QTest::newRow("teacher") << QStringLiteral("ليلى") << Roles::teacher << QStringLiteral("ليلى");
    }
    void userBlockLines() {
        QFETCH(QString, name);
        QFETCH(QString, role);
        signIn(name, role);
        AppFixture app;
        CaptainDashboardScreen *frame = frameOf(app);
        app.open(QStringLiteral("/captain-courses"));
        // QTEST compares with the shownName column of the current row. The role line below is the
        // same text for both rows.
        QTEST(frame->sidebar()->nameLabel()->text(), "shownName");
        QCOMPARE(frame->sidebar()->roleLabel()->text(), QStringLiteral("مدرب رئيسي"));
    }

    // Entries push, never replace; the entry of the page showing does nothing; "المنصة" shows the
    // student home page inside the frame, marked as entry 1.
    void entriesPushAndMarkTheirPage() {
        signIn();
        AppFixture app;
        CaptainDashboardScreen *frame = frameOf(app);
        openDashboard(app);
        QVERIFY(entryActive(frame, CaptainNav::Home));
        // The list is taken once and used to the end, so the test also relies on the sidebar
        // keeping the same tiles while pages change.
        const QList<SidebarTile *> entries = frame->sidebar()->entries();

        AppFixture::click(entries[CaptainNav::Home]);
        // The click is expected to do nothing, so there is no event to wait for. Letting the
        // application come to rest first ensures that a wrongly started push would show in the
        // depth.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.navigator()->depth(), 1);

        AppFixture::click(entries[CaptainNav::Platform]);
        QVERIFY(app.waitForTop(Routes::home));
        QVERIFY(entryActive(frame, CaptainNav::Platform));
        QVERIFY(!entries[CaptainNav::Home]->isActive());
        QCOMPARE(app.navigator()->depth(), 2);
        QVERIFY(frame->sidebarPanel()->isVisible());
        QCOMPARE(entries[CaptainNav::Platform]->labelColour(), AppTheme::instance()->colors().onPrimary);

        // A dashboard already lies at the bottom of the stack, but the student home page is on
        // top, so this entry pushes a second dashboard instead of going back. The depth runs 1, 2,
        // 3.
        AppFixture::click(entries[CaptainNav::Home]);
        QVERIFY(app.waitForTop(Routes::captainDashboard));
        QCOMPARE(app.navigator()->depth(), 3);
        QVERIFY(entryActive(frame, CaptainNav::Home));
    }

    // In the drawer, an entry closes the drawer first; the page already showing stays alone.
    void drawerEntryOfThePageShowingOnlyCloses() {
        signIn();
        // 700 is below the sidebar limit, so the frame offers the menu button and the drawer.
        AppFixture app({700, 800});
        CaptainDashboardScreen *frame = frameOf(app);
        openDashboard(app);
        AppFixture::click(frame->menuButton());
        QTRY_VERIFY(frame->drawer());
        SidebarContent *drawer = frame->drawer();
        QVERIFY(drawer->entries()[CaptainNav::Home]->isActive());
        QTest::keyClick(drawer->entries()[CaptainNav::Home], Qt::Key_Return);
        // Once closed, the drawer is gone from the frame and the local pointer must not be used
        // again; the second half fetches it afresh. The overlay layer is checked separately,
        // because a layer left behind would still lie over the page.
        QTRY_VERIFY(!frame->drawer());
        QTRY_COMPARE(app.root()->overlayHost()->layerCount(), 0);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.navigator()->depth(), 1);

        AppFixture::click(frame->menuButton());
        QTRY_VERIFY(frame->drawer());
        // Return opened the entry before and Space does so here, so both keys are covered. This
        // entry belongs to another page: the drawer closes and the page is pushed, giving depth 2.
        QTest::keyClick(frame->drawer()->entries()[CaptainNav::Withdraw], Qt::Key_Space);
        QVERIFY(app.waitForTop(Routes::captainWithdraw));
        QCOMPARE(app.navigator()->depth(), 2);
        QTRY_COMPARE(app.root()->overlayHost()->layerCount(), 0);
    }

    void collapsingKeepsAcrossPages() {
        signIn();
        AppFixture app;
        CaptainDashboardScreen *frame = frameOf(app);
        openDashboard(app);
        AppFixture::click(frame->sidebar()->toggleButton());
        QVERIFY(!frame->isExpanded());
        // The expanded state flips at once, whereas the width is polled because it may take time
        // to arrive.
        QTRY_COMPARE(frame->sidebarPanel()->width(), CaptainDashboardScreen::kCollapsedWidth);
        for (SidebarTile *tile : frame->sidebar()->entries()) {
            QVERIFY(!tile->isLabelShown());
            QVERIFY(!tile->accessibleName().isEmpty()); // still named when only the icon shows
        }
        AppFixture::click(frame->sidebar()->entries()[CaptainNav::Courses]);
        QVERIFY(app.waitForTop(Routes::captainCourses));
        // Read without polling: the new page must find the sidebar already collapsed, not see it
        // shrink again.
        QCOMPARE(frame->sidebarPanel()->width(), CaptainDashboardScreen::kCollapsedWidth);
        AppFixture::click(frame->sidebar()->toggleButton());
        QTRY_COMPARE(frame->sidebarPanel()->width(), CaptainDashboardScreen::kExpandedWidth);
    }

    void signOutLeavesOnlyTheSignInPage() {
        signIn();
        AppFixture app;
        CaptainDashboardScreen *frame = frameOf(app);
        openDashboard(app);
        // Puts a second page on the stack, so that the depth of 1 after signing out proves that
        // the whole stack was cleared and not only its top.
        app.push(Routes::home);
        QTest::keyClick(frame->sidebar()->signOutTile(), Qt::Key_Return);
        QTRY_COMPARE(app.top()->routeName(), Routes::login);
        QCOMPARE(app.navigator()->depth(), 1);
        // The frame goes away with the session, so the local frame pointer is not used from here
        // on. The sign-in page must then be visible without it.
        QTRY_VERIFY(!app.root()->frame());
        QVERIFY(!AuthHelper::loggedIn());
        QVERIFY(app.top()->isVisible());
    }

    // Tab goes from the page into the sidebar and back; F6 jumps between them.
    void focusMovesBetweenPageAndFrame() {
        signIn();
        AppFixture app;
        CaptainDashboardScreen *frame = frameOf(app);
        DashboardHomePage *page = openDashboard(app);
        // The date chip comes first in the page and the sign-out tile last in the sidebar, so
        // these two form the seam: Shift+Tab from the chip reaches the tile, and Tab returns. Qt
        // reports Shift+Tab as a key of its own, Backtab.
        page->dateChip()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->dateChip(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), frame->sidebar()->signOutTile());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->dateChip());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        // F6 goes to the entry of the page showing, although the sign-out tile was the last one
        // focused in the sidebar. On the way back any widget inside the page will do.
        QCOMPARE(QApplication::focusWidget(), frame->sidebar()->entries()[CaptainNav::Home]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
    }

    // ---- The home page ----

    // The first request covers exactly the last 30 days; the tiles show the answer.
    void firstRequestCoversTheLastThirtyDays() {
        signIn();
        AppFixture app;
        DashboardHomePage *page = openDashboard(app);
        QVERIFY(page);
        const Json request = m_server->lastRequest(kStats);
        const QDateTime now = QDateTime::currentDateTime();
        // Both ends are plain ISO dates without a time. On 31 March the period asked for is 1
        // March to 31 March.
        QCOMPARE(queryValue(request, "startDate"), now.addDays(-30).date().toString(Qt::ISODate));
        QCOMPARE(queryValue(request, "endDate"), now.date().toString(Qt::ISODate));
        // Asks the server the same query again, with a token of its own, so the expected figures
        // come from the server's data and need no fixed numbers here.
        const Json answer = m_server
                                ->call("GET",
                                       QStringLiteral("/captain/stats?") +
                                           QString::fromStdString(request["query"].get<std::string>()),
                                       Json(),
                                       m_server->signIn(QString::fromLatin1(TestServer::captainPhone),
                                                        TestServer::captainPassword))
                                .body;
        QCOMPARE(page->tiles()[0]->value(), QString::number(answer["studentCount"].get<int>()));
        // The server sends the earnings as text, and the tile shows that text unchanged with the
        // currency after it; the student count arrives as a number.
        QCOMPARE(page->tiles()[2]->value(),
                 QString::fromStdString(answer["earnings"].get<std::string>()) + " د.أ");
        QCOMPARE(page->dateChip()->text(), arabicDayMonth(now.addDays(-30).date()) + QStringLiteral(" - ") +
                                               arabicDayMonth(now.date()));
        QCOMPARE(page->tiles()[3]->accessibleName(),
                 QStringLiteral("الرصيد المتاح: ") + page->tiles()[3]->value());
        // The latest subscriptions of the period, in the table of a wide window.
        QVERIFY(page->subscriptions()->table()->isVisible());
        QCOMPARE(page->subscriptions()->model()->rowCount(), int(answer["recentSubscriptions"].size()));
    }

    // The picker by keyboard: a new period is asked for and its figures shown.
    void choosingAPeriodByKeyboard() {
        signIn();
        AppFixture app;
        DashboardHomePage *page = openDashboard(app);
        const QString before = page->tiles()[0]->value();
        // The number must start above zero, or the "0" expected after the change of period would
        // prove nothing.
        QVERIFY(before.toInt() > 0);
        page->dateChip()->setFocus();
        QTest::keyClick(page->dateChip(), Qt::Key_Space);
        DateRangePicker *picker = nullptr;
        // The single equals sign is meant: each try stores the search result in picker and
        // succeeds once it is not null.
        QVERIFY(AppFixture::waitFor([&] { return (picker = app.root()->findChild<DateRangePicker *>()); }));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2023, 1, 1));
        // The last day that can be chosen is tomorrow, as 86400 seconds are one day.
        QCOMPARE(picker->calendar()->maximumDate(), QDateTime::currentDateTime().addSecs(86400).date());
        QVERIFY(picker->width() <= DateRangePicker::kMaxWidth);

        // The calendar handles day keys in its inner table view, so the keys are sent there.
        // Selecting 1 March 2023 first gives them a fixed starting point; one row down is seven
        // days, hence 8 March.
        QWidget *grid = picker->calendar()->findChild<QTableView *>();
        picker->calendar()->setSelectedDate(QDate(2023, 3, 1));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);  // starts the period
        QTest::keyClick(grid, Qt::Key_Down);   // a week later
        QTest::keyClick(grid, Qt::Key_Return); // ends it
        QCOMPARE(picker->start(), std::optional(QDate(2023, 3, 1)));
        QCOMPARE(picker->end(), std::optional(QDate(2023, 3, 8)));
        QTest::keyClick(picker->saveButton(), Qt::Key_Space);

        // The first reply belongs to opening the page and the second to the saved period. Only
        // then is the end of loading waited for, since the page may still be filling in the
        // answer.
        QVERIFY(app.waitForReplies(kStats, 2));
        QTRY_VERIFY(!page->isLoading());
        const Json request = m_server->lastRequest(kStats);
        QCOMPARE(queryValue(request, "startDate"), QStringLiteral("2023-03-01"));
        QCOMPARE(queryValue(request, "endDate"), QStringLiteral("2023-03-08"));
        QCOMPARE(page->tiles()[0]->value(), QStringLiteral("0")); // nobody enrolled then
        QCOMPARE(page->dateChip()->text(), QStringLiteral("1 مارس - 8 مارس"));
    }

    // Choosing days and then leaving the picker changes nothing and asks for nothing.
    void dismissingThePickerSendsNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("Escape") << true;
    }
    void dismissingThePickerSendsNothing() {
        QFETCH(bool, escape);
        signIn();
        AppFixture app;
        DashboardHomePage *page = openDashboard(app);
        // Range and request count are noted before the picker opens, to be compared after it has
        // closed.
        const auto range = page->range();
        const int requests = statsRequests();
        AppFixture::click(page->dateChip());
        DateRangePicker *picker = nullptr;
        QVERIFY(AppFixture::waitFor([&] { return (picker = app.root()->findChild<DateRangePicker *>()); }));
        // Two choices make a complete period, so the picker holds something it could save and only
        // the way of leaving it prevents that.
        picker->choose(QDate(2024, 1, 1));
        picker->choose(QDate(2024, 2, 1));
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            AppFixture::click(picker->cancelButton());
        // The layer must be gone and the application at rest before counting, so that a request
        // sent on closing would be included.
        QTRY_COMPARE(app.root()->overlayHost()->layerCount(), 0);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(statsRequests(), requests);
        QCOMPARE(page->range(), range);
    }

    // Loose answers: texts for numbers, missing keys, a subscription without a date.
    void looseAnswerReadsAsTheDashboardSays() {
        signIn();
        // The prepared answer is in place before the window exists, because the page asks for its
        // figures as soon as it opens. Status 200 makes it an ordinary answer, so only the reading
        // of its values is tested.
        TestServer::Fault answer;
        answer.path = kStats;
        answer.status = 200;
        answer.body = Json::parse(R"({"courseCount": "3", "earnings": 12.5,
                                "chartData": [{"studentCount": 1, "earnings": "12.5"}, {"studentCount": "2", "earnings": "abc"},
                                              {"studentCount": 4, "earnings": 99.6}],
                                "recentSubscriptions": [{"course_id": 5}]})");
        m_server->addFault(answer);
        AppFixture app;
        DashboardHomePage *page = openDashboard(app);
        // The student count and the balance are absent and read as 0 and 0.00, the course count
        // "3" is a text read as a number, and the earnings 12.5 are a number shown as text.
        QCOMPARE(page->tiles()[0]->value(), QStringLiteral("0"));
        QCOMPARE(page->tiles()[1]->value(), QStringLiteral("3"));
        QCOMPARE(page->tiles()[2]->value(), QStringLiteral("12.5 د.أ"));
        QCOMPARE(page->tiles()[3]->value(), QStringLiteral("0.00 د.أ"));
        // In the series, the text "12.5" becomes 12.5, "abc" becomes 0 and 99.6 stays. An
        // unreadable value keeps its place, so later bars do not shift. The caption shows the last
        // value rounded to a whole number: 99.6 gives 100.
        QCOMPARE(page->charts()[1]->item().chartData, (QList<double>{12.5, 0, 99.6}));
        QCOMPARE(MiniChartCard::latestText(page->charts()[1]->item()), QStringLiteral("100 د.أ"));
        QVERIFY(page->charts()[1]->isEarnings() && !page->charts()[0]->isEarnings());

        const SubscriptionsModel *rows = page->subscriptions()->model();
        // A subscription that carries only a course id still makes a row. Each column falls back
        // by itself: general words for student and course, today for the date and 0 for the
        // amount.
        QCOMPARE(rows->rowCount(), 1);
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("طالب"));
        QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("دورة"));
        QCOMPARE(rows->index(0, 2).data().toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(rows->index(0, 3).data().toString(), QStringLiteral("0 د.أ"));
    }

    void chartBars_data() {
        QTest::addColumn<QList<double>>("series");
        QTest::addColumn<Heights>("heights");
        const std::optional<qreal> none;
        // A series always gives 12 slots, and an empty optional means a track without a bar. Each
        // height is the value divided by the largest: with 2, 4, 1 that is 2/4, 4/4 and 1/4.
        QTest::newRow("3 elements: slots 0-2, bare tracks after")
            << QList<double>{2, 4, 1}
            << Heights{0.5, 1.0, 0.25, none, none, none, none, none, none, none, none, none};
        // 1/100 would be 0.01, which is raised to the smallest drawn height, 0.05. A zero is not
        // raised; it gets no bar, as the next rows show.
        QTest::newRow("1 % of the largest is drawn at 5 %")
            << QList<double>{1, 100}
            << Heights{0.05, 1.0, none, none, none, none, none, none, none, none, none, none};
        QTest::newRow("all zero: tracks only") << QList<double>{0, 0, 0} << Heights(12);
        QTest::newRow("the default [0]") << QList<double>{0} << Heights(12);
        // The thirteenth value gets no bar but still counts as the largest: 1/50 is 0.02, raised
        // to 0.05. If it were cut off before the largest is sought, the twelve bars would all be
        // 1.0.
        QTest::newRow("more than 12 values: the first 12")
            << QList<double>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50}
            << Heights{0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
    }
    void chartBars() {
        QFETCH(QList<double>, series);
        QTEST(MiniChartCard::barHeights(series), "heights");
    }

    // A failed first request shows its cause and a retry, never zero figures; retrying mends it.
    void failedFirstRequestShowsTheCauseNotZeros() {
        signIn();
        // Set before the window is built, so that it meets the very first request and the page has
        // no earlier figures to fall back on.
        m_server->addFault(kStats, 500);
        AppFixture app;
        DashboardHomePage *page = openDashboard(app);
        QVERIFY(page->isStale());
        QVERIFY(page->staleBand()->isVisible());
        QCOMPARE(page->staleBand()->messageLabel()->text(),
                 LoadFailures::sentence(LoadFailure::ServerFailed));
        QVERIFY(page->retryButton()->isVisible());
        for (StatCard *tile : page->tiles())
            QVERIFY(!tile->isVisible());
        QVERIFY(!page->subscriptions()->isVisible());

        // The fault lasts until it is cleared, so it has to go before the retry. The failed
        // request still counts, which makes the retry's reply the second.
        m_server->clearFaults();
        AppFixture::click(page->retryButton());
        QVERIFY(app.waitForReplies(kStats, 2));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(!page->isStale());
        QVERIFY(!page->staleBand()->isVisible());
        QVERIFY(page->tiles()[2]->isVisible());
        QVERIFY(page->tiles()[0]->value().toInt() > 0);
    }

    // A failed refresh keeps the figures of the last answer and marks them; F5 and the refresh
    // button both ask again.
    void failedRefreshKeepsTheFiguresAndMarksThem() {
        signIn();
        AppFixture app;
        DashboardHomePage *page = openDashboard(app);
        const QString students = page->tiles()[0]->value();
        const int rows = page->subscriptions()->model()->rowCount();
        // Added only after the first answer has arrived, so the page holds good figures when the
        // refresh fails.
        m_server->addFault(kStats, 503);
        page->dateChip()->setFocus();
        // The key goes to the focused chip and not to the page itself, so F5 has to work from a
        // widget inside the page.
        QTest::keyClick(page->dateChip(), Qt::Key_F5);
        QVERIFY(app.waitForReplies(kStats, 2));
        QTRY_VERIFY(!page->isLoading());
        QVERIFY(page->staleBand()->isVisible());
        QCOMPARE(page->tiles()[0]->value(), students);
        QCOMPARE(page->subscriptions()->model()->rowCount(), rows);

        m_server->clearFaults();
        AppFixture::click(page->refreshButton());
        QVERIFY(app.waitForReplies(kStats, 3));
        QTRY_VERIFY(!page->isStale());
    }

    // Pulling past the top of the scroll with the wheel asks again; a short pull or one further
    // down the page does not.
    void pullingPastTheTopRefreshes() {
        signIn();
        // The window is low so that the page is taller than its view; without a scroll range the
        // move to 200 further down would have no effect.
        AppFixture app({1280, 600});
        DashboardHomePage *page = openDashboard(app);
        QWidget *viewport = page->scrollArea()->viewport();
        // Sends one made-up wheel event to the middle of the view. 120 is the angle of one notch
        // in Qt, and a positive value scrolls up; at the top of the page that is the pull.
        const auto wheel = [viewport](int delta) {
            const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
        const int before = statsRequests();
        // One notch at the top stays below what a refresh takes. The three notches at the end are
        // enough.
        wheel(120);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(statsRequests(), before);
        page->scrollArea()->verticalScrollBar()->setValue(200);
        for (int i = 0; i < 4; ++i)
            wheel(120); // the scroll moves up first: no refresh
        page->scrollArea()->verticalScrollBar()->setValue(0);
        for (int i = 0; i < 3; ++i)
            wheel(120);
        QVERIFY(app.waitForReplies(kStats, 2));
        QTRY_VERIFY(!page->isLoading());
        // Exactly one more request covers both halves: the pull at the top did ask, and the
        // notches turned further down added none.
        QCOMPARE(statsRequests(), before + 1);
    }

    // Tiles and rows lead on: students and courses to the courses page, the balance to the
    // withdrawals (the frame's entry 4), a row to its course in instructor mode.
    void tilesAndRowsOpenTheirPages() {
        signIn();
        AppFixture app;
        DashboardHomePage *page = openDashboard(app);
        QTest::keyClick(page->tiles()[3], Qt::Key_Return);
        QVERIFY(app.waitForTop(Routes::captainWithdraw));
        // Going back reveals the same dashboard, so the page pointer stays valid through the whole
        // test.
        app.navigator()->pop();
        QVERIFY(app.waitForTop(Routes::captainDashboard));
        AppFixture::click(page->tiles()[0]);
        QVERIFY(app.waitForTop(Routes::captainCourses));
        app.navigator()->pop();
        QVERIFY(app.waitForTop(Routes::captainDashboard));
        // The earnings tile leads nowhere, so it must not take the keyboard focus either.
        QVERIFY(!page->tiles()[2]->hasAction());
        QCOMPARE(page->tiles()[2]->focusPolicy(), Qt::NoFocus);

        QTableView *table = page->subscriptions()->table();
        const auto &first = page->subscriptions()->model()->rows().first();
        // The course id is optional. This check ends the test when it is empty, before the id is
        // read for the comparison below.
        QVERIFY(first.courseId);
        table->setFocus();
        // The row decides which course opens; column 1 is just a cell to put the cursor in.
        table->setCurrentIndex(table->model()->index(0, 1));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(app.waitForTop(Routes::courseDetails));
        const QVariantMap args = app.top()->arguments();
        QCOMPARE(args.value("courseId").toLongLong(), *first.courseId);
        QCOMPARE(args.value("isPurchased"), QVariant(true));
        QCOMPARE(args.value("isCaptainMode"), QVariant(true));
    }

    // Narrow windows show one card per row instead of the table, and hide the refresh button.
    void narrowWindowsShowCards_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // 699 and 700 are the two sides of the limit. Both are below the sidebar limit of 800, so
        // the frame looks the same in both rows and only the page differs.
        QTest::newRow("699") << 699 << true;
        QTest::newRow("700") << 700 << false;
    }
    void narrowWindowsShowCards() {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        signIn();
        AppFixture app({width, 800});
        frameOf(app);
        DashboardHomePage *page = openDashboard(app);
        QCOMPARE(page->isNarrow(), narrow);
        // The title's size holds through the style sheet's later polishes.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("DashboardTitle"))->font().pixelSize(),
                 narrow ? 22 : 28);
        QCOMPARE(page->subscriptions()->table()->isVisible(), !narrow);
        QCOMPARE(page->refreshButton()->isVisible(), !narrow);
        const int rows = page->subscriptions()->model()->rowCount();
        QVERIFY(rows > 0);
        // Cards exist only in the narrow layout, one for each row of the model; a wide page holds
        // none. The check for more than zero rows keeps this from passing on an empty list.
        QCOMPARE(page->subscriptions()->cards().size(), narrow ? rows : 0);
        if (!narrow) return;
        SubscriptionCard *card = page->subscriptions()->cards().first();
        QVERIFY(card->accessibleName().contains(SubscriptionCard::kDateLabel));
        QTest::keyClick(card, Qt::Key_Space);
        QVERIFY(app.waitForTop(Routes::courseDetails));
    }

    // Tiles columns follow the width the grid has: 4 above 900, 3 above 600, else 2.
    void tileColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The grid has 1400 - 288 = 1112, above 900. For 1000 it is 712, which gives 3 columns
        // although the window itself is wider than 900. At 700 and 500 the sidebar is replaced by
        // the drawer and takes no width.
        QTest::newRow("1400") << 1400 << 4;
        QTest::newRow("1000") << 1000 << 3; // the sidebar and margins take 288 of it
        QTest::newRow("700") << 700 << 3;
        QTest::newRow("500") << 500 << 2;
    }
    void tileColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        signIn();
        AppFixture app({width, 800});
        frameOf(app);
        DashboardHomePage *page = openDashboard(app);
        // Polled, because the column count depends on the width the layout finally gives the grid.
        QTRY_COMPARE(page->tileGrid()->shape().columns, columns);
    }

    // The page is closed while its request is under way: the late answer touches nothing.
    void closedWhileLoading() {
        signIn();
        AppFixture app;
        frameOf(app);
        // The answer is held before the page opens, so it cannot slip through. openDashboard() is
        // of no use here: it waits for the loading to end, which a held answer prevents.
        m_server->holdAnswers(kStats);
        QPointer<Page> page = app.open(Routes::captainDashboard);
        QVERIFY(m_server->waitUntilHeld(kStats));
        app.open(Routes::home);
        // The QPointer turns null when the page is destroyed. Only then is the answer released, so
        // it surely arrives after its page is gone; waiting for rest afterwards gives it time to
        // be handled.
        QTRY_VERIFY(page.isNull());
        m_server->release(kStats);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.top()->routeName(), Routes::home);
    }

    // Texts and icons of the frame and tiles stand out in both themes.
    void contrastInBothThemes() {
        signIn();
        AppFixture app;
        CaptainDashboardScreen *frame = frameOf(app);
        openDashboard(app);
        for (const bool dark : {false, true}) {
            // The colours are fetched after the switch, inside the loop, so each round measures
            // against the theme now in force.
            AppTheme::instance()->setDark(dark, false);
            const ThemeColors &c = AppTheme::instance()->colors();
            // The active entry is measured against its own fill, the others against the surface
            // they lie on. 4.5 is the contrast ratio WCAG asks of normal text.
            for (SidebarTile *tile : frame->sidebar()->entries())
                QVERIFY2(Contrast::ratio(tile->labelColour(),
                                         tile->isActive() ? tile->fillColour() : c.surface) >= 4.5,
                         qPrintable(tile->text()));
            SidebarTile *signOut = frame->sidebar()->signOutTile();
            QVERIFY(Contrast::ratio(signOut->labelColour(), c.surface) >= 4.5);
        }
        // The theme object is shared by the whole process, so the light theme is put back for the
        // tests that follow.
        AppTheme::instance()->setDark(false, false);
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc output is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
