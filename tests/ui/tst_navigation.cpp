/*
 * Checks the root window's page stack: which page ends up on top, what a waiting push receives,
 * where the focus goes, and which route is published as current. No server takes part; tests act
 * on the window through AppFixture and its navigator, and on the signed-in user through
 * AuthHelper. The user, the published route, the instructor frame factory and the application's
 * layout direction live outside any single window, so tests set them before opening one where the
 * starting state matters, and the hooks put the factory back. The last tests cover how typed route
 * arguments are read.
 */
#include "core/cache/auth_helper.h"
#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/overlay_host.h"
#include "features/shell/pages/fallback_page.h"
#include "features/shell/widgets/custom_header.h"
#include "ui/app_fixture.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

using Opt = std::optional<QString>;

namespace {
// Reads what was announced through AuthHelper, not the navigator itself. The announcement may
// trail the stack, so tests that expect a change poll for it with QTRY_COMPARE.
Opt publishedRoute() {
    return AuthHelper::currentRouteNotifier()->value();
}

// Blocks until the login has finished, so a window created afterwards starts in this role. Only
// the role matters to these tests; the other fields are filler.
void signIn(const QString &role) {
    AuthHelper::SignIn user;
    user.id = QStringLiteral("1");
    user.name = QStringLiteral("n");
    user.phone = QStringLiteral("0790000000");
    user.role = role;
    QCoro::waitFor(AuthHelper::login(user));
}

// Stands in for the instructor frame: takes the page stack into its own layout.
class FakeFrame : public QWidget {
    Q_OBJECT
public:
    // Adding the navigator to the layout also makes this frame its QWidget parent. From then on
    // deleting the frame deletes the navigator and its pages, unless the navigator is taken out
    // first.
    explicit FakeFrame(Navigator *navigator) {
        setObjectName(QStringLiteral("FakeFrame"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(navigator);
    }
};
} // namespace

// Every test opens its own window; what outlives a window is handled by init() and cleanup().
class TestNavigation : public QObject {
    Q_OBJECT
    MyApp::FrameFactory m_instructorFrame; // the program's own, put back after each test

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        // Taken before any test can install another factory, so this is the one to return to.
        m_instructorFrame = MyApp::instructorFrameFactory();
    }
    void init() { AppFixture::initTest(); }
    // Qt Test calls this after a failed test as well, so a FakeFrame factory cannot leak into the
    // next one.
    void cleanup() { MyApp::setInstructorFrameFactory(m_instructorFrame); }

    // A route without a page shows the header, says so in Arabic, names the route, and offers the
    // ways out that apply: back to a page beneath, sign-out for whoever is signed in.
    void unknownRouteShowsAPageWithAWayOut_data() {
        // An empty role means signed out. The flag tells whether a page lies beneath the unknown
        // one; the two are varied because each controls a different button.
        QTest::addColumn<Opt>("role");
        QTest::addColumn<bool>("beneath");
        QTest::newRow("signed out, alone") << Opt() << false;
        QTest::newRow("signed out, over a page") << Opt() << true;
        QTest::newRow("student over a page") << Opt(Roles::student) << true;
        QTest::newRow("instructor, alone (a start on the dashboard)") << Opt(Roles::captain) << false;
    }
    void unknownRouteShowsAPageWithAWayOut() {
        QFETCH(Opt, role);
        QFETCH(bool, beneath);
        // Comes before the window is built, so the page appears for someone already signed in and
        // not through a change of role.
        if (role) signIn(*role);
        AppFixture app;
        if (beneath) app.open(QStringLiteral("/below"));
        // Pushing keeps /below underneath, while open() leaves the unknown route alone on the
        // stack. The cast also proves that the route ended up on the fallback page.
        auto *page = qobject_cast<FallbackPage *>(beneath ? app.push(QStringLiteral("/no-such-page"))
                                                          : app.open(QStringLiteral("/no-such-page")));
        QVERIFY(page);
        QVERIFY(page->header() && page->header()->isVisible());
        QVERIFY(app.findByText(FallbackPage::kTitle, page));
        auto *route = page->findChild<QLabel *>(QStringLiteral("FallbackRoute"));
        QVERIFY(route && route->isVisible());
        // The accessible name is the bare route, while the visible text may put something in front
        // of it; hence the exact match here and endsWith() below.
        QCOMPARE(route->accessibleName(), QStringLiteral("/no-such-page"));
        QVERIFY(route->text().endsWith(QStringLiteral("/no-such-page")));
        // Both buttons exist in every case and are only shown or hidden. The header's user button
        // is different: it is null when nobody is signed in.
        QCOMPARE(page->backButton()->isVisible(), beneath);
        QCOMPARE(page->signOutButton()->isVisible(), role.has_value());
        // Signed out, the header offers sign-in instead.
        QCOMPARE(page->header()->userButton() != nullptr, role.has_value());
        QCOMPARE(app.root()->focusWidget(), page); // its keys work at once
    }

    void fallbackGoesBack_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("back button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Alt+Left") << "alt-left";
        QTest::newRow("mouse back button") << "mouse";
    }
    void fallbackGoesBack() {
        QFETCH(QString, way);
        AppFixture app;
        Page *below = app.open(QStringLiteral("/below"));
        auto *page = qobject_cast<FallbackPage *>(app.push(QStringLiteral("/not-built")));
        QVERIFY(page);
        // Turns null when the page is deleted, which a plain pointer could not tell.
        QPointer<FallbackPage> guard(page);
        // Keys go to whatever holds the focus, as they would from a real keyboard, so these
        // branches also depend on the page having taken it.
        if (way == QLatin1String("button"))
            AppFixture::click(page->backButton());
        else if (way == QLatin1String("escape"))
            QTest::keyClick(app.root()->focusWidget(), Qt::Key_Escape);
        else if (way == QLatin1String("alt-left"))
            QTest::keyClick(app.root()->focusWidget(), Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(page->header(), Qt::BackButton, {}, QPoint(300, 30)); // over the header too
        QTRY_COMPARE(app.top(), below);
        QCOMPARE(app.navigator()->depth(), 1);
        // Waited for separately, because leaving the stack and being deleted need not happen at
        // the same moment.
        QTRY_VERIFY(guard.isNull());
    }

    // Alone on the stack there is nowhere to go back to: the keys leave the page where it is.
    void fallbackAloneStays() {
        AppFixture app;
        Page *page = app.open(QStringLiteral("/not-built"));
        QTest::keyClick(app.root()->focusWidget(), Qt::Key_Escape);
        QTest::keyClick(app.root()->focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QTest::mouseClick(page, Qt::BackButton, {}, QPoint(50, 300));
        // Lets queued events run, so that a pop set off by the keys or the click would show up in
        // the checks that follow.
        QCoreApplication::processEvents();
        QCOMPARE(app.top(), page);
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // Escape with a dialog open over the page closes the dialog, not the page.
    void dialogOverTheFallbackKeepsItsEscape() {
        AppFixture app;
        app.open(QStringLiteral("/below"));
        Page *page = app.push(QStringLiteral("/not-built"));
        auto *content = new QPushButton(QStringLiteral("dialog"));
        // The returned task stands for the dialog's outcome. It is kept and awaited only after
        // Escape, since waiting here would block with the dialog still open.
        auto dialog = app.root()->overlayHost()->showDialog<bool>(content, DialogOptions{});
        QTRY_VERIFY(content->isVisible());
        // Falls back to the window itself if no widget in it holds the focus, because keyClick()
        // needs a target.
        QTest::keyClick(app.root()->focusWidget() ? app.root()->focusWidget() : app.root(), Qt::Key_Escape);
        // Empty means dismissed without an answer, in contrast to
        // dialogDoesNotChangePublishedRoute(), where close() passes true.
        QCOMPARE(QCoro::waitFor(std::move(dialog)), std::optional<bool>());
        QCOMPARE(app.top(), page);
        qobject_cast<FallbackPage *>(page)->goBack(); // and with the dialog gone, back works
        QTRY_COMPARE(app.top()->routeName(), QStringLiteral("/below"));
    }

    // An instructor on a page that does not exist (yet) signs out from it.
    void instructorSignsOutFromTheFallback() {
        // Signed in before the window exists, so it starts as an instructor's, with the program's
        // own frame factory in place.
        signIn(Roles::captain);
        AppFixture app;
        auto *page = qobject_cast<FallbackPage *>(app.open(QStringLiteral("/not-built")));
        QVERIFY(page);
        QVERIFY(!page->backButton()->isVisible());
        AppFixture::click(page->signOutButton());
        QTRY_COMPARE(app.top()->routeName(), Routes::login);
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(!AuthHelper::loggedIn());
        // The role must be withdrawn from those who listen for it too, not just the login flag
        // cleared.
        QVERIFY(!AuthHelper::roleNotifier()->value().has_value());
    }

    void rootWindowIsRightToLeftInEveryLocale() {
        // Turns the application default the other way first. Otherwise right-to-left in the window
        // could be inherited and the checks would prove nothing. The setting is shared by the
        // whole process, so it is turned back at the end.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AppFixture app;
        QCOMPARE(app.root()->windowTitle(), QStringLiteral("Tilvara"));
        QCOMPARE(app.root()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app.open(QStringLiteral("/x"))->layoutDirection(), Qt::RightToLeft);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    // Walks the stack through /a, then /a and /b, then /a and /c, then /a again. Replacing swaps
    // only the top page, which is why the depth is still 2 after it.
    void publishedRouteFollowsTheTopPage() {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        QTRY_COMPARE(publishedRoute(), Opt("/a"));
        app.push(QStringLiteral("/b"));
        QTRY_COMPARE(publishedRoute(), Opt("/b"));
        app.navigator()->replace(QStringLiteral("/c"));
        QTRY_COMPARE(publishedRoute(), Opt("/c"));
        QCOMPARE(app.navigator()->depth(), 2);
        app.navigator()->pop();
        QTRY_COMPARE(publishedRoute(), Opt("/a"));
        QCOMPARE(app.top()->routeName(), QStringLiteral("/a"));
    }

    void dialogDoesNotChangePublishedRoute() {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        QTRY_COMPARE(publishedRoute(), Opt("/a"));
        auto *content = new QLabel(QStringLiteral("dialog"));
        auto dialog = app.root()->overlayHost()->showDialog<bool>(content, DialogOptions{});
        QVERIFY(app.waitUntilIdle());
        // A plain comparison after idling, because the point is that nothing changes; a polling
        // check would succeed on its first look and miss a later change.
        QCOMPARE(publishedRoute(), Opt("/a"));
        OverlayHost::close(content, true);
        QCOMPARE(QCoro::waitFor(std::move(dialog)), std::optional<bool>(true));
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(publishedRoute(), Opt("/a"));
    }

    // What held the focus may go (a placeholder replaced by its content): the page hands the
    // focus out again instead of leaving the keyboard nowhere.
    void aLostFocusReturnsToThePage() {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        QVERIFY(app.waitForTop(QStringLiteral("/a")));
        auto *placeholder = new QLineEdit(app.top());
        placeholder->show();
        placeholder->setFocus();
        // The placeholder must really hold the focus before it is deleted, or there would be no
        // focus to lose.
        QVERIFY(AppFixture::waitFor([placeholder] { return QApplication::focusWidget() == placeholder; }));
        delete placeholder;
        QVERIFY(AppFixture::waitFor([&] {
            QWidget *focused = QApplication::focusWidget();
            // isAncestorOf() is also true for the widget itself, so it counts whether the page or
            // something inside it takes the focus.
            return focused && app.top()->isAncestorOf(focused);
        }));
    }

    void pushCompletesWhenPagePopped() {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        // QCoro tasks start running when called, so the page is pushed here and only the result is
        // left waiting.
        auto task = app.navigator()->push(QStringLiteral("/child"));
        QTRY_COMPARE(app.top()->routeName(), QStringLiteral("/child"));
        // The value given to pop() becomes the result of the push that opened the page.
        app.navigator()->pop(42);
        QCOMPARE(QCoro::waitFor(std::move(task)).toInt(), 42);
    }

    void pushedPagesEndingTogetherResumeEachWaiterOnce() {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        auto first = app.navigator()->push(QStringLiteral("/b"));
        auto second = app.navigator()->push(QStringLiteral("/c"));
        // Ends both pushed pages in one step. Neither was popped with a value, so each waiter gets
        // an invalid QVariant; a waiter left out would keep waitFor() from returning.
        app.navigator()->pushAndRemoveAll(QStringLiteral("/d"));
        QVERIFY(!QCoro::waitFor(std::move(second)).isValid());
        QVERIFY(!QCoro::waitFor(std::move(first)).isValid());
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // A window closed with pushed pages still on it: each waiter ends at once with an empty value
    // and finds its page already gone (nothing stays suspended past the window).
    void waitersEndWhenTheWindowGoesFirst() {
        QPointer<Page> pushed;
        // Starts with a valid value, so finding it invalid at the end shows that the waiter
        // overwrote it.
        QVariant result = 1;
        bool pageGoneAtResume = false;
        int ended = 0;
        // The coroutine reaches its captures through this lambda object, which therefore has to
        // outlive it; it is a named local declared before the window. The task is taken by value
        // so that it lives in the coroutine's own frame.
        const auto waiter = [&](QCoro::Task<QVariant> task) -> QCoro::Task<> {
            result = co_await std::move(task);
            pageGoneAtResume = pushed.isNull();
            ++ended;
        };

        auto app = std::make_unique<AppFixture>();
        app->open(QStringLiteral("/a"));
        const auto running = waiter(app->navigator()->push(QStringLiteral("/b")));
        pushed = app->top();
        QCOMPARE(pushed->routeName(), QStringLiteral("/b"));
        // Destroys the window with /b still on it. No events are processed before the checks, so
        // the waiter must have finished during the destruction itself.
        app.reset();
        QCOMPARE(ended, 1);
        QVERIFY(!result.isValid());
        QVERIFY(pageGoneAtResume);
    }

    // Pages and widgets anywhere reach the root stack: a push from outside any page, and the
    // check a page makes after a wait.
    void pushOnRootAndTheStackCheck() {
        // Uses the static entry points, which need no navigator at hand. The stack check accepts
        // null, so a page can pass its own guarded pointer after a wait without testing it first.
        AppFixture app;
        Page *first = app.open(QStringLiteral("/a"));
        QVERIFY(Navigator::onRootStack(first));
        Navigator::pushOnRoot(QStringLiteral("/b"));
        QTRY_COMPARE(app.top()->routeName(), QStringLiteral("/b"));
        // Guarded because the page may be deleted after the pop below. The later check must say no
        // in both cases: page still existing but off the stack, or already null.
        QPointer<Page> second = app.top();
        QVERIFY(Navigator::onRootStack(second));
        app.navigator()->pop();
        QVERIFY(!Navigator::onRootStack(second)); // leaving counts as gone
        QVERIFY(Navigator::onRootStack(first));
        QVERIFY(!Navigator::onRootStack(nullptr));
    }

    // Only the new page remains, so there is nothing left to pop to, although two pages were there
    // before.
    void pushAndRemoveAllLeavesOnePage() {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        app.push(QStringLiteral("/b"));
        app.navigator()->pushAndRemoveAll(QStringLiteral("/login"));
        QTRY_COMPARE(app.navigator()->depth(), 1);
        QCOMPARE(app.top()->routeName(), QStringLiteral("/login"));
        QVERIFY(!app.navigator()->canPop());
    }

    void aRouteErrorLeavesTheStackAsItWas_data() {
        QTest::addColumn<bool>("removeAll");
        QTest::newRow("replace") << false;
        QTest::newRow("push and remove all") << true;
    }
    void aRouteErrorLeavesTheStackAsItWas() {
        QFETCH(bool, removeAll);
        AppFixture app;
        Page *first = app.open(QStringLiteral("/a"));
        Page *second = app.push(QStringLiteral("/b"));
        // The route expects an action under this key and gets a number, so building the page
        // throws RouteTypeError. The error has to surface before the navigator removes anything.
        const QVariantMap wrong{{"onPressed", 5}}; // not an action: the route cannot be built
        if (removeAll)
            QVERIFY_THROWS_EXCEPTION(RouteTypeError,
                                     app.navigator()->pushAndRemoveAll(QStringLiteral("/success"), wrong));
        else
            QVERIFY_THROWS_EXCEPTION(RouteTypeError,
                                     app.navigator()->replace(QStringLiteral("/success"), wrong));
        // Compares pointers in stack order, so the pages must be the same objects and not rebuilt
        // ones with the same routes.
        QCOMPARE(app.navigator()->pages(), (QList<Page *>{first, second}));
        QCOMPARE(app.top(), second);
        QVERIFY(second->isVisible());
        QTRY_COMPARE(publishedRoute(), Opt(QStringLiteral("/b")));
    }

    void roleChangeRewrapsWithoutLosingPages() {
        // Installed before the window is built, so that the sign-in below wraps the stack in this
        // frame.
        MyApp::setInstructorFrameFactory([](Navigator *navigator) { return new FakeFrame(navigator); });
        AppFixture app;
        Page *first = app.open(QStringLiteral("/a"));
        Page *second = app.push(QStringLiteral("/b"));
        QVERIFY(!app.root()->frame());

        AuthHelper::SignIn captain;
        captain.id = QStringLiteral("1");
        captain.name = QStringLiteral("n");
        captain.phone = QStringLiteral("0790000000");
        captain.role = Roles::captain;
        QCoro::waitFor(AuthHelper::login(captain));
        // Checked without polling: the frame has to be in place by the time the login task is
        // done.
        QVERIFY(qobject_cast<FakeFrame *>(app.root()->frame()));
        QCOMPARE(app.navigator()->parentWidget(), app.root()->frame());
        QCOMPARE(app.navigator()->pages(), (QList<Page *>{first, second}));
        QVERIFY(second->isVisible());

        // On the way back the navigator has to leave the frame before the frame is deleted, since
        // Qt deletes child widgets along with their parent and the pages would go too.
        QCoro::waitFor(AuthHelper::logout());
        QVERIFY(!app.root()->frame());
        QCOMPARE(app.navigator()->pages(), (QList<Page *>{first, second}));
        QVERIFY(second->isVisible());
    }

    // A wrongly typed argument reads as absent (the page's default) and is named in the log.
    void routeArgumentTypes_data() {
        // An empty warning means that none is expected. A null value counts as absent and stays
        // silent, while text or a number is reported; the number 1 is not taken for true.
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("warning");
        QTest::newRow("absent") << QVariantMap{} << false << QString();
        QTest::newRow("null") << QVariantMap{{"flag", QVariant()}} << false << QString();
        QTest::newRow("bool") << QVariantMap{{"flag", true}} << true << QString();
        QTest::newRow("text instead of bool")
            << QVariantMap{{"flag", "yes"}} << false << R"("flag".*QString)";
        QTest::newRow("number instead of bool") << QVariantMap{{"flag", 1}} << false << R"("flag".*int)";
    }
    void routeArgumentTypes() {
        QFETCH(QVariantMap, args);
        QFETCH(QString, warning);
        // Must come before the call that warns. Besides hiding the message, it makes the test fail
        // if no matching message appears.
        if (!warning.isEmpty()) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        // The first "flag" is the argument's key; the last one names the data column that holds
        // the expected result.
        QTEST(RouteArguments::boolOr(args, QStringLiteral("flag"), false), "flag");
    }

    void integerTextAndListArguments() {
        // Good and bad values side by side. The value under "huge" is 9223372036854775808, one
        // more than a qint64 can hold, and "path" mixes int and qint64, both of which count as
        // integers.
        const QVariantMap args{{"id", 5},
                               {"title", "t"},
                               {"bad", 2.5},
                               {"huge", QVariant::fromValue(quint64(1) << 63)},
                               {"record", QVariantMap{{"a", 1}}},
                               {"path", QVariantList{0, qint64(2)}},
                               {"mixed", QVariantList{0, "1"}}};
        QCOMPARE(RouteArguments::optInt(args, QStringLiteral("id")), std::optional<qint64>(5));
        // A missing key gives the default with no warning, which sets it apart from the wrongly
        // typed ones below.
        QCOMPARE(RouteArguments::textOr(args, QStringLiteral("missing"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(RouteArguments::optMap(args, QStringLiteral("record")),
                 std::optional(QVariantMap{{"a", 1}}));
        QCOMPARE(RouteArguments::optIntList(args, QStringLiteral("path")),
                 std::optional(QList<qint64>{0, 2}));

        // Each expected warning is announced right before the call that causes it, so a warning
        // that fails to appear is counted against the test.
        const auto ignoring = [](const char *pattern) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(pattern)));
        };
        ignoring(R"("bad" must be an integer, got double)");
        // A fraction is refused outright; 2.5 becomes neither 2 nor 3.
        QCOMPARE(RouteArguments::optInt(args, QStringLiteral("bad")), std::nullopt);
        ignoring(R"("huge" must be an integer)"); // past qint64: not wrapped into a negative id
        QCOMPARE(RouteArguments::optInt(args, QStringLiteral("huge")), std::nullopt);
        ignoring(R"("id" must be text, got int)");
        QCOMPARE(RouteArguments::textOr(args, QStringLiteral("id"), QStringLiteral("d")),
                 QStringLiteral("d"));
        ignoring(R"("title" must be a record)");
        QCOMPARE(RouteArguments::optMap(args, QStringLiteral("title")), std::nullopt);
        ignoring(R"("mixed" must be a list of integers)");
        // One wrong element rejects the whole list: the text "1" is not converted, and the valid 0
        // before it is not returned alone.
        QCOMPARE(RouteArguments::optIntList(args, QStringLiteral("mixed")), std::nullopt);
    }
};

// Runs the slots in the order in which they are declared. As this .cpp declares Q_OBJECT classes,
// the generated .moc has to follow them.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
