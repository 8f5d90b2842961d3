// Every kind of hostile answer against every place that asks the server something on its own:
// nothing crashes, each place shows its error or falls back, every request is given up within
// its deadline, and nothing goes to another origin.

#include "core/api/network_settings.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/services/settings_service.h"
#include "core/test_control.h"
#include "core/updater/ui/update_dialog.h"
#include "core/updater/update_check.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/pages/login_screen.h"
#include "features/captain/pages/dashboard_home_page.h"
#include "features/captain/widgets/stat_card.h"
#include "features/home/pages/home_screen.h"
#include "features/home/widgets/feedback_form.h"
#include "features/home/widgets/testimonials_section.h"
#include "features/library/models/library_node.h"
#include "features/library/pages/library_screen.h"
#include "features/notifications/widgets/notification_overlay.h"
#include "features/shell/widgets/custom_footer.h"
#include "features/shell/widgets/custom_header.h"
#include "features/splash/pages/splash_screen.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <QCoroTask>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using Json = TestServer::Json;

namespace {

// Short, so that the answers that never end are given up quickly; the silence allowed is long,
// so that it is the deadline that ends them.
constexpr auto kDeadline = 1500ms;
// Shorter than kDeadline on purpose: the splash row is held to this value plus kSlackMs (5000 ms),
// while the other places get 1500 + 4000 = 5500 ms.
constexpr auto kUpdateCheckDeadline = 1000ms;
// Used for both the connect and the receive timeout. It also outlasts the longest wait in
// eachPlaceCopes (1500 + 4000 + 5000 = 10500 ms), so a request ended only by a silence timeout
// would be counted as hung.
constexpr auto kLongSilence = 20000ms;
// Beyond the deadline: the event loop, the page's own reaction, a busy machine.
constexpr int kSlackMs = 4000;

// Drives both switches of eachPlaceCopes: the first brings the page to its request and sets the
// wait condition, the second checks the outcome. A new value needs a case in both and a row in
// kTargets; without the first, the wait would be handed an empty std::function.
enum class Place { Splash, Settings, SignIn, Opinions, Feedback, Library, Notifications, Dashboard };

// One request under attack: name goes into the row label, while path and method become the fault's
// own filter in faultFor.
struct Target {
    const char *name;
    Place place;
    const char *path;
    // The opinions and the feedback share /comments, so this field alone tells those two faults
    // apart.
    const char *method;
};

// The test data refers to a target by its index here. With the twelve kinds below, the eight
// entries give 96 rows.
const Target kTargets[] = {
    {"splash (version check)", Place::Splash, "/app-versions", "GET"},
    {"site settings", Place::Settings, "/settings", "GET"},
    {"sign-in", Place::SignIn, "/auth/login", "POST"},
    {"home opinions", Place::Opinions, "/comments", "GET"},
    {"home feedback", Place::Feedback, "/comments", "POST"},
    {"library", Place::Library, "/library", "GET"},
    {"notification panel", Place::Notifications, "/notifications", "GET"},
    {"instructor dashboard", Place::Dashboard, "/captain/stats", "GET"},
};

// "held" is the gate: the request is taken and never answered.
const char *const kKinds[] = {"truncated", "closeMidBody", "wrongTypes", "html",  "empty", "deep",
                              "huge",      "hugeChunked",  "drip",       "stall", "held",  "redirect"};

// A message the user can read: Arabic, with no English in it.
bool readsArabic(const QString &text) {
    // Turns true at the first Arabic letter, so an empty text, or one with only digits and
    // punctuation, is not accepted as readable.
    bool arabic = false;
    for (const QChar c : text) {
        // One Latin letter is enough to refuse the whole text: an Arabic sentence with "HTTP" or
        // "timeout" in it fails, while one with "500" passes.
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return false;
        // U+0600 to U+06FF is the basic Arabic block; presentation forms lie outside it and do not
        // count.
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) arabic = true;
    }
    return arabic;
}

// Goes one level deep and keeps the order, so comparing two results also notices reordered
// children. A node without a child list gives an empty result.
QStringList childTitles(const LibraryNode &node) {
    QStringList titles;
    if (node.children())
        for (const LibraryNode &child : *node.children())
            titles << child.title();
    return titles;
}

} // namespace

// Runs each row of the table against one long-lived server. Both servers start once in
// initTestCase, init clears what the previous row left on them, and the counters add up over the
// whole run for the tally in cleanupTestCase.
class TestHostileAnswers : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Another origin, which must never hear from the client.
    std::unique_ptr<TestServer> m_elsewhere;
    // The server keeps its members from row to row, so every signInStudent call takes the next
    // number: the first gives the phone 0796600001, the second 0796600002.
    int m_serial = 0;
    // Counted on entry to a row, whereas m_handled is counted on its last line. What is left after
    // taking away m_handled and m_hung is the rows that finished waiting but failed a check.
    int m_cases = 0;
    int m_handled = 0;
    int m_hung = 0;

    // Creates a new member on the server, then signs the client in as that member without going
    // through the login page.
    void signInStudent(bool withNotification) {
        const QString phone = QStringLiteral("07966%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        const qint64 id = m_server->createMember(phone, QStringLiteral("Secret@123"), QStringLiteral("سلمى"));
        // Added before any page opens, so the panel's first, undisturbed load has exactly one row
        // to show and later to keep.
        if (withNotification) m_server->addNotification(phone, QStringLiteral("إشعار قديم"));
        AccountFixture::signIn(*m_server, QString::number(id), phone, QStringLiteral("Secret@123"),
                               QStringLiteral("سلمى"));
    }

    // Stores a session directly through AuthHelper, with a token the server itself issued for its
    // captain account. waitFor blocks until the login coroutine is done, so the dashboard opens
    // with the session in place.
    void signInInstructor() {
        AuthHelper::SignIn user;
        user.id = QStringLiteral("2");
        user.name = QStringLiteral("أحمد");
        user.phone = QString::fromLatin1(TestServer::captainPhone);
        user.role = Roles::captain;
        user.token = QString::fromLatin1(
            m_server->signIn(QString::fromLatin1(TestServer::captainPhone), TestServer::captainPassword));
        QCoro::waitFor(AuthHelper::login(user));
    }

    // Translates a kind from the table into the server's fault fields. Most kinds pass through by
    // name; "held" and "hugeChunked" are names of this test only and are mapped here.
    TestServer::Fault faultFor(const Target &target, const QString &kind) const {
        TestServer::Fault fault;
        fault.path = QString::fromLatin1(target.path);
        fault.method = QString::fromLatin1(target.method);
        if (kind == QLatin1String("held")) {
            // A held request is described by hold alone; kind keeps its default value.
            fault.hold = QStringLiteral("never");
        } else if (kind == QLatin1String("hugeChunked")) {
            // The same oversized answer as "huge", told apart by the chunked flag.
            fault.kind = QStringLiteral("huge");
            fault.chunked = true;
        } else {
            fault.kind = kind;
        }
        // The same path on the second server. A client that followed the redirect would leave an
        // entry in that server's request log, which the last check of each row reads.
        if (kind == QLatin1String("redirect")) fault.location = m_elsewhere->origin() + fault.path;
        return fault;
    }

    // An empty result means that no notice is showing, which the wait conditions for sign-in and
    // feedback rely on. The emptiness test comes first because last() must not be called on an
    // empty list.
    static QString lastNotice(AppFixture &app) {
        const QStringList notices = AppSnackbar::visibleMessages(app.root());
        return notices.isEmpty() ? QString() : notices.last();
    }

private Q_SLOTS:
    // A failed check here makes Qt Test skip all the rows, so none runs against a server that did
    // not start.
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // Started with the empty seed: only its origin, as the redirect target, and its request
        // log are used.
        m_elsewhere =
            std::make_unique<TestServer>(TestServer::Options{DevServerOptions::Seed::Empty, 0, false});
        QVERIFY2(m_elsewhere->isRunning(), qPrintable(m_elsewhere->errorString()));
    }

    void cleanupTestCase() {
        // The table's tally; a crash would have ended the process before this line.
        qInfo().noquote() << QStringLiteral("Hostile answers: %1 cases, %2 handled, %3 hung, 0 crashed")
                                 .arg(m_cases)
                                 .arg(m_handled)
                                 .arg(m_hung);
    }

    // Qt Test calls this before every data row, not once per function, so faults and request logs
    // start empty for each combination.
    void init() {
        AppFixture::initTest();
        ServerConfig::setBaseUrl(m_server->baseUrl().toString());
        HomeScreen::setLoadingDuration(10);
        // Longer than the longest wait, so a notice raised early in a row is still on screen when
        // the row looks for it.
        AppSnackbar::setDisplayDuration(60000);
        // With no launch delay, the splash row's clock measures the version check and little else.
        SplashScreen::setLaunchDelay(0ms);
        // Lower than the 1.1.0 the splash row publishes, so an update really is on offer there.
        UpdateCheck::setInstalledVersionForTests(QStringLiteral("1.0.0"));
        m_server->clearFaults();
        m_server->clearRequests();
        m_elsewhere->clearRequests();
        // Fields not set below keep their default values.
        NetworkSettings settings;
        settings.requestDeadline = kDeadline;
        settings.updateCheckDeadline = kUpdateCheckDeadline;
        settings.connectTimeout = kLongSilence;
        settings.receiveTimeout = kLongSilence;
        NetworkSettings::set(settings);
    }

    // Also runs after a row that failed or hung, so its held request is let go before the next row
    // starts.
    void cleanup() {
        // Lets anything still held go, to connections the client has long closed.
        m_server->clearFaults();
    }

    // The target travels as an index, so Target needs no metatype registration. Rows get names
    // such as "library: drip", which can be used to run one combination alone.
    void eachPlaceCopes_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("kind");
        for (int t = 0; t < int(std::size(kTargets)); ++t)
            for (const char *kind : kKinds)
                QTest::addRow("%s: %s", kTargets[t].name, kind) << t << QString::fromLatin1(kind);
    }

    // Each row has four steps: prepare the account, bring the page to its request with the fault
    // installed, wait until the page has reacted, then check the error or fallback. The clock
    // starts right after the fault goes in.
    void eachPlaceCopes() {
        QFETCH(int, target);
        QFETCH(QString, kind);
        const Target &where = kTargets[target];
        ++m_cases;

        // What each place needs before the request under test goes out.
        if (where.place == Place::Splash)
            // A real answer would offer an update: no hostile one may.
            m_server->setAppVersions(QStringLiteral("1.0.0"), QStringLiteral("1.1.0"),
                                     QStringLiteral("/downloads/setup.exe"));
        // Signed in before the window exists and before the fault is added, so the session's own
        // requests are answered normally.
        if (where.place == Place::Notifications) signInStudent(true);
        if (where.place == Place::Dashboard) signInInstructor();

        AppFixture app;
        // Filled by the row's case with the condition that means the page is done with the answer,
        // whether it failed or not.
        std::function<bool()> settled;
        QElapsedTimer clock;
        const auto deadline = where.place == Place::Splash ? kUpdateCheckDeadline : kDeadline;

        // The place, up to the moment its request goes out with the fault in place.
        LoginScreen *login = nullptr;
        // Only the row's own case sets its pointer and the others stay null, so the checks after
        // the wait must touch no other page.
        HomeScreen *home = nullptr;
        LibraryScreen *library = nullptr;
        NotificationOverlay *panel = nullptr;
        DashboardHomePage *dashboard = nullptr;
        // Where a page sends its request as it opens, the fault goes in before open. Where the
        // request follows a click, the page first loads undisturbed and the fault goes in just
        // before the click.
        switch (where.place) {
        case Place::Splash:
            m_server->addFault(faultFor(where, kind));
            clock.start();
            app.open(Routes::splash);
            // The splash ends by moving to another route, so leaving it is the sign of completion;
            // top() is tested first because it may be null in between.
            settled = [&] { return app.top() && app.top()->routeName() != Routes::splash; };
            break;
        case Place::Settings:
            m_server->addFault(faultFor(where, kind));
            clock.start();
            home = qobject_cast<HomeScreen *>(app.open(Routes::home));
            QVERIFY(home);
            // Holds for fallback settings as well as for real ones; which of them arrived is
            // checked after the wait.
            settled = [&] { return home->footer()->hasSettings(); };
            break;
        case Place::SignIn:
            login = qobject_cast<LoginScreen *>(app.open(Routes::login));
            QVERIFY(login);
            // The remembered password arrives from the keychain a moment after the page opens.
            QVERIFY(app.waitUntilIdle());
            // Typed only once the page is idle, because the remembered password arriving later
            // could replace the text.
            login->phoneField()->setText(QStringLiteral("0790000001"));
            login->passwordField()->setText(QStringLiteral("Student@123"));
            m_server->addFault(faultFor(where, kind));
            clock.start();
            AppFixture::click(login->signInButton());
            // Both halves are needed: before the reply there is no notice, and a notice alone
            // would not show that the form has become usable again.
            settled = [&] { return !lastNotice(app).isEmpty() && !login->isLoading(); };
            break;
        case Place::Opinions:
            m_server->addFault(faultFor(where, kind));
            clock.start();
            home = qobject_cast<HomeScreen *>(app.open(Routes::home));
            QVERIFY(home);
            // The section can be missing while the page is still building, hence the null test.
            settled = [&] { return home->testimonials() && !home->testimonials()->isLoading(); };
            break;
        case Place::Feedback: {
            home = qobject_cast<HomeScreen *>(app.open(Routes::home));
            QVERIFY(home);
            // The page's own load of the opinions has to finish first. The form then exists, and
            // the clock times the sending alone.
            QVERIFY(app.waitFor([&] {
                return !home->isLoading() && home->hasLowerSections() && !home->testimonials()->isLoading();
            }));
            FeedbackForm *form = home->feedbackForm();
            form->nameField()->setText(QStringLiteral("سارة"));
            form->messageField()->setText(QStringLiteral("رأيي في المنصة"));
            home->scrollArea()->ensureWidgetVisible(form);
            m_server->addFault(faultFor(where, kind));
            clock.start();
            AppFixture::click(form->sendButton());
            settled = [&] { return !lastNotice(app).isEmpty() && !home->feedbackForm()->isSending(); };
            break;
        }
        case Place::Library:
            m_server->addFault(faultFor(where, kind));
            clock.start();
            // Opened with the built-in root node, so the page already has a tree to fall back on
            // when the answer is unusable.
            library = qobject_cast<LibraryScreen *>(
                app.open(Routes::library, {{QStringLiteral("node"), QVariant::fromValue(rootLibrary())}}));
            QVERIFY(library);
            settled = [&] { return !library->isLoading(); };
            break;
        case Place::Notifications: {
            auto *header = app.open(Routes::home)->findChild<CustomHeader *>();
            QVERIFY(header && header->bell());
            AppFixture::click(header->bell());
            // Waits for a good first load with its one row. Without it, the later check that the
            // list kept its row would prove nothing. The panel is looked up again on each poll
            // because it appears only after the click.
            QVERIFY(app.waitFor([&] {
                panel = qobject_cast<NotificationOverlay *>(header->openPopup());
                return panel && panel->isVisible() && panel->model()->rowCount() == 1 &&
                       !panel->isRefreshing();
            }));
            m_server->addFault(faultFor(where, kind));
            clock.start();
            // Found by object name, so renaming the button in the panel breaks this lookup.
            AppFixture::click(panel->findChild<QPushButton *>(QStringLiteral("NotificationRefresh")));
            // Must already be true here: if the click had started nothing, the condition below
            // would hold at once and the row would pass untested.
            QVERIFY(panel->isRefreshing());
            settled = [&] { return !panel->isRefreshing(); };
            break;
        }
        case Place::Dashboard:
            m_server->addFault(faultFor(where, kind));
            clock.start();
            dashboard = qobject_cast<DashboardHomePage *>(app.open(Routes::captainDashboard));
            QVERIFY(dashboard);
            settled = [&] { return !dashboard->isLoading(); };
            break;
        }

        // The wait runs 5 s past the limit, so an answer that is merely late is reported with its
        // measured time, and only one that never settles counts as hung.
        const int limitMs = int(deadline.count()) + kSlackMs;
        if (!app.waitFor(settled, limitMs + 5000)) {
            // Counted before QFAIL, which returns from the function.
            ++m_hung;
            QFAIL(qPrintable(QStringLiteral("still waiting after %1 ms").arg(clock.elapsed())));
        }
        QVERIFY2(clock.elapsed() < limitMs, qPrintable(QStringLiteral("given up after %1 ms, deadline %2 ms")
                                                           .arg(clock.elapsed())
                                                           .arg(deadline.count())));

        // The place's error, or its fallback.
        switch (where.place) {
        case Place::Splash:
            // The launch goes on, with no update offered.
            QCOMPARE(app.top()->routeName(), Routes::login);
            QVERIFY(!app.root()->findChild<UpdateDialog *>());
            break;
        case Place::Settings:
            // Compared with the complete defaults, so values half read from a broken answer would
            // fail here.
            QCOMPARE(home->footer()->settings(), SettingsService::defaultSettings());
            break;
        case Place::SignIn:
            QVERIFY2(readsArabic(lastNotice(app)), qPrintable(lastNotice(app)));
            // The user stays on the same page with both fields as typed and no session stored, so
            // another try needs no retyping. The cast gives both operands the same type, as
            // QCOMPARE requires.
            QCOMPARE(app.top(), static_cast<Page *>(login));
            QCOMPARE(login->phoneField()->text(), QStringLiteral("0790000001"));
            QCOMPARE(login->passwordField()->text(), QStringLiteral("Student@123"));
            QVERIFY(!AuthHelper::loggedIn());
            break;
        case Place::Opinions:
            // Hidden when nothing could be read; no notice either way.
            QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
            break;
        case Place::Feedback: {
            // An answer that is not an error counts as sent; on an error nothing typed is lost.
            const QString notice = lastNotice(app);
            // Both outcomes are allowed, since some kinds may arrive as a successful status with a
            // useless body; any other text fails.
            QVERIFY2(notice == FeedbackForm::kFailed || notice == FeedbackForm::kSent, qPrintable(notice));
            if (notice == FeedbackForm::kFailed)
                QCOMPARE(home->feedbackForm()->messageField()->text(), QStringLiteral("رأيي في المنصة"));
            break;
        }
        case Place::Library: {
            // The tree the page was opened with stays; a failure says so.
            QCOMPARE(childTitles(library->currentNode()), childTitles(rootLibrary()));
            const QStringList notices = AppSnackbar::visibleMessages(app.root());
            // At most one notice, and only this one: a repeated error makes the lists differ and
            // fails.
            QVERIFY2(notices.isEmpty() || notices == QStringList{LibraryScreen::kLoadError},
                     qPrintable(notices.join(u'|')));
            break;
        }
        case Place::Notifications:
            // The list keeps what it showed.
            QCOMPARE(panel->model()->rowCount(), 1);
            break;
        case Place::Dashboard:
            // Still an object with every value of another type: read as far as it can be. Anything
            // else leaves the zeros, marked as not current, with no notice.
            if (kind != QLatin1String("wrongTypes")) {
                // The flag and the visible band are checked together, so the user is actually told
                // that the zeros are not current.
                QVERIFY(dashboard->isStale() && dashboard->staleBand()->isVisible());
                QCOMPARE(dashboard->tiles()[3]->value(), QStringLiteral("0.00 د.أ"));
            }
            QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
            break;
        }

        // Checked for every kind, not just for the redirect; init emptied this log, so any entry
        // comes from the current row.
        QVERIFY2(m_elsewhere->allRequests().empty(), "a request reached another origin");
        // Reached only when every check above held, because a failing one returns early.
        ++m_handled;
    }
};

// The class is declared in this .cpp, so the moc output is included after it; without that include
// its meta-object code would be missing at link time.
QTEST_MAIN(TestHostileAnswers)
#include "tst_hostile_answers.moc"
