/*
 * Tests the profile page against a running test server: how it shows a record, works out course
 * figures, saves a university or a picture, and copes with refusals and late answers. A typical
 * test creates a member, signs in through the server and stores that sign-in in AuthHelper, which
 * the page reads when it opens. Faults are set on the server beforehand, either to make a call
 * fail or to give a made-up record. Only then is the page opened, as it goes to sign-in without a
 * stored member. Results are checked on the widgets, in AuthHelper and in the requests the server
 * recorded.
 */
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/test_control.h"
#include "core/utils/picture_check.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/bottom_message_bar.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/picture_chooser.h"
#include "features/profile/pages/profile_screen.h"
#include "features/profile/widgets/profile_dialogs.h"
#include "features/profile/widgets/profile_widgets.h"
#include "features/shell/widgets/custom_header.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using Json = TestServer::Json;

namespace {

// What a test needs to act as the member without the page: the id builds server paths, and the
// token goes with direct calls.
struct Member {
    QString id;
    QString phone;
    QByteArray token;
};

// Ids come as JSON values but are needed as text, both for paths and for the stored sign-in.
QString str(const Json &value) {
    return json::textOf(value);
}

} // namespace

class TestProfile : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Keeps counting across tests, so each new student has a phone of their own, starting with
    // 0794400001.
    int m_serial = 0;
    // Holds the files offered for upload and is deleted together with them when the test object
    // goes.
    QTemporaryDir m_dir;

    // Signs `phone` in through the server and stores the signed-in state as the sign-in page does.
    Member signIn(const QString &phone, const QString &password) {
        // Uses the same device id and name that startProcess() gets, so the server sees this call
        // and the app as one device.
        const TestServer::Reply reply = m_server->call("POST", QStringLiteral("/auth/login"),
                                                       {{"identity", phone.toStdString()},
                                                        {"password", password.toStdString()},
                                                        {"deviceId", "test-desktop-1"},
                                                        {"deviceType", "desktop"},
                                                        {"deviceName", "TEST-PC"}});
        // Stops the run outright: QVERIFY returns without a value, so it cannot be used in a
        // function that returns one, and nothing after a failed sign-in would make sense.
        if (reply.status != 200) qFatal("sign-in failed: %s", reply.rawBody.constData());
        const Json &member = reply.body.at("member");
        AuthHelper::SignIn user;
        user.id = str(member.at("id"));
        // Deliberately unlike the names given to the server, so a page that shows the right name
        // must have taken it from the loaded record and not from the stored sign-in.
        user.name = QStringLiteral("x");
        user.phone = phone;
        user.role = QStringLiteral("طالب");
        user.token = QString::fromStdString(reply.body.at("accessToken").get<std::string>());
        // Blocks until the sign-in is stored, so that a page opened right afterwards finds it.
        QCoro::waitFor(AuthHelper::login(user));
        return {user.id, phone, user.token->toLatin1()};
    }

    // Creates the member and signs in with the same password. The record starts with no
    // university, courses or picture, which several tests count on.
    Member freshStudent(const QString &name = QStringLiteral("ريم")) {
        const QString phone = QStringLiteral("07944%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        m_server->createMember(phone, QStringLiteral("Secret@123"), name);
        return signIn(phone, QStringLiteral("Secret@123"));
    }

    // Returns null when another page came up instead. It waits for loading to end but not for it
    // to succeed, so tests of failures use it too, and summary() may still be empty on return.
    ProfileScreen *openProfile(AppFixture &app) {
        auto *profile = qobject_cast<ProfileScreen *>(app.open(Routes::profile));
        if (profile) AppFixture::waitFor([profile] { return !profile->isLoading(); });
        return profile;
    }

    // A fault with status 200 serves as a made-up answer. It is limited to GET, so a PATCH to the
    // same path still reaches the real handler.
    void answerMember(const Member &member, const Json &record) {
        TestServer::Fault fault;
        fault.path = QStringLiteral("/members/") + member.id;
        fault.method = QStringLiteral("GET");
        fault.status = 200;
        fault.body = record;
        m_server->addFault(fault);
    }

    // Reading and saving a member share one path, so the requests have to be told apart by method.
    int requestsTo(const QString &path, const QString &method) {
        int count = 0;
        for (const Json &request : m_server->requests(path))
            if (QString::fromStdString(request.value("method", std::string())) == method) ++count;
        return count;
    }

    // Writes a real 16 by 16 picture. Qt picks the format from the file name's ending, so the name
    // passed in needs a picture suffix.
    QString picture(const char *name) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = m_dir.filePath(QLatin1String(name));
        image.save(path);
        return path;
    }

    // The dialog opens through the event loop after the click, so this polls the topmost layer.
    // The cast is made afresh each time and gives null while there is no layer or another kind of
    // content is on top.
    static UniversityDialog *universityDialog(AppFixture &app) {
        UniversityDialog *dialog = nullptr;
        AppFixture::waitFor([&] {
            dialog = qobject_cast<UniversityDialog *>(OverlayHost::of(app.root())->topmostContent());
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = AccountFixture::startProcess(QStringLiteral("test-desktop-1"), QStringLiteral("TEST-PC"));
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    void init() {
        AccountFixture::reset(*m_server);
        // Sixty seconds outlasts the waits in these tests, so a notice is still there when it is
        // looked for, and a check for no notice cannot pass because one has already expired.
        AppSnackbar::setDisplayDuration(60000);
        BottomMessageBar::setMinimumDisplayDuration(60000);
    }
    void cleanup() { AppSnackbar::setDisplayDuration(0); }

    // No sign-in is made here. The page must hand over to sign-in by replacing itself, hence depth
    // 1, and without any notice.
    void withoutMemberIdTheSignInPageTakesItsPlace() {
        AppFixture app;
        app.open(Routes::profile);
        QVERIFY(app.waitForTop(Routes::login));
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
    }

    // The shown name is the record's name, else its user name, else a fixed word. Each row drops
    // one more field to reach the next step.
    void recordFallbacks_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone"); // empty: no phone line under the name
        QTest::newRow("name") << QByteArray(
                                     R"({"name": "ريم علي", "username": "reem", "phone": "0791112222"})")
                              << "ريم علي"
                              << "0791112222";
        QTest::newRow("user name") << QByteArray(R"({"username": "reem", "phone": "0791112222"})") << "reem"
                                   << "0791112222";
        QTest::newRow("neither, no phone") << QByteArray(R"({"university": null})") << "طالب"
                                           << "";
    }

    void recordFallbacks() {
        QFETCH(QByteArray, record);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        const Member member = freshStudent();
        // The record is kept as UTF-8 bytes in the table and parsed only here, so a row can leave
        // a field out altogether or set it to null.
        answerMember(member, Json::parse(record.toStdString()));
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        QVERIFY(profile && profile->profile());
        QCOMPARE(profile->nameLabel()->text(), name);
        QCOMPARE(profile->nameRow()->value(), name);
        // Without a phone the label under the name disappears, while the phone row stays and is
        // merely empty.
        QCOMPARE(profile->phoneLabel()->isVisible(), !phone.isEmpty());
        QCOMPARE(profile->phoneRow()->value(), phone);
        QCOMPARE(profile->universityRow()->value(), QStringLiteral("غير محدد"));
        QCOMPARE(profile->governorateRow()->value(), QStringLiteral("غير محدد"));
        // A new student has no courses, so the figure is a known zero and not the dash shown when
        // courses cannot be read.
        QCOMPARE(profile->enrolledFigure()->value(), QStringLiteral("0"));
        QVERIFY(!profile->avatar()->image()); // no picture: the profile icon
    }

    void serverPicturePathIsLoadedFromTheOrigin() {
        const Member member = freshStudent();
        answerMember(member, {{"name", "ريم"}, {"photo", "/uploads/a.png"}});
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        QVERIFY(profile && profile->avatar()->image());
        // The record holds only a path; the page must put the server's origin in front before it
        // can load the picture.
        QCOMPARE(profile->avatar()->image()->resolvedAddress(),
                 m_server->origin() + QStringLiteral("/uploads/a.png"));
        // The header shows the same picture from now on.
        QCOMPARE(AuthHelper::photo(), std::optional<QString>(QStringLiteral("/uploads/a.png")));
    }

    void figuresComeFromTheCoursesAndTicks() {
        const Member student = signIn(QString::fromLatin1(TestServer::studentPhone),
                                      QString::fromLatin1(TestServer::studentPassword));
        // Works out the expected figures from the server's own data instead of fixed numbers, so
        // they hold whatever lessons the demo courses contain.
        const Json courses = m_server->call("GET", "/course-enrollments/my-courses", {}, student.token).body;
        QCOMPARE(courses.size(), size_t(2));
        // The demo student has ticked some lessons of one course and none of the other.
        QList<int> lessonCounts, tickCounts;
        // The ids stay in curriculum order. The restoring loop at the end depends on this: it
        // takes the first tickCounts lessons as those that were ticked at the start and unticks
        // the rest.
        QList<QList<qint64>> lessonIds;
        for (const Json &course : courses) {
            const QString id = str(course.at("id"));
            QList<qint64> ids;
            const Json curriculum =
                m_server->call("GET", "/courses/" + id + "/curriculum", {}, student.token).body;
            for (const Json &unit : curriculum.at("units"))
                for (const Json &lesson : unit.at("lessons"))
                    ids.append(lesson.at("id").get<qint64>());
            lessonIds.append(ids);
            lessonCounts.append(int(ids.size()));
            tickCounts.append(int(m_server->call("GET", "/course-enrollments/check/" + id, {}, student.token)
                                      .body["completed_lesson_ids"]
                                      .size()));
        }
        // The mean of the two course percentages, not the share of all lessons, and rounded once
        // at the end. With 2 of 4 and 0 of 5 ticked it is (50 + 0) / 2 = 25, whereas 2 of 9
        // lessons would give 22.
        const int expectedMean =
            qRound((100.0 * tickCounts[0] / lessonCounts[0] + 100.0 * tickCounts[1] / lessonCounts[1]) / 2);
        // Guards the test itself: with no ticks at all the expected mean would be 0, and the page
        // could show that without having counted anything.
        QVERIFY(tickCounts[0] + tickCounts[1] > 0);
        {
            // Confined to a block so that this app is gone before the ticks change; the second one
            // below then loads everything afresh.
            AppFixture app;
            ProfileScreen *profile = openProfile(app);
            QVERIFY(profile);
            QCOMPARE(profile->enrolledFigure()->value(), QStringLiteral("2"));
            // The summary needs further requests for each course, so it can arrive after the page
            // itself has finished loading.
            QTRY_VERIFY_WITH_TIMEOUT(profile->summary().has_value(), 10000);
            QCOMPARE(profile->completedFigure()->value(), QStringLiteral("0"));
            QCOMPARE(profile->progressFigure()->value(), QString::number(expectedMean) + u'%');
        }

        // Every lesson of the first course ticked: one course completed, half the way on average
        // when the other has none.
        const int untouched = tickCounts[0] == 0 ? 0 : 1;
        // The index of the course to complete. With ticks {3, 0} untouched is 1 and done is 0;
        // with {0, 3} it is the other way round.
        const int done = 1 - untouched;
        const QString doneId = str(courses[done].at("id"));
        // Posts every lesson, including those already ticked, so the server must accept a repeated
        // tick with 200 as well.
        for (const qint64 lesson : lessonIds[done])
            QCOMPARE(
                m_server
                    ->call(
                        "POST", "/course-enrollments/lesson-progress",
                        {{"course_id", courses[done].at("id")}, {"lesson_id", lesson}, {"completed", true}},
                        student.token)
                    .status,
                200);
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        QTRY_VERIFY_WITH_TIMEOUT(profile->summary().has_value(), 10000);
        QCOMPARE(profile->completedFigure()->value(), QStringLiteral("1"));
        // Normally 0, as the other course has no ticks, which makes the expected average (100 + 0)
        // / 2 = 50.
        const int otherPercent = qRound(100.0 * tickCounts[untouched] / lessonCounts[untouched]);
        QCOMPARE(profile->progressFigure()->value(),
                 QString::number(qRound((100.0 + otherPercent) / 2)) + u'%');
        // Back to the seeded ticks for whoever comes next.
        for (const qint64 lesson : lessonIds[done].mid(tickCounts[done]))
            m_server->call(
                "POST", "/course-enrollments/lesson-progress",
                {{"course_id", courses[done].at("id")}, {"lesson_id", lesson}, {"completed", false}},
                student.token);
    }

    // A figure that cannot be worked out must show a dash. A 0 would claim that the student has
    // completed nothing.
    void figuresStayUnknownWhenACourseCannotBeRead() {
        const Member member = freshStudent();
        TestServer::Fault fault;
        fault.path = QStringLiteral("/course-enrollments/my-courses");
        fault.status = 500;
        fault.body = Json{{"message", "x"}};
        m_server->addFault(fault);
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        // First the failed answer must arrive, then the page must settle; otherwise the dash could
        // just mean that the figures were still on their way.
        QVERIFY(AppFixture::waitForReplies(QStringLiteral("/course-enrollments/my-courses")));
        QVERIFY(app.waitUntilIdle());
        QVERIFY(!profile->summary());
        QCOMPARE(profile->completedFigure()->value(), QStringLiteral("—"));
        QCOMPARE(profile->progressFigure()->value(), QStringLiteral("—"));
        QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty()); // the page itself loaded fine
    }

    // Typed text is trimmed before it is compared and sent. Spaces around the old value therefore
    // count as no change, and the changed row sends the name without them.
    void universityEdit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status"); // of the PATCH; 0: the real server
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message"); // in the bottom bar; empty: none
        QTest::newRow("unchanged") << "الجامعة الأردنية" << 0 << false << "الجامعة الأردنية"
                                   << "";
        QTest::newRow("unchanged but for spaces") << "  الجامعة الأردنية " << 0 << false << "الجامعة الأردنية"
                                                  << "";
        QTest::newRow("changed") << " جامعة اليرموك " << 0 << true << "جامعة اليرموك"
                                 << ProfileScreen::kEditSuccess;
        QTest::newRow("refused") << "جامعة اليرموك" << 500 << true << "الجامعة الأردنية"
                                 << ProfileScreen::kEditError;
    }

    void universityEdit() {
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(bool, sent);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        const Member member = freshStudent();
        const QString path = QStringLiteral("/members/") + member.id;
        // Gives the member a starting value, and has to run before the fault is set, since that
        // would refuse this PATCH too.
        m_server->call("PATCH", path, {{"university", "الجامعة الأردنية"}}, member.token);
        if (status)
            m_server->addFault(path, status, Json{{"message", "تعذر الحفظ"}}, QStringLiteral("PATCH"));
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        QVERIFY(profile);
        AppFixture::click(profile->universityRow()->editButton());
        UniversityDialog *dialog = universityDialog(app);
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), QStringLiteral("الجامعة الأردنية"));
        QVERIFY(dialog->field()->hasFocus());
        dialog->field()->setText(typed);
        // The direct PATCH above is already in the server's list, so the test counts from here and
        // does not expect an absolute number.
        const int patches = requestsTo(path, QStringLiteral("PATCH"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        if (sent) {
            // Created after the key press but still in time: the signal follows the server's
            // answer, and that needs the event loop, which wait() runs.
            QSignalSpy finished(profile, &ProfileScreen::editFinished);
            QVERIFY(finished.wait(10000));
            QCOMPARE(requestsTo(path, QStringLiteral("PATCH")), patches + 1);
            // Read before the GET below, which goes to the same path and would then be the last
            // request.
            const Json body = m_server->lastBody(path);
            // The user name goes back as the record has it.
            const Json record = m_server->call("GET", path, {}, member.token).body;
            // Compares the whole body, so a third field would fail as well as a wrong one. The
            // refused row sends the same body as the changed one.
            QVERIFY(body == (Json{{"username", record.at("username")}, {"university", "جامعة اليرموك"}}));
        } else {
            QVERIFY(app.waitUntilIdle());
            QCOMPARE(requestsTo(path, QStringLiteral("PATCH")), patches);
        }
        // After a refusal the row must show the old value again, not the text that was typed.
        QCOMPARE(profile->universityRow()->value(), shown);
        QCOMPARE(BottomMessageBar::visibleMessages(app.root()),
                 message.isEmpty() ? QStringList() : QStringList{message});
        // The layer that covers the page during a save must be gone on every outcome, or the page
        // would stay blocked.
        QVERIFY(!profile->busyLayer()->isVisible());
    }

    void cancelledDialogSendsNothing() {
        const Member member = freshStudent();
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        AppFixture::click(profile->universityRow()->editButton());
        UniversityDialog *dialog = universityDialog(app);
        QVERIFY(dialog);
        dialog->field()->setText(QStringLiteral("جديد"));
        QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QVERIFY(app.waitUntilIdle());
        // Zero can be expected outright here, as this test makes no PATCH of its own to prepare
        // the record.
        QCOMPARE(requestsTo(QStringLiteral("/members/") + member.id, QStringLiteral("PATCH")), 0);
        QCOMPARE(profile->universityRow()->value(), QStringLiteral("غير محدد"));
    }

    void pictureUpload_data() {
        QTest::addColumn<QString>("file"); // empty: the dialog was cancelled
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a picture") << "me.png" << true << ProfileScreen::kPhotoSuccess;
        QTest::newRow("cancelled") << "" << false << "";
        // The name ends like a picture but the file holds plain text, so the refusal must come
        // from looking at the content.
        QTest::newRow("not a picture") << "notes.png" << false << PictureCheck::kNotAPicture;
    }

    void pictureUpload() {
        QFETCH(QString, file);
        QFETCH(bool, sent);
        QFETCH(QString, notice);
        // Left empty when the row has no file, which is how the chooser reports a cancelled
        // dialog.
        std::optional<QString> chosen;
        if (file == QLatin1String("me.png")) {
            chosen = picture("me.png");
        } else if (!file.isEmpty()) {
            // A local object: leaving the block closes the file and writes it out before the page
            // reads it.
            QFile text(m_dir.filePath(file));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("plain text, not a picture");
            chosen = text.fileName();
        }
        // Answers in place of the system's file dialog, which a test cannot operate. The path is
        // captured by value, as the function may be called after this line.
        PictureChooser::setStandIn([chosen] { return chosen; });
        const Member member = freshStudent();
        const QString path = QStringLiteral("/members/") + member.id + QStringLiteral("/avatar");
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        auto *header = profile->header();
        AppFixture::click(profile->avatar());
        if (sent) {
            QSignalSpy finished(profile, &ProfileScreen::editFinished);
            QVERIFY(finished.wait(10000));
            // The server picks the stored path, so the test takes it from the updated record and
            // then expects that same path in the avatar, AuthHelper and the header.
            const QString stored = profile->profile()->photo().value_or(QString());
            QVERIFY(stored.startsWith(QStringLiteral("/uploads/")));
            QCOMPARE(profile->avatar()->address(), stored);
            QCOMPARE(AuthHelper::photo(), std::optional<QString>(stored));
            // The header's avatar shows the new picture at once.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    // The header may hold several images, so any one with the new path will do.
                    // The lambda is called again on each retry and searches afresh.
                    for (AppNetworkImage *image : header->findChildren<AppNetworkImage *>())
                        if (image->address() == stored) return true;
                    return false;
                }(),
                5000);
            // The picture went as chosen, under its own file name, in the part "avatar".
            const Json parts = m_server->lastRequest(path).at("body");
            // The server records an upload as a list of its parts. There must be exactly one, and
            // its size must equal the file's, which a rescaled picture would hardly match.
            QCOMPARE(parts.size(), size_t(1));
            QVERIFY(parts[0]["name"] == Json("avatar"));
            QVERIFY(parts[0]["filename"] == Json("me.png"));
            QVERIFY(parts[0]["size"] == Json(QFileInfo(*chosen).size()));
        } else {
            // Waits for pending work to end, so that an upload that was merely late would still be
            // counted below.
            QVERIFY(app.waitUntilIdle());
            QCOMPARE(m_server->requests(path).size(), size_t(0));
            QVERIFY(!profile->avatar()->image());
        }
        // The cancelled row must stay silent: closing the chooser is no error and needs no
        // message.
        if (notice.isEmpty())
            QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
        else
            QTRY_VERIFY_WITH_TIMEOUT(AppSnackbar::visibleMessages(app.root()).contains(notice), 5000);
    }

    void refusedUploadKeepsTheOldPicture() {
        const QString chosen = picture("me.png");
        PictureChooser::setStandIn([chosen] { return std::optional<QString>(chosen); });
        const Member member = freshStudent();
        // The upload goes to a longer path ending in /avatar, so this made-up record and the
        // refusal below do not get in each other's way.
        answerMember(member, {{"name", "ريم"}, {"photo", "/uploads/old.png"}});
        m_server->addFault(QStringLiteral("/members/") + member.id + QStringLiteral("/avatar"), 413,
                           Json{{"message", "كبيرة"}, {"errorCode", "FILE_TOO_LARGE"}});
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        QSignalSpy finished(profile, &ProfileScreen::editFinished);
        AppFixture::click(profile->avatar());
        QVERIFY(finished.wait(10000));
        // The old picture has to stay in both places. AuthHelper received its path when the page
        // loaded, so a failed upload must not overwrite or clear it.
        QCOMPARE(profile->avatar()->address(), QStringLiteral("/uploads/old.png"));
        QCOMPARE(AuthHelper::photo(), std::optional<QString>(QStringLiteral("/uploads/old.png")));
        // The notice is the page's own text and not the message sent by the server.
        QTRY_VERIFY_WITH_TIMEOUT(
            AppSnackbar::visibleMessages(app.root()).contains(ProfileScreen::kPhotoError), 5000);
    }

    void loadFailureOffersARetry() {
        const Member member = freshStudent(QStringLiteral("هدى"));
        TestServer::Fault fault;
        fault.path = QStringLiteral("/members/") + member.id;
        fault.method = QStringLiteral("GET");
        fault.status = 500;
        fault.body = Json{{"message", "x"}};
        // Fails a single time, so the request made by the retry button gets the real record.
        fault.times = 1;
        m_server->addFault(fault);
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        // The page itself opens even though its record is missing; openProfile() returns as soon
        // as loading has ended.
        QVERIFY(profile && !profile->profile());
        QTRY_VERIFY_WITH_TIMEOUT(AppSnackbar::visibleMessages(app.root()).contains(ProfileScreen::kLoadError),
                                 5000);
        auto *retry = app.findByText<QPushButton>(ProfileScreen::kRetry, profile);
        QVERIFY(retry);
        AppFixture::click(retry);
        QTRY_VERIFY_WITH_TIMEOUT(profile->profile().has_value(), 10000);
        // This name is only in the server's record, as the stored sign-in says "x", so the retry
        // really fetched it.
        QCOMPARE(profile->nameLabel()->text(), QStringLiteral("هدى"));
        // The same button is asked again, so the page must hide it and not delete it while the
        // test still holds the pointer.
        QVERIFY(!retry->isVisible());
    }

    void pageClosedWhileLoading() {
        const Member member = freshStudent();
        const QString path = QStringLiteral("/members/") + member.id;
        m_server->holdAnswers(path, QStringLiteral("GET"));
        AppFixture app;
        // Opened directly, because openProfile() would wait for a load that cannot end while the
        // answer is held back.
        app.open(Routes::profile);
        QVERIFY(m_server->waitUntilHeld(path));
        app.open(QStringLiteral("/elsewhere"));
        QVERIFY(app.waitForTop(QStringLiteral("/elsewhere")));
        // The answer now comes in for a page that has been replaced. It must neither bring the
        // profile back nor raise a notice on the page shown instead.
        m_server->release(path);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(app.top()->routeName(), QStringLiteral("/elsewhere"));
        QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
    }

    void quickActions() {
        freshStudent();
        AppFixture app;
        ProfileScreen *profile = openProfile(app);
        auto *devices = profile->findChild<QAbstractButton *>(QStringLiteral("ProfileMyDevices"));
        QVERIFY(devices && devices->isVisible());
        QCOMPARE(devices->text(), ProfileScreen::kMyDevices);
        // The buttons are worked from the keyboard, Return here and Space for the next one, so
        // both keys are covered.
        devices->setFocus();
        QTest::keyClick(devices, Qt::Key_Return);
        QVERIFY(app.waitForTop(Routes::myDevices));
        // The profile stays in the stack below the pushed page. The test goes on using its pointer
        // after coming back, so the page must not be built anew.
        app.navigator()->pop();
        QVERIFY(app.waitForTop(Routes::profile));

        auto *courses = profile->findChild<QAbstractButton *>(QStringLiteral("ProfileMyCourses"));
        courses->setFocus();
        QTest::keyClick(courses, Qt::Key_Space);
        QVERIFY(app.waitForTop(Routes::myCourses));
        app.navigator()->pop();
        QVERIFY(app.waitForTop(Routes::profile));

        AppFixture::click(profile->findChild<QAbstractButton *>(QStringLiteral("ProfileSignOut")));
        QVERIFY(app.waitForTop(Routes::login));
        // Signing out leaves sign-in as the only page, so there is no way back to the profile, and
        // the stored sign-in is cleared as well.
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(!AuthHelper::loggedIn());
    }
};

QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
