// The course page, the enrolment dialog and the student's courses, end to end against the
// stand-in server.

#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/services/lesson_progress_queue.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/sign_in_prompt.h"
#include "features/catalogue/widgets/course_grid_model.h"
#include "features/course/course_routes.h"
#include "features/course/pages/course_details_screen.h"
#include "features/course/pages/my_courses_screen.h"
#include "features/course/widgets/course_banner.h"
#include "features/course/widgets/course_side_card.h"
#include "features/course/widgets/curriculum_view.h"
#include "features/course/widgets/subscription_dialog.h"
#include "features/shell/widgets/custom_footer.h"
#include "features/shell/widgets/custom_header.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace std::chrono_literals;
using Json = TestServer::Json;

namespace {

// The same constants set faults, read back what the server received and count replies, so each
// must match the path the client requests exactly.
const QString kCheckPath = QStringLiteral("/course-enrollments/validate-coupon");
const QString kEnrolPath = QStringLiteral("/course-enrollments/enroll");
const QString kProgressPath = QStringLiteral("/course-enrollments/lesson-progress");
const QString kMyCoursesPath = QStringLiteral("/course-enrollments/my-courses");

// Gives the newest notice still on screen, or an empty string when there is none, so an empty
// result can be used to assert that nothing was shown.
QString lastNotice(AppFixture &app) {
    const QStringList notices = AppSnackbar::visibleMessages(app.root());
    return notices.isEmpty() ? QString() : notices.last();
}

// Polls until the topmost overlay content is a subscription dialog. If the wait gives up, or
// something else is on top, the result is null, so callers verify it before use.
SubscriptionDialog *openDialog(AppFixture &app) {
    OverlayHost *host = OverlayHost::of(app.root());
    SubscriptionDialog *dialog = nullptr;
    AppFixture::waitFor([&] {
        dialog = qobject_cast<SubscriptionDialog *>(host->topmostContent());
        return dialog != nullptr;
    });
    return dialog;
}

// The spy has to exist before the action runs, or a request that finishes within the action would
// be missed. wait() only notices signals that arrive after it starts, and the count covers those
// that came earlier. False means that no request finished.
bool waitForRequest(SubscriptionDialog *dialog, const std::function<void()> &action) {
    QSignalSpy finished(dialog, &SubscriptionDialog::requestFinished);
    action();
    return finished.wait(10000) || finished.count() > 0;
}

} // namespace

// One server serves the whole run. Its faults and recorded requests are cleared before each test,
// but the data it holds, such as members, enrolments and ticks, stays. Tests that change data
// therefore use a fresh student or undo the change, and the demo student's expected numbers depend
// on that.
class TestCoursePages : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Numbers the fresh students, so that no two in a run share a phone number.
    int m_serial = 0;

    // The demo student: enrolled in courses 1 (3 of its 5 lessons ticked) and 3, not in 2.
    void signInStudent() { AccountFixture::signInDemoStudent(*m_server); }

    // A fresh student with no course, named "سلمى خالد".
    void signInFresh() {
        // The serial is padded to five digits: the first student gets 0794400001, the next
        // 0794400002. The numbers stay ten digits long up to serial 99999.
        const QString phone = QStringLiteral("07944%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        const qint64 id =
            m_server->createMember(phone, QStringLiteral("Secret@123"), QStringLiteral("سلمى خالد"));
        AccountFixture::signIn(*m_server, QString::number(id), phone, QStringLiteral("Secret@123"),
                               QStringLiteral("سلمى خالد"));
    }

    // Returns null when the route did not produce a course page. Otherwise it waits until loading
    // has ended, which a failed load does as well, so a caller that needs the course checks
    // course() too.
    CourseDetailsScreen *openDetails(AppFixture &app, const QVariantMap &arguments) {
        auto *screen = qobject_cast<CourseDetailsScreen *>(app.open(Routes::courseDetails, arguments));
        if (screen) AppFixture::waitFor([screen] { return !screen->isLoading(); });
        return screen;
    }

    // Opens course 2's enrolment dialog as a fresh student.
    SubscriptionDialog *dialogForCourse2(AppFixture &app) {
        // Signing in comes first: a signed-out visitor who clicks the main button gets the sign-in
        // prompt and not this dialog. A new student each time guarantees that course 2 is not yet
        // bought.
        signInFresh();
        CourseDetailsScreen *screen = openDetails(app, CourseRoute::details(2));
        if (!screen) return nullptr;
        AppFixture::click(screen->sideCard()->mainButton());
        return openDialog(app);
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        // Static, so it holds for the whole run: overlays appear and go without a transition that
        // tests would have to wait out.
        OverlayHost::setAnimationsEnabled(false);
        m_server = std::make_unique<TestServer>();
        // When this fails, Qt Test runs none of the tests, so they need not check the server
        // again.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // Qt Test calls this before every test and before every data row, so each row starts without
    // faults and with an empty request list.
    void init() {
        AppFixture::initTest();
        // A minute is longer than the ten-second waits used here, so a notice is still on screen
        // when lastNotice() reads it.
        AppSnackbar::setDisplayDuration(60000);
        // Short, so that undelivered ticks are retried quickly. Setting it here also undoes the
        // one-hour delay should the test that uses it stop halfway.
        LessonProgressQueue::setFirstRetryDelay(20ms);
        m_server->clearFaults();
        m_server->clearRequests();
    }

    // --- the course page ---

    void withoutArgumentsNothingIsFetched() {
        // With no course id in the arguments the page falls back to id 0, and that must not lead
        // to a request even for a signed-in student.
        signInStudent();
        AppFixture app;
        CourseDetailsScreen *screen = openDetails(app, {});
        QVERIFY(screen);
        // Absence can only be asserted once nothing is under way; a request still in flight would
        // not yet be counted.
        QVERIFY(AppFixture::waitUntilIdle());
        QCOMPARE(AppFixture::finishedReplies(QStringLiteral("/course-enrollments/check/0")), 0);
        QVERIFY(m_server->requests(QStringLiteral("/courses/0")).empty());
        // Nothing was loaded, so bar and banner keep their starting texts and the side card shows
        // the free price.
        QCOMPARE(screen->banner()->barTitle(), CourseBanner::kDefaultTitle);
        QCOMPARE(screen->banner()->title(), CourseBanner::kLoadingTitle);
        QVERIFY(screen->curriculumView()->emptyText()->isVisible());
        QCOMPARE(screen->sideCard()->priceText(), CourseSideCard::kFree);

        AppFixture::click(screen->sideCard()->mainButton());
        SubscriptionDialog *dialog = openDialog(app);
        QVERIFY(dialog);
        // The dialog opens all the same, with id 0 and a general phrase where the course's title
        // would stand.
        QCOMPARE(dialog->courseId(), 0);
        QVERIFY(app.findByText(CourseDetailsScreen::kThisCourse, dialog));
    }

    // An explicit isPurchased argument, true or false, decides the state; without it the server's
    // enrolment check does, and a signed-out visitor never counts as purchased.
    void purchaseStateRules_data() {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<QString>("button");
        QTest::newRow("enrolled, by id")
            << CourseRoute::details(1) << true << true << CourseSideCard::kLearnNow;
        // The id is accepted under either of two argument keys.
        QTest::newRow("enrolled, by courseId")
            << QVariantMap{{CourseRoute::kCourseId, 1}} << true << true << CourseSideCard::kLearnNow;
        QTest::newRow("not enrolled")
            << CourseRoute::details(2) << true << false << CourseSideCard::kSubscribe;
        QTest::newRow("isPurchased fixes it")
            << QVariantMap{{CourseRoute::kId, 2}, {CourseRoute::kIsPurchased, true}} << true << true
            << CourseSideCard::kLearnNow;
        // The demo student is enrolled in course 1, so only the argument can make this row show
        // the subscribe button.
        QTest::newRow("isPurchased false wins over enrolment")
            << QVariantMap{{CourseRoute::kId, 1}, {CourseRoute::kIsPurchased, false}} << true << false
            << CourseSideCard::kSubscribe;
        QTest::newRow("signed out") << CourseRoute::details(1) << false << false
                                    << CourseSideCard::kSubscribe;
    }
    void purchaseStateRules() {
        QFETCH(QVariantMap, arguments);
        QFETCH(bool, signedIn);
        QFETCH(bool, purchased);
        QFETCH(QString, button);
        // The signed-out row signs nobody in and so relies on init() having left no session
        // behind.
        if (signedIn) signInStudent();
        AppFixture app;
        CourseDetailsScreen *screen = openDetails(app, arguments);
        QVERIFY(screen);
        QVERIFY(screen->course().has_value());
        QCOMPARE(screen->isPurchased(), purchased);
        QCOMPARE(screen->sideCard()->mainText(), button);
        // The course id is optional; it can be dereferenced here because every row passes one and
        // the course has loaded.
        const QString check =
            QStringLiteral("/course-enrollments/check/") + QString::number(*screen->courseId());
        // A signed-in student's enrolment is checked with the server even when isPurchased already
        // settles the state, so this holds for the two rows that set it as well.
        if (signedIn) {
            QVERIFY(AppFixture::waitForReplies(check, 1));
        } else {
            // For a signed-out visitor the check must not be sent at all, which can only be told
            // once the network is idle.
            QVERIFY(AppFixture::waitUntilIdle());
            QCOMPARE(AppFixture::finishedReplies(check), 0);
        }
        // Lessons end in a tick when the course is the student's, in a lock otherwise.
        const CurriculumUnit *first = screen->curriculumView()->units().first();
        // Tick buttons exist exactly when the course counts as purchased, so an empty list must
        // match the negated flag.
        QCOMPARE(first->ticks().isEmpty(), !purchased);
        QVERIFY(first->isExpanded());
        QVERIFY(!screen->curriculumView()->units().last()->isExpanded());
    }

    void showsTheStudentsProgress() {
        signInStudent();
        AppFixture app;
        CourseDetailsScreen *screen = openDetails(app, CourseRoute::details(1));
        QVERIFY(screen);
        QCOMPARE(screen->sideCard()->progressText(), QStringLiteral("نسبة الإنجاز: 60%"));
        QCOMPARE(screen->sideCard()->countText(), QStringLiteral("3 / 5 مكتمل"));
        // The bar counts in thousandths: 3 of 5 lessons is 0.6, so 60% is 600. This relies on the
        // demo student still having three ticks.
        QCOMPARE(screen->sideCard()->barValue(), 600);
    }

    void aTickIsShownAtOnceKeptAndDelivered() {
        signInStudent();
        AppFixture app;
        CourseDetailsScreen *screen = openDetails(app, CourseRoute::details(1));
        QVERIFY(screen);
        CurriculumUnit *second = screen->curriculumView()->units().at(1);
        // Only an opened unit offers its ticks to be clicked, so the header comes first.
        AppFixture::click(second->headerButton());
        QVERIFY(second->isExpanded());
        LessonTickButton *tick = second->ticks().last();
        QVERIFY(!tick->isChecked());

        // The server is out of reach: the tick shows, and stays after the page is read again. (No
        // retries on their own meanwhile: the test says when the server is back.)
        LessonProgressQueue::setFirstRetryDelay(std::chrono::hours(1));
        // Only the progress path is cut off. The other requests are still answered, which lets the
        // page be read again while the tick is undelivered.
        TestServer::Fault offline;
        offline.path = kProgressPath;
        offline.drop = true;
        m_server->addFault(offline);
        AppFixture::click(tick);
        QVERIFY(tick->isChecked());
        // The count goes from 3 to 4 on the click itself, while delivery is impossible and the one
        // change waits in the queue.
        QCOMPARE(screen->sideCard()->countText(), QStringLiteral("4 / 5 مكتمل"));
        QCOMPARE(LessonProgressQueue::instance().pendingCount(), 1);

        // A new page reads the course from the server, which never received the tick, so 4 of 5
        // can only come from what the client kept.
        screen = openDetails(app, CourseRoute::details(1));
        QVERIFY(screen);
        QCOMPARE(screen->sideCard()->countText(), QStringLiteral("4 / 5 مكتمل"));

        // The fault has to go before the queue resumes. Clearing the recorded requests drops the
        // failed attempt, so that the count below covers only what is sent after the server is
        // back.
        m_server->clearFaults();
        m_server->clearRequests();
        LessonProgressQueue::setFirstRetryDelay(20ms);
        LessonProgressQueue::instance().resume();
        QVERIFY(AppFixture::waitFor([] { return LessonProgressQueue::instance().pendingCount() == 0; }));
        // Exactly one request: the tick is delivered once, not once per failed attempt or per
        // opened page.
        QCOMPARE(m_server->requests(kProgressPath).size(), size_t(1));
        const Json sent = m_server->lastBody(kProgressPath);
        QCOMPARE(sent["course_id"].get<qint64>(), 1);
        QCOMPARE(sent["completed"].get<bool>(), true);

        // Unticked again, for the tests that follow.
        screen = openDetails(app, CourseRoute::details(1));
        QVERIFY(screen);
        // The page is new, so its second unit is closed again and has to be opened before its tick
        // can be clicked.
        AppFixture::click(screen->curriculumView()->units().at(1)->headerButton());
        AppFixture::click(screen->curriculumView()->units().at(1)->ticks().last());
        // Waiting for the empty queue makes sure the server has the untick before the test ends;
        // the demo student is then back at 3 of 5.
        QVERIFY(AppFixture::waitFor([] { return LessonProgressQueue::instance().pendingCount() == 0; }));
    }

    void returningFromTheLessonsReadsTheTicksAgain() {
        signInStudent();
        AppFixture app;
        // The demo student is not enrolled in course 2, so the server's answer and the isPurchased
        // argument disagree, and the argument must still win after the refresh.
        CourseDetailsScreen *screen =
            openDetails(app, QVariantMap{{CourseRoute::kId, 2}, {CourseRoute::kIsPurchased, true}});
        QVERIFY(screen);
        // Created before leaving the page, so the refresh that follows the pop cannot slip past
        // it.
        QSignalSpy refreshed(screen, &CourseDetailsScreen::ticksRefreshed);
        AppFixture::click(screen->sideCard()->mainButton());
        QVERIFY(app.waitForTop(Routes::courseLearning));
        app.navigator()->pop();
        QVERIFY(refreshed.wait(10000));
        // Two replies in all: one from the first load and one from coming back.
        QVERIFY(AppFixture::waitForReplies(QStringLiteral("/course-enrollments/check/2"), 2));
        QVERIFY(screen->isPurchased()); // never turned back, though the server says not enrolled
    }

    // The main button leads a signed-out visitor to a prompt instead of the enrolment dialog, and
    // the prompt's button leads on to the login page.
    void signedOutVisitorsAreAskedToSignIn() {
        AppFixture app;
        CourseDetailsScreen *screen = openDetails(app, CourseRoute::details(2));
        QVERIFY(screen);
        AppFixture::click(screen->sideCard()->mainButton());
        OverlayHost *host = OverlayHost::of(app.root());
        QVERIFY(AppFixture::waitFor([host] { return qobject_cast<SignInPrompt *>(host->topmostContent()); }));
        // The cast is repeated because the polling lambda only reports that a prompt is on top and
        // does not hand it out.
        auto *prompt = qobject_cast<SignInPrompt *>(host->topmostContent());
        QVERIFY(app.findByText(CourseDetailsScreen::kPromptText, prompt));
        AppFixture::click(prompt->signInButton());
        QVERIFY(app.waitForTop(Routes::login));
    }

    // Works without signing in: the mark is stored on the device under a key ending in the course
    // id, so it is kept per course and not per student.
    void favouriteIsRememberedPerCourse() {
        AppFixture app;
        CourseDetailsScreen *screen = openDetails(app, CourseRoute::details(2));
        QVERIFY(screen);
        QVERIFY(!screen->isFavourite());
        AppFixture::click(screen->banner()->favouriteButton());
        QVERIFY(Preferences::flag(QStringLiteral("fav_course_2")));
        QCOMPARE(lastNotice(app), CourseDetailsScreen::kFavouriteAdded);
        // A newly opened page must read the stored mark, so the state does not live only in the
        // page that set it.
        screen = openDetails(app, CourseRoute::details(2));
        QVERIFY(screen->isFavourite());
        AppFixture::click(screen->banner()->favouriteButton());
        // The second argument is the value returned when nothing is stored. With true as the
        // fallback, a false result shows that the flag was cleared by writing false and not just
        // left missing.
        QVERIFY(!Preferences::flag(QStringLiteral("fav_course_2"), true));
        QCOMPARE(lastNotice(app), CourseDetailsScreen::kFavouriteRemoved);
    }

    void shareCopiesTheFiveLines() {
        AppFixture app;
        CourseDetailsScreen *screen = openDetails(app, CourseRoute::details(2));
        QVERIFY(screen);
        // The page has finished loading by now, which the text needs, since its first line carries
        // the course's title between asterisks and its last line ends in the course's own address.
        AppFixture::click(screen->banner()->shareButton());
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.first(),
                 QStringLiteral("🎓 تعرف على: *") + screen->course()->title() + QLatin1Char('*'));
        QVERIFY(lines.last().endsWith(QStringLiteral("courses/2")));
        QCOMPARE(lastNotice(app), CourseDetailsScreen::kShared);
    }

    // A failed first load says so and why, with a retry; no price or action made from defaults.
    void loadFailureShowsTheNoticeAndTheCause() {
        // Only the curriculum request fails here. The page has to treat the load as failed as a
        // whole, and so it keeps no course at all.
        m_server->addFault(QStringLiteral("/courses/2/curriculum"), 500);
        AppFixture app;
        CourseDetailsScreen *screen = openDetails(app, CourseRoute::details(2));
        QVERIFY(screen);
        // The notice is polled for and not read once, since it may come slightly after loading has
        // ended.
        QVERIFY(AppFixture::waitFor([&app] { return lastNotice(app) == CourseDetailsScreen::kLoadError; }));
        QVERIFY(!screen->course().has_value());
        QCOMPARE(screen->banner()->title(), CourseBanner::kFailedTitle);
        QVERIFY(screen->loadState()->isFailed());
        QCOMPARE(screen->loadState()->messageLabel()->text(),
                 LoadFailures::sentence(LoadFailure::ServerFailed));
        QVERIFY(screen->loadState()->retryButton()->isVisible());
        QVERIFY(!screen->sideCard()->isVisible());
    }

    // The flag removes header and footer but leaves the banner, and it does not make the course
    // count as purchased.
    void instructorModeHasNoHeaderOrFooter() {
        AppFixture app;
        CourseDetailsScreen *screen =
            openDetails(app, QVariantMap{{CourseRoute::kCourseId, 2}, {CourseRoute::kIsCaptainMode, true}});
        QVERIFY(screen);
        QVERIFY(!screen->header()->isVisible());
        QVERIFY(!screen->footer()->isVisible());
        QVERIFY(screen->banner()->isVisible());
        QVERIFY(!screen->isPurchased());
    }

    void laysOutSideBySideOnlyWhenWide() {
        AppFixture app({1280, 800});
        CourseDetailsScreen *screen = openDetails(app, CourseRoute::details(2));
        QVERIFY(screen);
        QVERIFY(screen->isSideBySide());
        // Resizing the open window must rearrange the page in place; the layout is not fixed when
        // the page opens.
        app.resize({700, 800});
        QVERIFY(AppFixture::waitFor([screen] { return !screen->isSideBySide(); }));
        // geometry() is relative to the side card's parent, so the curriculum's top is mapped into
        // that same widget before the two are compared. The card must end above the point where
        // the curriculum begins. mapTo needs that parent to be an ancestor of the curriculum view.
        QVERIFY(screen->sideCard()->geometry().bottom() <
                screen->curriculumView()->mapTo(screen->sideCard()->parentWidget(), QPoint(0, 0)).y());
    }

    // --- the enrolment dialog ---

    void aCodeOfSpacesDoesNothing() {
        AppFixture app;
        SubscriptionDialog *dialog = dialogForCourse2(app);
        QVERIFY(dialog);
        // Three spaces trim to nothing, so the dialog must stay on step 1 and send no request; it
        // shows no notice either.
        AppFixture::type(dialog->codeField()->lineEdit(), QStringLiteral("   "));
        AppFixture::click(dialog->nextButton());
        QVERIFY(AppFixture::waitUntilIdle());
        QVERIFY(m_server->requests(kCheckPath).empty());
        QCOMPARE(dialog->step(), 1);
        QVERIFY(lastNotice(app).isEmpty());
    }

    // The notice shown for each kind of refusal: the server's own message when there is one to
    // show, otherwise one of the dialog's fixed texts.
    void codeRefusals_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused with a message")
            << 200 << QByteArray("{\"valid\": false, \"message\": \"كود منتهي\"}")
            << QStringLiteral("كود منتهي");
        // The word "yes" is not the boolean true, so the code counts as refused, and with no
        // message in the answer the fixed text is shown.
        QTest::newRow("refused without one")
            << 200 << QByteArray("{\"valid\": \"yes\"}") << SubscriptionDialog::kInvalidCode;
        QTest::newRow("server refusal")
            << 400 << QByteArray("{\"message\": \"طلب غير صالح\"}") << QStringLiteral("طلب غير صالح");
        // Although valid is true, a first name that is a number makes the whole answer unreadable,
        // so the dialog reports a failed check and does not move on half filled.
        QTest::newRow("a member field of the wrong type")
            << 200 << QByteArray("{\"valid\": true, \"member\": {\"first_name\": 5}}")
            << SubscriptionDialog::kCheckFailed;
        // On a 500 the message in the body is not shown; the student sees the fixed text.
        QTest::newRow("server error") << 500 << QByteArray("{\"message\": \"Internal message trace\"}")
                                      << SubscriptionDialog::kCheckFailed;
    }
    void codeRefusals() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        AppFixture app;
        SubscriptionDialog *dialog = dialogForCourse2(app);
        QVERIFY(dialog);
        // The fault replaces the server's answer for this path. It is added before the click,
        // since the check is sent from there.
        m_server->addFault(kCheckPath, status, Json::parse(body.toStdString()));
        AppFixture::type(dialog->codeField()->lineEdit(), QStringLiteral("ABC-1"));
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->nextButton()); }));
        QCOMPARE(lastNotice(app), notice);
        QCOMPARE(dialog->step(), 1);
        // The typed code stays and the dialog is no longer busy, so the student can correct the
        // code and try again.
        QCOMPARE(dialog->codeField()->text(), QStringLiteral("ABC-1"));
        QVERIFY(!dialog->isBusy());
    }

    void anAcceptedCodeFillsTheFieldsFromItsOwner() {
        AppFixture app;
        SubscriptionDialog *dialog = dialogForCourse2(app);
        QVERIFY(dialog);
        // No fault is set here, so the server itself checks a real coupon.
        const QString code = m_server->createCoupon();
        AppFixture::type(dialog->codeField()->lineEdit(), QStringLiteral("  ") + code + QStringLiteral(" "));
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->nextButton()); }));
        QCOMPARE(dialog->step(), 2);
        // The code was typed with spaces around it and must reach the server without them.
        QCOMPARE(QString::fromStdString(m_server->lastBody(kCheckPath)["coupon_code"].get<std::string>()),
                 code);
        // The full name "سلمى خالد" is split over the two fields.
        QCOMPARE(dialog->firstNameField()->text(), QStringLiteral("سلمى"));
        QCOMPARE(dialog->lastNameField()->text(), QStringLiteral("خالد"));

        // Back, everything kept; a second code whose owner is unknown leaves the fields as they are.
        dialog->firstNameField()->setText(QStringLiteral("سلمى المعدلة"));
        AppFixture::click(dialog->backButton());
        QCOMPARE(dialog->step(), 1);
        QCOMPARE(dialog->codeField()->text().trimmed(), code);
        // Valid but with no owner: the check passes, and the edited first name must not be
        // overwritten.
        m_server->addFault(kCheckPath, 200, Json{{"valid", true}, {"member", nullptr}});
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->nextButton()); }));
        QCOMPARE(dialog->step(), 2);
        QCOMPARE(dialog->firstNameField()->text(), QStringLiteral("سلمى المعدلة"));

        // A third answer with an owner fills them again.
        m_server->clearFaults();
        m_server->addFault(
            kCheckPath, 200,
            Json{{"valid", true}, {"member", {{"first_name", "ليلى"}, {"university", nullptr}}}});
        AppFixture::click(dialog->backButton());
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->nextButton()); }));
        QCOMPARE(dialog->firstNameField()->text(), QStringLiteral("ليلى"));
        // The answer names an owner but gives no last name, so that field is emptied. An owner
        // replaces the earlier values as a whole, and "خالد" must not stay beside another person's
        // first name.
        QCOMPARE(dialog->lastNameField()->text(), QString());
    }

    void confirmingNeedsTheTermsAndAName() {
        AppFixture app;
        SubscriptionDialog *dialog = dialogForCourse2(app);
        QVERIFY(dialog);
        // Any code is accepted and no owner is given, so the name fields are not filled and the
        // test decides what they hold.
        m_server->addFault(kCheckPath, 200, Json{{"valid", true}, {"member", nullptr}});
        AppFixture::type(dialog->codeField()->lineEdit(), QStringLiteral("X-1"));
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->nextButton()); }));
        QCOMPARE(dialog->step(), 2);

        AppFixture::type(dialog->firstNameField()->lineEdit(), QStringLiteral("سلمى"));
        // The name is there but the box is not ticked, so the dialog asks for the terms.
        AppFixture::click(dialog->confirmButton());
        QCOMPARE(lastNotice(app), SubscriptionDialog::kTermsRequired);

        // Now the reverse: the terms are ticked and the name is empty, and no enrolment may be
        // sent.
        dialog->firstNameField()->setText(QString());
        AppFixture::click(dialog->termsBox());
        QVERIFY(dialog->termsBox()->isChecked());
        AppFixture::click(dialog->confirmButton());
        QVERIFY(AppFixture::waitUntilIdle());
        QVERIFY(m_server->requests(kEnrolPath).empty());

        // One space is a name here; it is sent trimmed, and the server's refusal is shown.
        AppFixture::type(dialog->firstNameField()->lineEdit(), QStringLiteral(" "));
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->confirmButton()); }));
        const Json sent = m_server->lastBody(kEnrolPath);
        QCOMPARE(sent["first_name"].get<std::string>(), std::string());
        QCOMPARE(sent["agree_terms"].get<bool>(), true);
        QCOMPARE(lastNotice(app), QStringLiteral("الحقل «الاسم الأول» مطلوب")); // the server's own words
        QCOMPARE(dialog->step(), 2);
    }

    void enrolmentFailureWithoutAnAnswerShowsTheFallback() {
        AppFixture app;
        SubscriptionDialog *dialog = dialogForCourse2(app);
        QVERIFY(dialog);
        // The owner's first name fills the field, so only the terms are still needed before
        // confirming.
        m_server->addFault(kCheckPath, 200, Json{{"valid", true}, {"member", {{"first_name", "سلمى"}}}});
        AppFixture::type(dialog->codeField()->lineEdit(), QStringLiteral("X-1"));
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->nextButton()); }));
        AppFixture::click(dialog->termsBox());
        // The connection is dropped without an answer, so there are no server words to show and
        // the dialog must use its own text. The name stays in place for another try.
        TestServer::Fault drop;
        drop.path = kEnrolPath;
        drop.drop = true;
        m_server->addFault(drop);
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->confirmButton()); }));
        QCOMPARE(lastNotice(app), SubscriptionDialog::kEnrolFailed);
        QCOMPARE(dialog->firstNameField()->text(), QStringLiteral("سلمى"));
    }

    void enrollingReopensThePagePurchased() {
        AppFixture app;
        SubscriptionDialog *dialog = dialogForCourse2(app);
        QVERIFY(dialog);
        // A real coupon and no faults: the server truly enrols the student, which the purchased
        // state on the reopened page depends on.
        AppFixture::type(dialog->codeField()->lineEdit(), m_server->createCoupon());
        QVERIFY(waitForRequest(dialog, [dialog] { AppFixture::click(dialog->nextButton()); }));
        AppFixture::click(dialog->termsBox());
        // The page before and the page after have the same route, so waiting for that route alone
        // could be met by the old page. The QPointer turns null once the old page is destroyed,
        // which shows that what is on top afterwards is new.
        QPointer<Page> before = app.top();
        AppFixture::click(dialog->confirmButton());
        QVERIFY(AppFixture::waitFor([&] { return before.isNull(); }));
        QVERIFY(app.waitForTop(Routes::courseDetails));
        auto *screen = qobject_cast<CourseDetailsScreen *>(app.top());
        QVERIFY(screen);
        QVERIFY(AppFixture::waitFor([screen] { return !screen->isLoading(); }));
        QVERIFY(screen->isPurchased());
        QCOMPARE(screen->sideCard()->mainText(), CourseSideCard::kLearnNow);
        QCOMPARE(lastNotice(app), QStringLiteral("تم الاشتراك في المادة بنجاح"));
        // Depth 1 means that the new page took the old one's place; had it been pushed on top,
        // going back would lead to the page still offering the subscription.
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // --- my courses ---

    void myCoursesListsSearchesAndReloads() {
        signInStudent();
        AppFixture app;
        auto *screen = qobject_cast<MyCoursesScreen *>(app.open(Routes::myCourses));
        QVERIFY(screen);
        QVERIFY(AppFixture::waitFor([screen] { return !screen->isLoading(); }));
        // The demo student is enrolled in courses 1 and 3, hence two.
        QCOMPARE(screen->courses().size(), 2);
        QCOMPARE(screen->model()->rowCount(), 2);

        const QString first = screen->courses().first().title();
        AppFixture::type(screen->searchField()->lineEdit(), first.left(3));
        // Three letters may match the other title too, so only the first hit is fixed.
        QVERIFY(screen->shownCourses().size() >= 1);
        QCOMPARE(screen->shownCourses().first().title(), first);
        screen->setSearchText(QStringLiteral("لا يوجد شيء بهذا الاسم"));
        QVERIFY(screen->emptyState()->isVisible());
        QVERIFY(!screen->grid()->isVisible());
        // The search is cleared so that the grid holds both courses again before a card is opened
        // by its index.
        screen->setSearchText(QString());

        // A card opens the details purchased; coming back reads the list once more, without placeholders.
        screen->openCourse(0);
        QVERIFY(app.waitForTop(Routes::courseDetails));
        QCOMPARE(app.top()->arguments().value(CourseRoute::kIsPurchased), QVariant(true));
        app.navigator()->pop();
        // One reply from the first load and one from coming back.
        QVERIFY(AppFixture::waitForReplies(kMyCoursesPath, 2));
        QCOMPARE(screen->grid()->placeholderCount(), 0);
        QCOMPARE(screen->model()->rowCount(), 2);
    }

    void myCoursesSearchIgnoresLatinCase() {
        // A fault with status 200 serves as a canned answer. It is set before the page opens,
        // because the list is requested during opening.
        m_server->addFault(
            kMyCoursesPath, 200,
            Json::array({{{"id", 1}, {"title", "Physics"}}, {{"id", 3}, {"title", "Chemistry"}}}));
        signInStudent();
        AppFixture app;
        auto *screen = qobject_cast<MyCoursesScreen *>(app.open(Routes::myCourses));
        QVERIFY(AppFixture::waitFor([screen] { return !screen->isLoading(); }));
        // "PHY" has to match "Physics", which leaves one of the two courses.
        screen->setSearchText(QStringLiteral("PHY"));
        QCOMPARE(screen->shownCourses().size(), 1);
        QCOMPARE(screen->shownCourses().first().title(), QStringLiteral("Physics"));
        // A course without a teacher shows the platform's teacher and no price.
        QCOMPARE(screen->model()->card(0).teacherName, MyCoursesScreen::kPlatformTeacher);
        // The answer held no price, so the label is empty and does not claim that the course is
        // free.
        QCOMPARE(screen->model()->card(0).priceLabel, QString());
    }

    // A failed load is not "no courses": the block gives the cause and a retry, nothing else.
    void myCoursesFailureShowsTheCauseNotTheEmptyTexts() {
        m_server->addFault(kMyCoursesPath, 500);
        signInStudent();
        AppFixture app;
        auto *screen = qobject_cast<MyCoursesScreen *>(app.open(Routes::myCourses));
        QVERIFY(AppFixture::waitFor([screen] { return !screen->isLoading(); }));
        QVERIFY(screen->loadState()->isFailed());
        QVERIFY(screen->loadState()->isVisible());
        QCOMPARE(screen->loadState()->messageLabel()->text(),
                 LoadFailures::sentence(LoadFailure::ServerFailed));
        // The retry button must be there, and the empty state must not, since the student may well
        // have courses that could not be read.
        QVERIFY(screen->loadState()->retryButton()->isVisible());
        QVERIFY(!screen->emptyState()->isVisible());
        QVERIFY(!app.visibleTexts(screen).contains(MyCoursesScreen::kEmpty));
        // The cause stands in the page itself, so no passing notice is shown, unlike on the course
        // page, which shows both.
        QVERIFY(lastNotice(app).isEmpty());
    }
};

// Supplies main() with a QApplication and runs the private slots of the class as tests, once per
// row where a _data slot exists.
QTEST_MAIN(TestCoursePages)
#include "tst_course_pages.moc"
