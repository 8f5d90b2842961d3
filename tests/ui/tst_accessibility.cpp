// Every built page, opened at a wide and a narrow window in the light and the dark theme, checked
// for what keyboard and screen-reader users meet (see AccessibilityAudit for the rules).
//
// A new page joins with one row in routeTable(): the route, its arguments and who is signed in.

#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/test_control.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/pages/login_screen.h"
#include "features/catalogue/catalogue_routes.h"
#include "features/course/course_routes.h"
#include "features/home/pages/home_screen.h"
#include "features/library/library_routes.h"
#include "features/library/models/library_node.h"
#include "features/purchase/purchase_routes.h"
#include "features/shell/widgets/custom_footer.h"
#include "features/shell/widgets/custom_header.h"
#include "ui/accessibility_audit.h"
#include "ui/app_fixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <QCoroTask>

#include <functional>

namespace {

// Who a case is signed in as. None makes signIn() return at once, so the page opens for a visitor.
enum class Account { None, Student, Instructor };

// One page to audit. The arguments are a function so that they are built when the case runs, and a
// row that names no account is opened signed out. The same route may stand in several rows, as
// home and profile do, so the tag is what tells their results apart.
struct RouteRow {
    const char *tag;
    QString route;
    std::function<QVariantMap()> arguments;
    Account account = Account::None;
};

// One filled-in order shared by the purchase and checkout rows, so those pages have text in their
// fields to be measured.
CardOrder sampleOrder() {
    CardOrder order;
    order.couponType = QStringLiteral("بطاقة شحن");
    order.amount = QStringLiteral("20");
    order.studentName = QStringLiteral("طالب تجريبي");
    order.subject = QStringLiteral("رياضيات");
    order.university = QStringLiteral("الجامعة الأردنية");
    order.phone = QStringLiteral("0790000001");
    order.governorate = QStringLiteral("عمّان");
    order.address = QStringLiteral("شارع الجامعة");
    order.courseId = 1;
    return order;
}

// Two units; lessons without a video play the placeholder from the stand-in server.
QVariantMap lessonPlayerArguments() {
    CourseRoute::LearningArguments arguments;
    arguments.title = QStringLiteral("التفاضل والتكامل");
    arguments.courseId = 1;
    arguments.teacherName = QStringLiteral("أحمد المدرب");
    arguments.curriculum = {
        CourseUnitModel(QStringLiteral("المقدمة"),
                        {CourseLessonModel(1, QStringLiteral("تعريف المفاهيم"), QString()),
                         CourseLessonModel(2, QStringLiteral("أمثلة محلولة"), QString())}),
        CourseUnitModel(QStringLiteral("التطبيقات"),
                        {CourseLessonModel(3, QStringLiteral("تمارين"), QString())})};
    // Completed lessons are given as strings while the lesson models take numbers, so "1" refers
    // to the first lesson of the first unit. The other two lessons stay open.
    arguments.initialCompletedLessons = {QStringLiteral("1")};
    return CourseRoute::learning(arguments);
}

// A case stores only its index into this list and everyPage() builds the list again to look it up,
// so every call must return the same rows in the same order.
QList<RouteRow> routeTable() {
    // Rows without arguments still need a callable: everyPage() calls it unconditionally, and
    // calling an empty std::function throws.
    const auto none = [] { return QVariantMap(); };
    return {
        {"login", Routes::login, none},
        {"register", Routes::registration, none},
        {"forgot password", Routes::forgotPassword, none},
        {"otp", Routes::otp,
         [] {
             return QVariantMap{{QStringLiteral("phone"), QStringLiteral("0790000001")}};
         }},
        {"reset password", Routes::resetPassword,
         [] {
             return QVariantMap{{QStringLiteral("resetToken"), QStringLiteral("token")}};
         }},
        {"success", Routes::success,
         [] {
             return QVariantMap{{QStringLiteral("title"), QStringLiteral("تم التحديث بنجاح!")}};
         }},
        {"terms", Routes::terms, none},
        {"home, signed out", Routes::home, none},
        {"home, student", Routes::home, none, Account::Student},
        {"universities", Routes::universities, none},
        {"departments", Routes::departments,
         [] { return CatalogueRoute::departments(1, QStringLiteral("جامعة")); }},
        {"courses", Routes::courses, [] { return CatalogueRoute::courses(QStringLiteral("هندسة"), 1, 2); }},
        {"course parts", Routes::courseParts,
         [] { return CatalogueRoute::courseParts(QStringLiteral("هندسة")); }},
        {"contact us", Routes::contactUs, none},
        {"course details", Routes::courseDetails, [] { return CourseRoute::details(1); }, Account::Student},
        {"my courses", Routes::myCourses, none, Account::Student},
        {"library", Routes::library, [] { return LibraryRoute::root(); }},
        {"library document", Routes::library,
         [] {
             return LibraryRoute::arguments(LibraryNode(QStringLiteral("مستند"), LibraryNodeType::file,
                                                        std::nullopt,
                                                        QStringLiteral("https://example.com/doc.pdf")),
                                            QStringLiteral("قسم"));
         }},
        {"profile, student", Routes::profile, none, Account::Student},
        {"my devices", Routes::myDevices, none, Account::Student},
        {"purchase", Routes::purchase, [] { return PurchaseRoute::orderArguments(sampleOrder()); },
         Account::Student},
        {"checkout methods", Routes::checkoutMethods,
         [] { return PurchaseRoute::orderArguments(sampleOrder()); }, Account::Student},
        {"checkout upload", Routes::checkoutUpload,
         [] { return PurchaseRoute::uploadArguments(sampleOrder(), 1, QStringLiteral("محفظة")); },
         Account::Student},
        {"checkout verification", Routes::checkoutVerification,
         [] { return PurchaseRoute::verificationArguments(std::nullopt); }, Account::Student},
        {"purchase requests", Routes::purchaseRequests, none, Account::Student},
        {"instructor dashboard", Routes::captainDashboard, none, Account::Instructor},
        {"instructor courses", Routes::captainCourses, none, Account::Instructor},
        {"instructor announcements", Routes::captainAnnouncements, none, Account::Instructor},
        {"instructor withdraw", Routes::captainWithdraw, none, Account::Instructor},
        {"profile, instructor", Routes::profile, none, Account::Instructor},
        {"lesson player", Routes::courseLearning, lessonPlayerArguments, Account::Student},
    };
}

} // namespace

// All tests share one server, started in initTestCase(), while each test opens its own window. The
// window is a local of the test function, so it is gone before cleanup() runs.
class TestAccessibility : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;

    // Signs in against the running server with the credentials of the matching seeded account. It
    // has to run before the page is opened, so that the page is built for that user.
    void signIn(Account account) {
        if (account == Account::None) return;
        const bool instructor = account == Account::Instructor;
        AuthHelper::SignIn user;
        user.id = instructor ? QStringLiteral("2") : QStringLiteral("1");
        user.name = instructor ? QStringLiteral("أحمد المدرب") : QStringLiteral("طالب تجريبي");
        user.phone = QString::fromLatin1(instructor ? TestServer::captainPhone : TestServer::studentPhone);
        user.role = instructor ? QStringLiteral("كابتن") : QStringLiteral("طالب");
        user.token = QString::fromLatin1(m_server->signIn(
            user.phone,
            QString::fromLatin1(instructor ? TestServer::captainPassword : TestServer::studentPassword)));
        // Waits for the coroutine to end; without this the window could open before the user is
        // stored.
        QCoro::waitFor(AuthHelper::login(user));
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        OverlayHost::setAnimationsEnabled(false);
        HomeScreen::setLoadingDuration(10);
        m_server = std::make_unique<TestServer>();
        // When initTestCase() fails, Qt Test runs none of the test functions, so a server that
        // could not start is reported once, with its own error, instead of as a failure of every
        // page.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // The order matters: initTest() puts the test hooks back to their starting values, so a
    // setting made before it could be lost.
    void init() {
        AppFixture::initTest();
        // A page's notice covers the header for a while: let it go before measuring behind it.
        AppSnackbar::setDisplayDuration(1);
        m_server->clearFaults();
    }
    // Runs after a failed test as well, so a dark case never leaves its theme to the next test.
    void cleanup() { AppTheme::instance()->setDark(false, false); }

    // Crosses each table row with two widths and two themes. Row 0 gives "login, 1280, light",
    // "login, 1280, dark", "login, 420, light" and "login, 420, dark". The streamed values must
    // keep the order and types of the columns above them.
    void everyPage_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        const QList<RouteRow> table = routeTable();
        for (int i = 0; i < table.size(); ++i)
            for (int width : {1280, 420})
                for (bool dark : {false, true})
                    QTest::addRow("%s, %d, %s", table[i].tag, width, dark ? "dark" : "light")
                        << i << width << dark;
    }
    void everyPage() {
        QFETCH(int, row);
        QFETCH(int, width);
        QFETCH(bool, dark);
        const RouteRow entry = routeTable().at(row);
        // Theme and account are set before the window exists, so the page is built with both and
        // not switched afterwards.
        AppTheme::instance()->setDark(dark, false);
        signIn(entry.account);
        AppFixture app({width, 800});
        // open() returns whatever page is on top, even if its wait for the route ran out, so this
        // check alone doesn't prove that the right page is shown.
        QVERIFY(app.open(entry.route, entry.arguments()));
        QVERIFY(AppFixture::waitUntilIdle());
        // Checked again once the replies are in, because a reply may have led the program to
        // another page. The audit would otherwise report that page under this route's name.
        QVERIFY(app.waitForTop(entry.route));
        QApplication::processEvents();

        // The two-string arg() fills %1 and %2 in one pass, so a percent sign in either is not
        // taken for a placeholder. The later calls fill %3 and then %4.
        const QString place = QStringLiteral("%1 (%2) at %3 px, %4 theme")
                                  .arg(entry.route, QLatin1String(entry.tag))
                                  .arg(width)
                                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        AccessibilityAudit audit(app.root(), place);
        audit.runAll();
        const AccessibilityAudit::Figures &f = audit.figures();
        // Logged before the verdict, since QVERIFY2 leaves the function on failure; passing pages
        // thus report their figures too. The lowest contrasts start at 21, so 21.00 can also mean
        // that nothing was measured.
        qInfo().noquote() << QStringLiteral(
                                 "figures | %1 | %2 | %3 | objects %4 | unnamed %5 | text %6 | icons %7")
                                 .arg(QLatin1String(entry.tag))
                                 .arg(width)
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                 .arg(f.objects)
                                 .arg(f.unnamed)
                                 .arg(f.lowestText, 0, 'f', 2)
                                 .arg(f.lowestIcon, 0, 'f', 2)
                          << "| lowest text:" << f.lowestTextAt << "| lowest icon:" << f.lowestIconAt;
        // Each failure gets its own line, and the verdict below carries only their number.
        for (const QString &failure : audit.failures())
            qWarning().noquote() << failure;
        QVERIFY2(audit.failures().isEmpty(),
                 qPrintable(
                     QStringLiteral("%1 accessibility failures, listed above").arg(audit.failures().size())));
    }

    // Enter opens what a header button opens, as Space does, and the button says it is expanded
    // while its menu or panel is shown.
    void headerButtonsOpenWithEnterAndSayTheyAreExpanded_data() {
        // The button column holds object names, which findChild() matches exactly. Each button is
        // tested at a width where it must be visible: the menu button at 420, the other two at
        // 1280.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("button");
        QTest::newRow("user menu") << 1280 << QStringLiteral("HeaderUserButton");
        QTest::newRow("notifications") << 1280 << QStringLiteral("HeaderBell");
        QTest::newRow("narrow menu") << 420 << QStringLiteral("HeaderMenuButton");
    }
    void headerButtonsOpenWithEnterAndSayTheyAreExpanded() {
        QFETCH(int, width);
        QFETCH(QString, button);
        signIn(Account::Student);
        AppFixture app({width, 800});
        QVERIFY(app.open(Routes::home));
        QVERIFY(AppFixture::waitUntilIdle());
        auto *header = app.top()->findChild<CustomHeader *>();
        QVERIFY(header);
        auto *opener = header->findChild<QAbstractButton *>(button);
        QVERIFY(opener && opener->isVisible());
        // The spy must exist before the key press, as it records only signals emitted after it was
        // made.
        QSignalSpy opened(header, &CustomHeader::popupOpened);
        // Asks for the state anew at each call. state() returns a copy, so a stored one would
        // never show the change.
        const auto expanded = [opener] {
            return QAccessible::queryAccessibleInterface(opener)->state().expanded;
        };
        // The button must declare that it can expand even while closed; only then does "not
        // expanded" tell a screen reader that it is collapsed.
        QVERIFY(QAccessible::queryAccessibleInterface(opener)->state().expandable);
        QVERIFY(!expanded());

        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Return);
        // Exactly one opening is expected, so a press handled twice fails here as well.
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(expanded());
        // Escape goes to whichever widget has the focus now, since an opened menu or panel may
        // have taken it from the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!expanded());
    }

    // A refused sign-in leaves the focus on the button the user pressed, and a field's error is
    // read with the field.
    void failedSignInKeepsTheFocusAndErrorsBelongToTheirFields() {
        AppFixture app;
        auto *login = qobject_cast<LoginScreen *>(app.open(Routes::login));
        QVERIFY(login);
        // The page must put the focus in the phone field by itself; nothing in the test has set it
        // yet.
        QCOMPARE(QApplication::focusWidget(), login->phoneField()->lineEdit());

        // Both fields are still empty here. The error is checked right after the click with no
        // waiting, so the page has to validate before the click handler returns.
        AppFixture::click(login->signInButton());
        QVERIFY(!login->phoneField()->errorText().isEmpty());
        QCOMPARE(login->phoneField()->lineEdit()->accessibleDescription(), login->phoneField()->errorText());

        AppFixture::type(login->phoneField()->lineEdit(), QString::fromLatin1(TestServer::studentPhone));
        AppFixture::type(login->passwordField()->lineEdit(), QStringLiteral("Wrong@1234"));
        // Compared again after typing: whatever the error is now, even none, the description must
        // have followed it and not kept the earlier message.
        QCOMPARE(login->phoneField()->lineEdit()->accessibleDescription(), login->phoneField()->errorText());
        // Typing left the focus in the password field, so it is moved to the button before Enter
        // is pressed there.
        login->signInButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(login->signInButton(), Qt::Key_Return);
        QVERIFY(AppFixture::waitForReplies(QStringLiteral("/auth/login")));
        QTRY_VERIFY(!login->isLoading());
        // Qt takes the focus from a widget that is disabled or hidden, so a button switched off
        // during the request would fail here unless the focus was given back.
        QCOMPARE(QApplication::focusWidget(), login->signInButton());
    }

    // The layouts turn at widths of the window, whatever the page's scroll bar takes.
    void layoutsTurnAtWindowWidths_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("homeWide");
        QTest::addColumn<bool>("footerNarrow");
        // The widths sit on both sides of each turning point: the footer stops being narrow
        // between 699 and 700, and the home page becomes wide between 850 and 851.
        QTest::newRow("699") << 699 << false << true;
        QTest::newRow("700") << 700 << false << false;
        QTest::newRow("850") << 850 << false << false;
        QTest::newRow("851") << 851 << true << false;
    }
    void layoutsTurnAtWindowWidths() {
        QFETCH(int, width);
        QFETCH(bool, homeWide);
        QFETCH(bool, footerNarrow);
        AppFixture app({width, 800});
        auto *home = qobject_cast<HomeScreen *>(app.open(Routes::home));
        QVERIFY(home);
        QVERIFY(AppFixture::waitUntilIdle());
        // The scroll bar has to be there first, because it is what could shift the turning point.
        // At 851 it can leave the page less than 851 to draw in, and the layout must still be the
        // wide one.
        QTRY_VERIFY(home->scrollArea()->verticalScrollBar()->isVisible());
        // Any class above 0 counts as wide. The check is retried because the layout may settle
        // only after further events.
        QTRY_COMPARE(home->widthClass() > 0, homeWide);
        QTRY_COMPARE(home->footer()->isNarrow(), footerNarrow);
    }
};

// Creates the QApplication before the test object runs, which initProcess() relies on when it
// applies the theme to qApp. The moc include below is needed because the Q_OBJECT class is defined
// in a source file.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
