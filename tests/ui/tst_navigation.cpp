#include "core/cache/auth_helper.h"
#include "core/routes/app_router.h"
#include "core/routes/route_arguments.h"
#include "core/widgets/overlay_host.h"
#include "core/test_environment.h"
#include "ui/app_fixture.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using Opt = std::optional<QString>;

namespace {
Opt publishedRoute() { return AuthHelper::currentRouteNotifier()->value(); }

// Stands in for the instructor frame: takes the page stack into its own layout.
class FakeFrame : public QWidget {
    Q_OBJECT
public:
    explicit FakeFrame(Navigator *navigator)
    {
        setObjectName(QStringLiteral("FakeFrame"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(navigator);
    }
};
} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppFixture::initProcess(); }
    void init() { TestEnvironment::resetState(); }
    void cleanup() { MyApp::setInstructorFrameFactory({}); }

    void unknownRouteShowsFallback()
    {
        AppFixture app;
        Page *page = app.open(QStringLiteral("/no-such-page"));
        QVERIFY(page);
        QVERIFY(app.findByText(QStringLiteral("No route defined for /no-such-page"), page));
    }

    void rootWindowIsRightToLeftInEveryLocale()
    {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AppFixture app;
        QCOMPARE(app.root()->windowTitle(), QStringLiteral("Tilvara"));
        QCOMPARE(app.root()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app.open(QStringLiteral("/x"))->layoutDirection(), Qt::RightToLeft);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void publishedRouteFollowsTheTopPage()
    {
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

    void dialogDoesNotChangePublishedRoute()
    {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        QTRY_COMPARE(publishedRoute(), Opt("/a"));
        auto *content = new QLabel(QStringLiteral("dialog"));
        auto dialog = app.root()->overlayHost()->showDialog<bool>(content, DialogOptions{});
        QTest::qWait(50);
        QCOMPARE(publishedRoute(), Opt("/a"));
        OverlayHost::close(content, true);
        QCOMPARE(QCoro::waitFor(std::move(dialog)), std::optional<bool>(true));
        QTest::qWait(50);
        QCOMPARE(publishedRoute(), Opt("/a"));
    }

    void pushCompletesWhenPagePopped()
    {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        auto task = app.navigator()->push(QStringLiteral("/child"));
        QTRY_COMPARE(app.top()->routeName(), QStringLiteral("/child"));
        app.navigator()->pop(42);
        QCOMPARE(QCoro::waitFor(std::move(task)).toInt(), 42);
    }

    void pushedPagesEndingTogetherResumeEachWaiterOnce()
    {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        auto first = app.navigator()->push(QStringLiteral("/b"));
        auto second = app.navigator()->push(QStringLiteral("/c"));
        app.navigator()->pushAndRemoveAll(QStringLiteral("/d"));
        QVERIFY(!QCoro::waitFor(std::move(second)).isValid());
        QVERIFY(!QCoro::waitFor(std::move(first)).isValid());
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // A window closed with pushed pages still on it: each waiter ends at once with an empty value
    // and finds its page already gone (nothing stays suspended past the window).
    void waitersEndWhenTheWindowGoesFirst()
    {
        QPointer<Page> pushed;
        QVariant result = 1;
        bool pageGoneAtResume = false;
        int ended = 0;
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
        app.reset();
        QCOMPARE(ended, 1);
        QVERIFY(!result.isValid());
        QVERIFY(pageGoneAtResume);
    }

    // Pages and widgets anywhere reach the root stack: a push from outside any page, and the
    // check a page makes after a wait.
    void pushOnRootAndTheStackCheck()
    {
        AppFixture app;
        Page *first = app.open(QStringLiteral("/a"));
        QVERIFY(Navigator::onRootStack(first));
        Navigator::pushOnRoot(QStringLiteral("/b"));
        QTRY_COMPARE(app.top()->routeName(), QStringLiteral("/b"));
        QPointer<Page> second = app.top();
        QVERIFY(Navigator::onRootStack(second));
        app.navigator()->pop();
        QVERIFY(!Navigator::onRootStack(second)); // leaving counts as gone
        QVERIFY(Navigator::onRootStack(first));
        QVERIFY(!Navigator::onRootStack(nullptr));
    }

    void pushAndRemoveAllLeavesOnePage()
    {
        AppFixture app;
        app.open(QStringLiteral("/a"));
        app.push(QStringLiteral("/b"));
        app.navigator()->pushAndRemoveAll(QStringLiteral("/login"));
        QTRY_COMPARE(app.navigator()->depth(), 1);
        QCOMPARE(app.top()->routeName(), QStringLiteral("/login"));
        QVERIFY(!app.navigator()->canPop());
    }

    void aRouteErrorLeavesTheStackAsItWas_data()
    {
        QTest::addColumn<bool>("removeAll");
        QTest::newRow("replace") << false;
        QTest::newRow("push and remove all") << true;
    }
    void aRouteErrorLeavesTheStackAsItWas()
    {
        QFETCH(bool, removeAll);
        AppFixture app;
        Page *first = app.open(QStringLiteral("/a"));
        Page *second = app.push(QStringLiteral("/b"));
        const QVariantMap wrong{{"title", 5}};
        if (removeAll)
            QVERIFY_THROWS_EXCEPTION(RouteTypeError,
                                     app.navigator()->pushAndRemoveAll(QStringLiteral("/success"), wrong));
        else
            QVERIFY_THROWS_EXCEPTION(RouteTypeError, app.navigator()->replace(QStringLiteral("/success"), wrong));
        QCOMPARE(app.navigator()->pages(), (QList<Page *>{first, second}));
        QCOMPARE(app.top(), second);
        QVERIFY(second->isVisible());
        QTRY_COMPARE(publishedRoute(), Opt(QStringLiteral("/b")));
    }

    void roleChangeRewrapsWithoutLosingPages()
    {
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
        QVERIFY(qobject_cast<FakeFrame *>(app.root()->frame()));
        QCOMPARE(app.navigator()->parentWidget(), app.root()->frame());
        QCOMPARE(app.navigator()->pages(), (QList<Page *>{first, second}));
        QVERIFY(second->isVisible());

        QCoro::waitFor(AuthHelper::logout());
        QVERIFY(!app.root()->frame());
        QCOMPARE(app.navigator()->pages(), (QList<Page *>{first, second}));
        QVERIFY(second->isVisible());
    }

    void routeArgumentTypes_data()
    {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<bool>("throws");
        QTest::newRow("absent") << QVariantMap{} << false;
        QTest::newRow("bool") << QVariantMap{{"flag", true}} << false;
        QTest::newRow("text instead of bool") << QVariantMap{{"flag", "yes"}} << true;
        QTest::newRow("number instead of bool") << QVariantMap{{"flag", 1}} << true;
    }
    void routeArgumentTypes()
    {
        QFETCH(QVariantMap, args);
        QFETCH(bool, throws);
        bool threw = false;
        try {
            const bool value = RouteArguments::boolOr(args, QStringLiteral("flag"), false);
            QCOMPARE(value, args.value(QStringLiteral("flag"), false).toBool());
        } catch (const RouteTypeError &) {
            threw = true;
        }
        QCOMPARE(threw, throws);
    }

    void integerAndTextArguments()
    {
        const QVariantMap args{{"id", 5}, {"title", "t"}, {"bad", 2.5}};
        QCOMPARE(RouteArguments::optInt(args, QStringLiteral("id")), std::optional<qint64>(5));
        QCOMPARE(RouteArguments::textOr(args, QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY_THROWS_EXCEPTION(RouteTypeError, RouteArguments::optInt(args, QStringLiteral("bad")));
        QVERIFY_THROWS_EXCEPTION(RouteTypeError, RouteArguments::requiredText(args, QStringLiteral("missing")));
        QVERIFY_THROWS_EXCEPTION(RouteTypeError, RouteArguments::optText(args, QStringLiteral("id")));
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
