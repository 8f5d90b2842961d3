// The instructor's pages inside the dashboard frame: courses, announcements, withdrawals and the
// instructor's own profile, against the stand-in server.

#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/routes/route_names.h"
#include "core/test_control.h"
#include "core/theme/app_theme.h"
#include "core/theme/contrast.h"
#include "core/utils/picture_check.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/picture_chooser.h"
#include "features/captain/pages/announcement_page.h"
#include "features/captain/pages/captain_courses_page.h"
#include "features/captain/pages/profile_page.h"
#include "features/captain/pages/withdraw_page.h"
#include "features/captain/widgets/announcement_card.h"
#include "features/captain/widgets/balance_card.h"
#include "features/captain/widgets/busy_button.h"
#include "features/captain/widgets/captain_dashboard_screen.h"
#include "features/captain/widgets/captain_dialogs.h"
#include "features/captain/widgets/profile_cover.h"
#include "features/captain/widgets/sidebar_content.h"
#include "features/captain/widgets/withdrawal_row.h"
#include "features/catalogue/widgets/course_grid_model.h"
#include "ui/app_fixture.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

using Json = TestServer::Json;

namespace {
const QString kCourses = QStringLiteral("/captain/courses");
const QString kAnnouncements = QStringLiteral("/captain/announcements");
const QString kWithdrawals = QStringLiteral("/captain/withdrawals");
const QString kStats = QStringLiteral("/captain/stats");
const QString kMethods = QStringLiteral("/payment-methods");
// The path ends in the same id that signIn() stores for the user, so a fault or request on it
// concerns the signed-in instructor's own record.
const QString kMember = QStringLiteral("/members/2");
const QString kDemoName = QStringLiteral("أحمد المدرب");

// The value has to be a JSON string: get<std::string>() throws for a number, a null or a missing
// field. Pass it only fields known to be text, such as titles and stored paths.
QString text(const Json &value) {
    return QString::fromStdString(value.get<std::string>());
}
} // namespace

// One server lives for the whole run, while each page test builds its own AppFixture. init()
// clears the server's faults and request log and signs in again, but does not replace the server,
// so tests compare with values they read from it or from the page rather than with fixed counts.
// Opening a page starts its load, so a fault meant for the first load has to be added before
// open(); later faults are followed by refresh() or by a click on the retry button.
class TestCaptainPages : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Holds the files given to the picture chooser and removes them when the test object goes.
    // Data rows that use the same file name overwrite each other's file.
    QTemporaryDir m_dir;

    // The demo instructor (member 2), signed in with a real token.
    void signIn() {
        // Several tests rely on these exact values: the name is what the sidebar and a failed save
        // must show, and the photo path is what must remain stored when an upload does not replace
        // it.
        AuthHelper::SignIn user;
        user.id = QStringLiteral("2");
        user.name = kDemoName;
        user.phone = QString::fromLatin1(TestServer::captainPhone);
        user.role = Roles::captain;
        user.photo = QStringLiteral("/uploads/seed/teacher-1.png");
        user.bio = QStringLiteral("نبذة");
        user.specialty = QStringLiteral("رياضيات");
        // The token comes from the running server, so requests the tests make themselves with
        // AuthHelper::token() are accepted like the page's own.
        user.token = QString::fromLatin1(
            m_server->signIn(QString::fromLatin1(TestServer::captainPhone), TestServer::captainPassword));
        // login() is a coroutine. waitFor() runs an event loop until it has finished, so the
        // signed-in state is in place before a test opens its first page.
        QCoro::waitFor(AuthHelper::login(user));
    }

    // Opens a route and waits for the first load to end, so the caller can check loaded content at
    // once. Gives null when the route shows a page of another type, which is why several tests
    // verify the pointer first.
    template <typename P> static P *open(AppFixture &app, const QString &route) {
        auto *page = qobject_cast<P *>(app.open(route));
        if (page) AppFixture::waitFor([page] { return !page->isLoading(); });
        return page;
    }

    // A fault answering one method of a path with a status and a JSON body.
    static TestServer::Fault answer(const QString &path, const char *method, int status, const Json &body) {
        // Naming the method matters where one path serves both reading and writing. A fault on
        // POST to the announcements, for example, leaves the GET that fills the page to the server
        // itself.
        TestServer::Fault fault;
        fault.path = path;
        fault.method = QString::fromLatin1(method);
        fault.status = status;
        fault.body = body;
        return fault;
    }

    // The body of the newest request of `method` to `path` (the page may have asked again since).
    Json lastBodyOf(const QString &path, const char *method = "POST") {
        // Walks the log from its end and skips other methods, because a successful POST is
        // followed by a GET that reloads the list on the same path. Gives a null JSON value when
        // nothing matches.
        const Json requests = m_server->requests(path);
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if ((*it)["method"] == method) return TestServer::bodyOf(*it);
        return Json();
    }

    static QStringList notices(AppFixture &app) { return AppSnackbar::visibleMessages(app.root()); }
    // Polls rather than looking once, because a notice appears only after the server's answer has
    // come back through the event loop. notices() alone is a snapshot, fit for checking that
    // nothing is shown after a wait.
    static bool noticeShown(AppFixture &app, const QString &notice) {
        return AppFixture::waitFor([&] { return notices(app).contains(notice); });
    }

    // Polls the topmost overlay until it is a D. An overlay of another type on top does not count,
    // and the result is null if no D appears before the wait gives up.
    template <typename D> static D *dialog(AppFixture &app) {
        D *found = nullptr;
        AppFixture::waitFor([&] {
            found = qobject_cast<D *>(OverlayHost::of(app.root())->topmostContent());
            return found != nullptr;
        });
        return found;
    }

    static QStringList comboItems(const QComboBox *box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

    // A picture file (or any bytes) the stand-in file dialog answers with.
    QString writeFile(const QString &name, const QByteArray &bytes) {
        // The QFile closes when it goes out of scope, which flushes the bytes to disk before the
        // caller can use the path. The name and the content are independent, so a file called .png
        // may hold plain text.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // Writes a real 40 by 30 PNG, so the file gets past the page's check for being a picture and
    // the upload is actually sent.
    QString writePicture(const QString &name) {
        const QString path = m_dir.filePath(name);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path, "PNG");
        return path;
    }

private Q_SLOTS:
    // Runs once, before the first test. If a check fails here, Qt Test runs none of the test
    // functions, so none of them has to ask whether the server is up.
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_dir.isValid());
    }
    // Runs before each test function and again before each data row. Faults are cleared before
    // signIn(), so a fault left by the previous row cannot answer the sign-in request.
    void init() {
        AppFixture::initTest();
        // A minute is longer than a test should take, so a notice cannot vanish between appearing
        // and being looked for. It also gives weight to the checks that no notice is shown, since
        // an earlier one would still be there.
        AppSnackbar::setDisplayDuration(60000);
        m_server->clearFaults();
        m_server->clearRequests();
        signIn();
    }
    // Qt Test calls this after a failed test as well, so the long duration does not outlive the
    // test that needed it.
    void cleanup() { AppSnackbar::setDisplayDuration(0); }

    // ---- Courses ----

    void coursesOpenInInstructorMode() {
        AppFixture app;
        auto *page = open<CaptainCoursesPage>(app, Routes::captainCourses);
        QVERIFY(page);
        // The expected cards come from asking the server directly with the same token, so the test
        // follows whatever courses the server holds. More than one is required because the second
        // card is opened below.
        const Json answer = m_server->call("GET", kCourses, Json(), AuthHelper::token()->toLatin1()).body;
        QVERIFY(answer.size() > 1);
        QCOMPARE(page->model()->rowCount(), int(answer.size()));
        QCOMPARE(page->model()->card(0).title, text(answer[0]["title"]));
        QVERIFY(page->grid()->isVisible());
        QVERIFY(!page->emptyLabel()->isVisible());

        // The second card is used so that a page which always opened the first course would fail.
        page->grid()->activateCard(1);
        QVERIFY(app.waitForTop(Routes::courseDetails));
        // The whole argument map is compared, so a missing or additional key fails as well as a
        // wrong value. The id is put in as a 64-bit integer, like the one the page is expected to
        // pass.
        const QVariantMap expected{{QStringLiteral("courseId"), qint64(answer[1]["id"].get<qint64>())},
                                   {QStringLiteral("isPurchased"), true},
                                   {QStringLiteral("isCaptainMode"), true}};
        QCOMPARE(app.top()->arguments(), expected);
    }

    void courseCardFallbacks() {
        // The record has only an id and a price, and the price is text. The missing teacher gets
        // the platform's own label, the missing title and picture become empty strings, and "7.5"
        // is shown with the currency after it.
        m_server->addFault(kCourses, 200, Json::parse(R"([{"id": 5, "price": "7.5"}])"));
        AppFixture app;
        auto *page = open<CaptainCoursesPage>(app, Routes::captainCourses);
        const CourseCard &card = page->model()->card(0);
        QCOMPARE(card.teacherName, QStringLiteral("مُعلم منصة تيلفارا"));
        QCOMPARE(card.title, QString());
        QCOMPARE(card.priceLabel, QStringLiteral("7.5 د.أ"));
        QCOMPARE(card.picture, QString());
    }

    // An empty answer says so; a failure keeps what was shown and offers to try again.
    void coursesEmptyAndStale() {
        // One page goes through four states in turn: an empty answer, a good one, a failed one and
        // a retry. An empty list is a successful answer, so it shows the label and no stale band.
        m_server->addFault(kCourses, 200, Json::array());
        AppFixture app;
        auto *page = open<CaptainCoursesPage>(app, Routes::captainCourses);
        QVERIFY(page->emptyLabel()->isVisible());
        QCOMPARE(page->emptyLabel()->text(), QStringLiteral("لا توجد دورات حالياً"));
        QVERIFY(!page->grid()->isVisible());
        QVERIFY(!page->staleBand()->isVisible());

        m_server->clearFaults();
        page->refresh();
        // Waiting for rows as well as for the end of loading keeps the wait from succeeding on the
        // old, empty state before the refresh has brought anything.
        QVERIFY(app.waitFor([page] { return !page->isLoading() && page->model()->rowCount() > 0; }));
        // Kept to prove that the failed refresh below leaves the same number of cards in place
        // instead of clearing the grid.
        const int shown = page->model()->rowCount();

        m_server->addFault(kCourses, 500, Json{{"message", "عطل"}});
        page->refresh();
        QVERIFY(app.waitFor([page] { return !page->isLoading() && page->isStale(); }));
        QVERIFY(page->staleBand()->isVisible());
        QCOMPARE(page->model()->rowCount(), shown);
        QVERIFY(page->grid()->isVisible());
        // The failed load is reported by the band alone. A notice on top of it would tell the user
        // the same thing twice.
        QVERIFY(notices(app).isEmpty());

        m_server->clearFaults();
        // With the fault gone, the button must start a new load by itself; nothing else in the
        // test asks for one.
        AppFixture::click(page->staleBand()->retryButton());
        QVERIFY(app.waitFor([page] { return !page->isLoading() && !page->isStale(); }));
        QVERIFY(!page->staleBand()->isVisible());
    }

    // The rows sit on both sides of the two limits: 1001 gives four columns and 1000 gives two,
    // 701 still gives two and 700 gives one. The limits themselves belong to the smaller layout.
    void courseColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1001") << 1001 << 4;
        QTest::newRow("1000") << 1000 << 2;
        QTest::newRow("701") << 701 << 2;
        QTest::newRow("700") << 700 << 1;
    }
    void courseColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The window is wider than the largest width tested, so the grid can be given 1001 pixels
        // beside the rest of the frame. The columns are expected to follow the grid's own width,
        // not the window's.
        AppFixture app({1600, 800});
        auto *page = open<CaptainCoursesPage>(app, Routes::captainCourses);
        page->grid()->setFixedWidth(width);
        // The new width takes effect when the layout events are handled, so the count is polled
        // instead of read straight after the resize.
        QTRY_COMPARE(page->grid()->columns(), columns);
        QCOMPARE(page->grid()->aspectRatio(), CaptainCoursesPage::kCardAspect);
    }

    // ---- Announcements ----

    // To one course, then to all: the body, the confirmation and the refreshed list.
    void publishToOneCourseAndToAll() {
        AppFixture app;
        auto *page = open<AnnouncementPage>(app, Routes::captainAnnouncements);
        QVERIFY(page);
        QComboBox *target = page->targetBox();
        // Entry 0 addresses all students and the entries after it are courses, with the course id
        // as item data. The test needs at least one course to choose.
        QVERIFY(target->count() > 1);
        QCOMPARE(target->itemText(0), QStringLiteral("جميع الطلاب"));
        const QString course = target->itemText(1);
        const qint64 courseId = target->itemData(1).toLongLong();

        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user. The signal is therefore sent by hand, so a page that listens to it sees the choice
        // as well.
        target->setCurrentIndex(1);
        Q_EMIT target->activated(1);
        AppFixture::type(page->titleField(), QStringLiteral("موعد"));
        page->contentField()->setPlainText(QStringLiteral("مراجعة يوم الخميس"));
        AppFixture::click(page->submitButton());
        auto *done = dialog<DoneDialog>(app);
        QVERIFY(done);
        QVERIFY(app.findByText(AnnouncementPage::confirmationText(course), done));
        const Json body = lastBodyOf(kAnnouncements);
        // Comparing the dumped bodies checks the full set of fields at once. It also tells a
        // numeric course_id from the same digits sent as text, because only the latter is dumped
        // in quotes.
        QCOMPARE(
            QString::fromStdString(body.dump()),
            QString::fromStdString(
                Json{{"course_id", courseId}, {"title", "موعد"}, {"content", "مراجعة يوم الخميس"}}.dump()));
        AppFixture::click(done->button());
        // Publishing reloads the list, so the new announcement and the emptied form are checked
        // only when that load is over.
        QVERIFY(app.waitFor([page] { return !page->isLoading(); }));
        QCOMPARE(page->titleField()->text(), QString());
        QCOMPARE(page->contentField()->toPlainText(), QString());
        QCOMPARE(target->currentText(), course); // the chosen course stays
        // The list is newest first: the announcement just published has to be at the front, and
        // its card has to be the first one in the section.
        QCOMPARE(page->announcements().front().title, std::optional(QStringLiteral("موعد")));
        QCOMPARE(page->previousSection()->findChildren<AnnouncementCard *>().first()->courseTag()->text(),
                 course);

        target->setCurrentIndex(0);
        Q_EMIT target->activated(0);
        AppFixture::type(page->titleField(), QStringLiteral("للجميع"));
        page->contentField()->setPlainText(QStringLiteral("نص"));
        AppFixture::click(page->submitButton());
        done = nullptr;
        QVERIFY(app.waitFor([&] {
            done = qobject_cast<DoneDialog *>(OverlayHost::of(app.root())->topmostContent());
            return done != nullptr;
        }));
        QVERIFY(app.findByText(AnnouncementPage::confirmationText(QStringLiteral("جميع الطلاب")), done));
        // An announcement for all students is marked by leaving course_id out altogether, not by
        // sending a null or zero.
        QVERIFY(!lastBodyOf(kAnnouncements).contains("course_id"));
    }

    // The column "sent" says whether a POST should leave the page. Rows with an empty field stop
    // at the page's own check, and the others reach the server and show its message after the
    // page's prefix.
    void publishRefusals_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no title") << ""
                                  << "نص" << false << AnnouncementPage::kMissing;
        QTest::newRow("no content") << "عنوان"
                                    << "" << false << AnnouncementPage::kMissing;
        QTest::newRow("server refuses")
            << "عنوان"
            << "نص" << true << AnnouncementPage::kFailed + QStringLiteral("الإعلان مرفوض");
        // Spaces are characters: such a title is sent as it is (and refused by the server here).
        QTest::newRow("three spaces")
            << "   "
            << "نص" << true << AnnouncementPage::kFailed + QStringLiteral("الإعلان مرفوض");
    }
    void publishRefusals() {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(bool, sent);
        QFETCH(QString, notice);
        // The fault is set for the rows that should send nothing too. If the page sent one of them
        // by mistake, the server's message would appear in place of kMissing and the count below
        // would be 1.
        m_server->addFault(answer(kAnnouncements, "POST", 400,
                                  Json{{"message", "الإعلان مرفوض"}, {"errorCode", "INVALID_FIELD"}}));
        AppFixture app;
        auto *page = open<AnnouncementPage>(app, Routes::captainAnnouncements);
        AppFixture::type(page->titleField(), title);
        page->contentField()->setPlainText(content);
        AppFixture::click(page->submitButton());
        QVERIFY(noticeShown(app, notice));
        // Waits until nothing is running, so that a request sent late would still be in the log
        // when the POSTs are counted.
        QVERIFY(app.waitUntilIdle());
        int posts = 0;
        // Only POSTs are counted, because the page reads its list with a GET on the same path.
        for (const Json &request : m_server->requests(kAnnouncements))
            posts += request["method"] == "POST";
        QCOMPARE(posts, sent ? 1 : 0);
        if (sent) QCOMPARE(text(lastBodyOf(kAnnouncements)["title"]), title);
        // After a refusal the form must be usable again with its text intact, so the user can
        // correct it and send once more.
        QVERIFY(!page->isSubmitting());
        QVERIFY(!page->submitButton()->isBusy());
        QCOMPARE(page->titleField()->text(), title);
        QCOMPARE(page->contentField()->toPlainText(), content);
    }

    void publishedListStates() {
        // Only the GET is answered here. With nothing published, the section is hidden together
        // with its heading, rather than shown empty.
        m_server->addFault(answer(kAnnouncements, "GET", 200, Json::array()));
        AppFixture app;
        auto *page = open<AnnouncementPage>(app, Routes::captainAnnouncements);
        QVERIFY(!page->previousSection()->isVisible());
        QVERIFY(!app.findByText(AnnouncementPage::kPrevious));

        m_server->clearFaults();
        // The first record has no course_title at all and the second has it as null. Both must get
        // the general tag, so an absent and a null course mean the same to the card.
        m_server->addFault(
            answer(kAnnouncements, "GET", 200,
                   Json::parse(R"([{"title": "t", "content": "c"}, {"title": "u", "course_title": null}])")));
        page->refresh();
        QVERIFY(app.waitFor([page] { return !page->isLoading() && page->announcements().size() == 2; }));
        QVERIFY(page->previousSection()->isVisible());
        for (AnnouncementCard *card : page->previousSection()->findChildren<AnnouncementCard *>())
            QCOMPARE(card->courseTag()->text(), QStringLiteral("عام"));

        // A failed fetch keeps both lists and says they may be old.
        m_server->addFault(kCourses, 503, Json{{"message", "x"}});
        // Only the courses fail this time; the announcements are still answered by the fault
        // above. One failed fetch is enough to mark the whole page stale.
        page->refresh();
        QVERIFY(app.waitFor([page] { return !page->isLoading() && page->isStale(); }));
        QCOMPARE(page->announcements().size(), std::size_t(2));
        QVERIFY(page->staleBand()->isVisible());
        QVERIFY(page->targetBox()->count() > 1);
        QVERIFY(notices(app).isEmpty());
    }

    // ---- Withdrawals ----

    void methodsAndHistoryRows() {
        // Active means 1 or true. B with 0, C with false and D without the field are left out, so
        // A and E remain, followed by the page's own entry for another method.
        m_server->addFault(kMethods, 200, Json::parse(R"([{"name": "A", "is_active": 1},
            {"name": "B", "is_active": 0}, {"name": "C", "is_active": false}, {"name": "D"},
            {"name": "E", "is_active": true}])"));
        // The two rows differ on purpose: the amount is text in one and a number in the other, and
        // created_at comes with and without a time. Both must end up in the same format.
        m_server->addFault(kWithdrawals, 200, Json::parse(R"([
            {"status": "on hold", "method": "m", "amount": "5", "created_at": "2025-01-02T10:00:00Z"},
            {"status": "completed", "method": "n", "amount": 7.5, "created_at": "2025-03-04"}])"));
        AppFixture app;
        auto *page = open<WithdrawPage>(app, Routes::captainWithdraw);
        QCOMPARE(comboItems(page->methodBox()), (QStringList{"A", "E", "أخرى"}));
        // No method is chosen beforehand; the user has to pick one before a request can be sent.
        QCOMPARE(page->methodBox()->currentIndex(), -1);

        const QList<WithdrawalRow *> rows = page->findChildren<WithdrawalRow *>();
        QCOMPARE(rows.size(), 2);
        // "on hold" is a status the row does not know, and it falls back to the label for a
        // refused request in orange. "completed" gets its own label in green. The minus sign
        // stands at the end of the amount's string.
        QCOMPARE(rows[0]->titleLabel()->text(), QStringLiteral("سحب أرباح - m"));
        QCOMPARE(rows[0]->dateLabel()->text(), QStringLiteral("2025-01-02"));
        QCOMPARE(rows[0]->amountLabel()->text(), QStringLiteral("5 د.أ-"));
        QCOMPARE(rows[0]->statusBadge()->text(), QStringLiteral("مرفوض"));
        QCOMPARE(rows[0]->statusBadge()->property("variant").toString(), QStringLiteral("dashOrange"));
        QCOMPARE(rows[1]->dateLabel()->text(), QStringLiteral("2025-03-04"));
        QCOMPARE(rows[1]->amountLabel()->text(), QStringLiteral("7.5 د.أ-"));
        QCOMPARE(rows[1]->statusBadge()->text(), QStringLiteral("مكتمل"));
        QCOMPARE(rows[1]->statusBadge()->property("variant").toString(), QStringLiteral("dashGreen"));
        QVERIFY(!page->noHistoryLabel()->isVisible());
    }

    // "أخرى" with a description: the request, the confirmation, the emptied form, the new row.
    void requestWithTheOtherMethod() {
        AppFixture app;
        auto *page = open<WithdrawPage>(app, Routes::captainWithdraw);
        // The test asks for 1 from the server's own figures, without a faked balance, so it first
        // makes sure that there is enough to withdraw.
        QVERIFY(page->stats().balanceValue() >= 1);
        // No amount is given for what waits: never a "calculating" that stays for ever.
        QCOMPARE(page->balanceCard()->pendingLabel()->text(), QStringLiteral("—"));
        QCOMPARE(page->balanceCard()->pendingLabel()->toolTip(), QStringLiteral("قيد المراجعة"));
        QVERIFY(!page->descriptionField()->isVisible());
        // The description field belongs to this one method: it is hidden before the choice and
        // visible after it.
        page->selectMethod(WithdrawPage::kOther);
        QVERIFY(page->descriptionField()->isVisible());
        AppFixture::type(page->descriptionField(), QStringLiteral("حوالة"));
        AppFixture::type(page->amountField(), QStringLiteral("1"));
        AppFixture::type(page->accountField(), QStringLiteral("JO12 3456"));
        AppFixture::click(page->submitButton());
        auto *done = dialog<DoneDialog>(app);
        QVERIFY(done);
        QVERIFY(app.findByText(QStringLiteral("تم إرسال الطلب بنجاح"), done));
        const Json body = lastBodyOf(kWithdrawals);
        // The typed "1" has to be sent as the number 1.0, not as text. The method is the chosen
        // entry and the description joined with " - ", which the history row shows again after the
        // reload.
        QCOMPARE(
            QString::fromStdString(body.dump()),
            QString::fromStdString(
                Json{{"amount", 1.0}, {"method", "أخرى - حوالة"}, {"account_details", "JO12 3456"}}.dump()));
        AppFixture::click(done->button());
        QVERIFY(app.waitFor([page] { return !page->isLoading(); }));
        // A request that went through empties the whole form, including the method, which returns
        // to no choice. The refusal tests check the opposite, that what was typed stays.
        QCOMPARE(page->amountField()->text(), QString());
        QCOMPARE(page->accountField()->text(), QString());
        QCOMPARE(page->descriptionField()->text(), QString());
        QCOMPARE(page->selectedMethod(), std::optional<QString>());
        QCOMPARE(page->methodBox()->currentIndex(), -1);
        // The reload puts the new request first, still marked as being processed.
        const QList<WithdrawalRow *> rows = page->findChildren<WithdrawalRow *>();
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first()->titleLabel()->text(), QStringLiteral("سحب أرباح - أخرى - حوالة"));
        QCOMPARE(rows.first()->statusBadge()->text(), QStringLiteral("قيد المعالجة"));
    }

    // Checked before anything is sent, against a balance of 100.00 given as text.
    void requestChecks_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("notice"); // empty: sent
        // An empty method means that the test never calls selectMethod(), so the box keeps its
        // initial state of no choice.
        QTest::newRow("no method") << ""
                                   << "10"
                                   << "079" << WithdrawPage::kMissing;
        QTest::newRow("no account") << "A"
                                    << "10"
                                    << "" << WithdrawPage::kMissing;
        QTest::newRow("other without description") << "أخرى"
                                                   << "10"
                                                   << "079" << WithdrawPage::kMissing;
        QTest::newRow("zero") << "A"
                              << "0"
                              << "079" << WithdrawPage::kBadAmount;
        QTest::newRow("negative") << "A"
                                  << "-5"
                                  << "079" << WithdrawPage::kBadAmount;
        QTest::newRow("not a number") << "A"
                                      << "abc"
                                      << "079" << WithdrawPage::kBadAmount;
        // Some number parsers accept "inf" as a value. It has to be refused as a bad amount, and
        // not reach the comparison with the balance.
        QTest::newRow("infinite") << "A"
                                  << "inf"
                                  << "079" << WithdrawPage::kBadAmount;
        // Together with the next row this fixes the limit: 100.01 is above the balance of 100.00
        // and is refused, while 100 equals it and is allowed.
        QTest::newRow("a cent above") << "A"
                                      << "100.01"
                                      << "079" << WithdrawPage::kOverBalance;
        QTest::newRow("all of it") << "A"
                                   << "100"
                                   << "079" << QString();
        // The digits and the decimal sign are the Arabic ones and read as 12.5, which is below
        // 100, so the request is sent.
        QTest::newRow("Arabic digits") << "A"
                                       << "١٢٫٥"
                                       << "079" << QString();
    }
    void requestChecks() {
        QFETCH(QString, method);
        QFETCH(QString, amount);
        QFETCH(QString, account);
        QFETCH(QString, notice);
        // The balance is faked so that the limits in the data rows hold whatever the server's own
        // figures are at this point.
        m_server->addFault(kStats, 200, Json{{"balance", "100.00"}, {"withdrawn", "0.00"}});
        m_server->addFault(kMethods, 200, Json::parse(R"([{"name": "A", "is_active": 1}])"));
        // What the server says does not matter here: only whether the page sent anything.
        m_server->addFault(answer(kWithdrawals, "POST", 201, Json{{"message", "ok"}}));
        AppFixture app;
        auto *page = open<WithdrawPage>(app, Routes::captainWithdraw);
        if (!method.isEmpty()) page->selectMethod(method);
        AppFixture::type(page->amountField(), amount);
        AppFixture::type(page->accountField(), account);
        AppFixture::click(page->submitButton());
        // An empty notice marks the rows that must go through. They end here, because the checks
        // below are about a form that was stopped before sending.
        if (notice.isEmpty()) {
            QVERIFY(dialog<DoneDialog>(app));
            QCOMPARE(text(lastBodyOf(kWithdrawals)["method"]), QStringLiteral("A"));
            return;
        }
        QVERIFY(noticeShown(app, notice));
        QVERIFY(app.waitUntilIdle());
        // The history is loaded from the same path with GET, so the log may hold requests; a
        // request of another method would mean that the check came too late.
        for (const Json &request : m_server->requests(kWithdrawals))
            QVERIFY(request["method"] == "GET");
        QCOMPARE(page->amountField()->text(), amount);
        QCOMPARE(page->accountField()->text(), account);
    }

    // The page's check passes (its figures are old) but the server's does not: its message shows
    // and nothing typed is lost.
    void serverRefusalIsShown() {
        // Only the figures are faked, so 999999 against a shown balance of 999999.00 passes the
        // page's check. The POST is left to the server, which compares it with the real balance
        // and refuses.
        m_server->addFault(kStats, 200, Json{{"balance", "999999.00"}, {"withdrawn", "0.00"}});
        AppFixture app;
        auto *page = open<WithdrawPage>(app, Routes::captainWithdraw);
        // The method is taken from what the page loaded, so the test does not depend on the names
        // the server offers.
        page->selectMethod(page->methods().first());
        AppFixture::type(page->amountField(), QStringLiteral("999999"));
        AppFixture::type(page->accountField(), QStringLiteral("079"));
        AppFixture::click(page->submitButton());
        QVERIFY(
            noticeShown(app, WithdrawPage::kFailed + QStringLiteral("عذراً، المبلغ يتجاوز رصيدك الحالي!")));
        QVERIFY(!page->isSubmitting());
        QCOMPARE(page->amountField()->text(), QStringLiteral("999999"));
        QCOMPARE(page->selectedMethod(), std::optional(page->methods().first()));
    }

    void walletStaleAndEmpty() {
        m_server->addFault(kWithdrawals, 200, Json::array());
        AppFixture app;
        auto *page = open<WithdrawPage>(app, Routes::captainWithdraw);
        QVERIFY(page->noHistoryLabel()->isVisible());
        // The text is remembered so that the failed refresh can be shown to leave the balance as
        // it was.
        const QString balance = page->balanceCard()->balanceLabel()->text();
        QVERIFY(balance.endsWith(QStringLiteral(" د.أ")));

        // Only the payment methods fail. The page still counts as stale as a whole, while the card
        // keeps its figures and no notice appears.
        m_server->addFault(kMethods, 500, Json{{"message", "x"}});
        page->refresh();
        QVERIFY(app.waitFor([page] { return !page->isLoading() && page->isStale(); }));
        QVERIFY(page->staleBand()->isVisible());
        QCOMPARE(page->balanceCard()->balanceLabel()->text(), balance);
        QVERIFY(notices(app).isEmpty());
    }

    // ---- Profile ----

    void profileTexts_data() {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("joined");
        // An empty name and a null one differ. With "", the displayed name falls back to the user
        // name, but the note keeps the empty name and ends in a bare full stop; with null, both
        // use "u". An empty specialty gives way to the role, and a date that cannot be read
        // becomes "not specified".
        QTest::newRow("empty name with a user name")
            << QByteArray(
                   R"({"name": "", "username": "u", "specialty": "", "role": "معلم", "created_at": "x"})")
            << "u"
            << "معلم"
            << "الجهة الأكاديمية المسجلة في النظام كخلفية لـ ."
            << "غير محدد";
        QTest::newRow("null name")
            << QByteArray(R"({"name": null, "username": "u", "created_at": "2024-03-05T10:00:00"})") << "u"
            << "معلم"
            << "الجهة الأكاديمية المسجلة في النظام كخلفية لـ u."
            << "5 مارس 2024";
        // An empty record reaches the last fallback of each text: a general title for the name,
        // the standard role, "this member" in the note and an unspecified date.
        QTest::newRow("nothing") << QByteArray("{}") << "كابتن"
                                 << "معلم"
                                 << "الجهة الأكاديمية المسجلة في النظام كخلفية لـ هذا العضو."
                                 << "غير محدد";
    }
    void profileTexts() {
        QFETCH(QByteArray, member);
        // These are static functions of the record, so no page or server answer is involved. QTEST
        // compares each result with the data column named beside it.
        const CaptainMember record = CaptainMember::fromJson(Json::parse(member.constData()));
        QTEST(ProfilePage::displayName(record), "name");
        QTEST(ProfilePage::roleLine(record), "line");
        QTEST(ProfilePage::universityNote(record), "note");
        QTEST(ProfilePage::joinedText(record), "joined");
    }

    void profileShowsTheRecord() {
        m_server->addFault(answer(kMember, "GET", 200,
                                  Json{{"name", "ليلى"},
                                       {"photo", "/uploads/p.png"},
                                       {"banner", "https://cdn.example/b.jpg"},
                                       {"phone", "0791"},
                                       {"bio", ""}}));
        AppFixture app;
        auto *page = open<ProfilePage>(app, Routes::profile);
        QVERIFY(page);
        QCOMPARE(page->cover()->nameLabel()->text(), QStringLiteral("ليلى"));
        // A path starting with a slash is completed with the server's origin, while the banner
        // below is already a full address and has to stay unchanged.
        QCOMPARE(page->cover()->photoButton()->image()->address(), m_server->origin() + "/uploads/p.png");
        QCOMPARE(page->cover()->banner(), QStringLiteral("https://cdn.example/b.jpg"));
        // The empty bio shows the no-bio text. The record also leaves out other fields, which show
        // as unspecified in two grammatical forms, so both are looked for.
        for (const QString &shown : {QStringLiteral("0791"), QStringLiteral("غير محدد"), ProfilePage::kNoBio,
                                     QStringLiteral("غير محددة")})
            QVERIFY2(app.findByText(shown, page), qPrintable(shown));
    }

    // Saving changes the record on screen, the stored signed-in state and the frame's user block.
    void editSavesAndTheFrameFollows() {
        AppFixture app({1280, 800});
        // The frame surrounds the page and is separate from it. It is fetched here so the test can
        // see its sidebar follow a change made on the page.
        auto *frame = qobject_cast<CaptainDashboardScreen *>(app.root()->frame());
        QVERIFY(frame);
        auto *page = open<ProfilePage>(app, Routes::profile);
        QVERIFY(page);
        QTRY_COMPARE(frame->sidebar()->nameLabel()->text(), kDemoName);
        AppFixture::click(page->editButton());
        auto *edit = dialog<ProfileEditDialog>(app);
        QVERIFY(edit);
        QCOMPARE(edit->nameField()->text(), page->member()->name.value_or(QString()));
        // The spaces around the new name are there on purpose: the name must be sent, shown and
        // stored exactly as typed, without trimming.
        edit->nameField()->setText(QStringLiteral(" اسم جديد "));
        edit->governorateField()->clear();
        edit->specialtyField()->clear();
        edit->bioField()->clear();
        AppFixture::click(edit->saveButton());
        QVERIFY(noticeShown(app, ProfilePage::kSaved));
        // Cleared fields are sent as empty strings. Leaving them out would give the server no sign
        // that the old values should go.
        QCOMPARE(
            QString::fromStdString(lastBodyOf(kMember, "PATCH").dump()),
            QString::fromStdString(
                Json{{"name", " اسم جديد "}, {"governorate", ""}, {"specialty", ""}, {"bio", ""}}.dump()));
        // The dialog closes by itself after a successful save, so the overlay host has to be empty
        // before the page is examined.
        QTRY_VERIFY(OverlayHost::of(app.root())->layerCount() == 0);
        QCOMPARE(page->cover()->nameLabel()->text(), QStringLiteral(" اسم جديد "));
        QCOMPARE(frame->sidebar()->nameLabel()->text(), QStringLiteral(" اسم جديد "));
        QCOMPARE(AuthHelper::name(), std::optional(QStringLiteral(" اسم جديد ")));
        // The name is read from the stored preferences too, so a change kept in memory but never
        // written down would fail.
        QCOMPARE(Preferences::text(QStringLiteral("user_name")), std::optional(QStringLiteral(" اسم جديد ")));
        // No bio or specialty any more: the profile is no longer complete.
        QCOMPARE(Preferences::flag(QStringLiteral("is_profile_complete")), false);
    }

    void failedSaveKeepsTheDialog() {
        // Only the PATCH is refused; the GET that loads the profile still works, so there is a
        // record to edit.
        m_server->addFault(answer(kMember, "PATCH", 400, Json{{"message", "الاسم طويل"}}));
        AppFixture app;
        auto *page = open<ProfilePage>(app, Routes::profile);
        // Read from the page instead of assumed, because the server is shared and another test
        // saves a different name to this member.
        const QString before = page->cover()->nameLabel()->text();
        AppFixture::click(page->editButton());
        auto *edit = dialog<ProfileEditDialog>(app);
        edit->nameField()->setText(QStringLiteral("اسم"));
        AppFixture::click(edit->saveButton());
        QVERIFY(noticeShown(app, ProfilePage::kSaveFailed + QStringLiteral("الاسم طويل")));
        // The notice may appear a moment before the button is released, so the end of the busy
        // state is waited for.
        QVERIFY(app.waitFor([edit] { return !edit->saveButton()->isBusy(); }));
        // Compares the pointer itself: the same dialog must still be on top, not a new one opened
        // in its place with the text lost.
        QCOMPARE(OverlayHost::of(app.root())->topmostContent(), static_cast<QWidget *>(edit));
        QCOMPARE(edit->nameField()->text(), QStringLiteral("اسم"));
        QCOMPARE(page->cover()->nameLabel()->text(), before);
        QCOMPARE(AuthHelper::name(), std::optional(kDemoName));
    }

    // A new photo reaches the frame at once; a new cover stays on the page.
    void uploadsReplaceThePictures_data() {
        QTest::addColumn<bool>("photo");
        QTest::newRow("photo") << true;
        QTest::newRow("cover") << false;
    }
    void uploadsReplaceThePictures() {
        QFETCH(bool, photo);
        const QString file = writePicture(QStringLiteral("new.png"));
        // The chooser answers with this file instead of opening a file dialog, which would block
        // the test waiting for a user.
        PictureChooser::setStandIn([file] { return std::optional(file); });
        AppFixture app({1280, 800});
        auto *frame = qobject_cast<CaptainDashboardScreen *>(app.root()->frame());
        auto *page = open<ProfilePage>(app, Routes::profile);
        const QString path = kMember + (photo ? QStringLiteral("/avatar") : QStringLiteral("/banner"));
        // Holding the answer keeps the upload under way for as long as the test needs. Without it
        // the busy layer could come and go before the checks looked at it. The sequence is hold,
        // click, wait until held, check, release.
        m_server->holdAnswers(path);
        if (photo)
            AppFixture::click(page->cover()->photoButton());
        else
            AppFixture::click(page->cover()->coverButton());
        QVERIFY(m_server->waitUntilHeld(path));
        QVERIFY(page->isUploading());
        QVERIFY(page->busyLayer()->isVisible());
        m_server->release(path);
        QVERIFY(noticeShown(app, photo ? ProfilePage::kPhotoSaved : ProfilePage::kCoverSaved));
        QVERIFY(!page->busyLayer()->isVisible());
        // The new path is read back from the server, since it is the server that names the stored
        // file. It must lie under /uploads/ and not contain the local name "new".
        const QString stored = text(m_server->call("GET", kMember, Json(), AuthHelper::token()->toLatin1())
                                        .body[photo ? "photo" : "banner"]);
        QVERIFY(stored.startsWith(QStringLiteral("/uploads/")));
        QVERIFY(!stored.contains(QStringLiteral("new")));
        if (photo) {
            QCOMPARE(page->cover()->photoButton()->image()->address(), m_server->origin() + stored);
            QCOMPARE(AuthHelper::photo(), std::optional(stored));
            // The sidebar is given the path as stored, while the page's picture holds the full
            // address with the origin. It is polled because the frame is told of the change
            // separately from the page.
            QTRY_COMPARE(frame->sidebar()->avatar()->address(), stored);
        } else {
            QCOMPARE(page->cover()->banner(), m_server->origin() + stored);
            // A cover is not part of the signed-in state, so the stored photo has to be the one
            // from signIn().
            QCOMPARE(AuthHelper::photo(), std::optional(QStringLiteral("/uploads/seed/teacher-1.png")));
        }
    }

    // The bytes also select the case. Empty means a real picture and a 200 answer that names no
    // file; "x" means a real picture and a 413; anything else is written as it is into a file
    // named .png.
    void uploadsRefusedOrAnsweredOddly_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("sent");
        QTest::newRow("text named .png")
            << QByteArray("not a picture") << PictureCheck::kNotAPicture << false;
        // A 200 without a path still counts as saved. With no new address to show, the page keeps
        // the picture it had.
        QTest::newRow("answer without a picture") << QByteArray() << ProfilePage::kPhotoSaved << true;
        QTest::newRow("server refuses") << QByteArray("x") << ProfilePage::kUploadFailed + "كبيرة" << true;
    }
    void uploadsRefusedOrAnsweredOddly() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, notice);
        QFETCH(bool, sent);
        const QString path = kMember + QStringLiteral("/avatar");
        const QString file = bytes.isEmpty() || bytes == "x" ? writePicture(QStringLiteral("p.png"))
                                                             : writeFile(QStringLiteral("fake.png"), bytes);
        PictureChooser::setStandIn([file] { return std::optional(file); });
        if (bytes.isEmpty()) m_server->addFault(path, 200, Json{{"message", "ok"}});
        if (bytes == "x")
            m_server->addFault(path, 413, Json{{"message", "كبيرة"}, {"errorCode", "FILE_TOO_LARGE"}});
        AppFixture app;
        auto *page = open<ProfilePage>(app, Routes::profile);
        // The address shown before the upload. In all three rows it must be the same afterwards,
        // both for the refusals and for the answer without a path.
        const QString shown = page->cover()->photoButton()->image()->address();
        AppFixture::click(page->cover()->photoButton());
        QVERIFY(noticeShown(app, notice));
        QVERIFY(app.waitUntilIdle());
        // The text file is stopped by its content despite its name, so nothing is sent; the other
        // two rows send exactly one request.
        QCOMPARE(m_server->requests(path).size(), std::size_t(sent ? 1 : 0));
        QCOMPARE(page->cover()->photoButton()->image()->address(), shown);
        QCOMPARE(AuthHelper::photo(), std::optional(QStringLiteral("/uploads/seed/teacher-1.png")));
        QVERIFY(!page->isUploading());
    }

    // No record yet: the page says why it has none (not "not found") and offers to try again; a
    // later failure keeps the record.
    void profileFailureThenStale() {
        // The first load fails, so there is no older record to fall back on. That is a different
        // state from stale: the band is marked failed and the cover stays hidden.
        m_server->addFault(answer(kMember, "GET", 500, Json{{"message", "عطل"}}));
        AppFixture app;
        auto *page = open<ProfilePage>(app, Routes::profile);
        QVERIFY(!page->notFoundLabel()->isVisible());
        QVERIFY(page->staleBand()->isVisible());
        QVERIFY(page->staleBand()->isFailed());
        // The sentence comes from the kind of failure, here a server error, and not from the
        // message in the answer's body.
        QCOMPARE(page->staleBand()->messageLabel()->text(),
                 LoadFailures::sentence(LoadFailure::ServerFailed));
        QVERIFY(page->staleBand()->retryButton()->isVisible());
        QVERIFY(!page->cover()->isVisible());

        m_server->clearFaults();
        AppFixture::click(page->staleBand()->retryButton());
        // member() is empty until a record has arrived, so it is part of the condition along with
        // the end of loading.
        QVERIFY(app.waitFor([page] { return !page->isLoading() && page->member(); }));
        QVERIFY(page->cover()->isVisible());
        QVERIFY(!page->staleBand()->isVisible());

        // Now the record loads and only the figures fail. The page becomes stale but keeps the
        // cover, which it could not do in the first part.
        m_server->addFault(kStats, 500, Json{{"message", "عطل"}});
        page->refresh();
        QVERIFY(app.waitFor([page] { return !page->isLoading() && page->isStale(); }));
        QVERIFY(page->cover()->isVisible());
        QVERIFY(page->staleBand()->isVisible());
        QVERIFY(notices(app).isEmpty());
    }

    // The tinted tags (states, figures, course names) and the danger action read at 4.5:1 or more on
    // what they are painted on, in both themes: measured on the pixels drawn.
    void tagsReadInBothThemes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tagsReadInBothThemes() {
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark, false);
        // The two statuses are there to have differently tinted badges measured in the same theme.
        m_server->addFault(kWithdrawals, 200, Json::parse(R"([{"status": "completed", "amount": 1},
            {"status": "pending", "amount": 2}])"));
        AppFixture app({1280, 800});
        // The fill at the middle of the start edge, a little inside the rounded corners; the text is
        // the pixel that stands out most from it.
        const auto check = [](QWidget *tag) {
            // A failed check inside the lambda leaves only the lambda. The test is marked as
            // failed, but the tags after this one are still measured, so one run reports them
            // together.
            QVERIFY(tag->isVisible());
            // Drawn over the card it sits on (the theme's surface), as on screen.
            QImage image(tag->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(AppTheme::instance()->colors().surface);
            // DrawChildren without DrawWindowBackground leaves the window background out, so the
            // surface colour filled in above shows through a translucent tint.
            tag->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // The start edge is the right one here. For a tag 60 by 20 pixels the sample is at
            // (54, 10).
            const QColor fill = image.pixelColor(image.width() - 6, image.height() / 2);
            // 1 is the lowest contrast ratio there is, that of a colour with itself. Pixels on the
            // edge of a letter are blends of text and fill, so taking the highest ratio finds the
            // full text colour.
            qreal best = 1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    best = std::max(best, Contrast::ratio(image.pixelColor(x, y), fill));
            QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1 \"%2\": %3:1")
                                                 .arg(tag->property("variant").toString(),
                                                      tag->property("text").toString())
                                                 .arg(best, 0, 'f', 2)));
        };
        auto *wallet = open<WithdrawPage>(app, Routes::captainWithdraw);
        QVERIFY(app.waitUntilIdle());
        const QList<WithdrawalRow *> rows = wallet->findChildren<WithdrawalRow *>();
        QCOMPARE(rows.size(), 2);
        for (WithdrawalRow *row : rows)
            check(row->statusBadge());
        check(wallet->submitButton());

        auto *profile = open<ProfilePage>(app, Routes::profile);
        QVERIFY(app.waitUntilIdle()); // laid out
        int pills = 0;
        // The tags are recognised by a variant starting with "dash"; the muted one is left out.
        // The count of three afterwards keeps the test from passing because no label matched.
        for (QLabel *label : profile->findChildren<QLabel *>())
            if (label->property("variant").toString().startsWith(QStringLiteral("dash")) &&
                label->property("variant") != QStringLiteral("dashMuted")) {
                check(label);
                ++pills;
            }
        QCOMPARE(pills, 3);
        check(profile->signOutButton());
        check(profile->editButton());
        // The theme object is shared by the whole process, so it is set back to light for the
        // tests that run after this one.
        AppTheme::instance()->setDark(false, false);
    }

    // Every control of each page is reachable by Tab and has a name.
    void keyboardAndNames_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("courses") << Routes::captainCourses;
        QTest::newRow("announcements") << Routes::captainAnnouncements;
        QTest::newRow("withdraw") << Routes::captainWithdraw;
        QTest::newRow("profile") << Routes::profile;
    }
    void keyboardAndNames() {
        QFETCH(QString, route);
        AppFixture app({1280, 800});
        // Cast to the pages' common base, which supplies tabOrder(), so one test serves the four
        // routes.
        auto *page = qobject_cast<DashboardPage *>(app.open(route));
        QVERIFY(page);
        QVERIFY(app.waitUntilIdle());
        const QList<QWidget *> order = page->tabOrder();
        QVERIFY(!order.isEmpty());
        for (QWidget *control : order) {
            // The accessible name comes first. Without one, a button may be known by its own text,
            // but another kind of control counts as unnamed. A name of spaces alone is refused as
            // well.
            const QString name = control->accessibleName().isEmpty()
                                     ? (qobject_cast<QAbstractButton *>(control)
                                            ? qobject_cast<QAbstractButton *>(control)->text()
                                            : QString())
                                     : control->accessibleName();
            QVERIFY2(!name.trimmed().isEmpty(), control->metaObject()->className());
        }
        // Tab walks the page's controls in that order.
        order.first()->setFocus(Qt::TabFocusReason);
        // Each Tab goes to the control that has the focus at that moment, so the walk fails at the
        // first step that leaves the listed order. A control that keeps Tab for itself, as a plain
        // text editor does by default, would stop it here.
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order.at(i));
        }
    }
};

// Creates the application object before the test object and then runs the private slots. The moc
// include after it is needed because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestCaptainPages)
#include "tst_captain_pages.moc"
