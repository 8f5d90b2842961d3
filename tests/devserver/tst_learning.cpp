// Enrolment with a card code, the enrolment check, lesson progress and the student's courses.

#include "http_test_util.h"

// Exercises course enrolment over HTTP against a new server per test. init() signs a student in,
// picks a paid course and gathers its lesson ids, and the tests build on those shared fields.
// Writes go through post() as that student, and the enrolment check endpoint is then read back to
// see what the server kept. A student has to be enrolled before progress is accepted or video
// addresses appear, so tests enrol first wherever they need either.
class LearningTest : public QObject {
    Q_OBJECT

private:
    // Built by init() and dropped by cleanup(), which Qt Test runs around each test function and
    // each data row.
    std::unique_ptr<TestServer> server;
    QByteArray token;
    qint64 courseId = 0;
    // Kept in curriculum order, unit by unit. lessonProgress() compares against that order.
    QList<qint64> lessonIds;

    // Signs with the token of the member made in init(). To act as another student, call the
    // server directly with that student's token, as cardCodeEnrolsOnce() does.
    TestServer::Reply post(const QString &path, const Json &body) {
        return server->call("POST", path, body, token);
    }

    // A complete body that enrols when the code and course are good. enrolRefusals() spoils one
    // field at a time, so keep this one acceptable or its rows would fail for the wrong reason.
    Json enrolBody(const QString &code, qint64 course) {
        return Json{{"course_id", course},   {"coupon_code", code.toStdString()},
                    {"first_name", "ليلى"},  {"last_name", "أحمد"},
                    {"phone", "0791234567"}, {"university", "الجامعة الأردنية"},
                    {"governorate", "عمان"}, {"agree_terms", true}};
    }

private Q_SLOTS:
    void init() {
        server = std::make_unique<TestServer>();
        // A failure inside init() makes Qt Test skip the test function, so nothing runs against a
        // server that did not start.
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
        server->createMember("0791000000", "secret1", "ليلى أحمد");
        token = server->signIn("0791000000", "secret1");
        // A paid course with lessons.
        for (const Json &course : server->call("GET", "/subjects").body) {
            // The first paid course is taken by its price type, so the tests do not depend on a
            // particular course id.
            if (course["price_type"] == "paid") {
                courseId = course["id"];
                break;
            }
        }
        // Qt Test uses one object for the whole class, so ids from the previous test would
        // otherwise still be in the list.
        lessonIds.clear();
        // Taken as a copy: the reply is a temporary, and a reference into its body would dangle
        // after this statement.
        const Json units =
            server->call("GET", QStringLiteral("/courses/%1/curriculum").arg(courseId)).body["units"];
        for (const Json &unit : units)
            for (const Json &lesson : unit["lessons"])
                lessonIds.append(lesson["id"].get<qint64>());
        // lessonProgress() indexes lessons 0, 1 and 2.
        QVERIFY(lessonIds.size() >= 3);
    }
    void cleanup() { server.reset(); }

    // Follows one code through its life: validated, spent, then refused to the same student and to
    // another. Validating must not spend it, since the enrolment afterwards uses the same code.
    void cardCodeEnrolsOnce() {
        const QString code = server->createCoupon();
        auto check =
            server->call("GET", QStringLiteral("/course-enrollments/check/%1").arg(courseId), Json(), token);
        QCOMPARE(check.status, 200);
        JCOMPARE(check.body["enrolled"], false);

        // The code goes in lower case with a space behind it and must still be accepted, so the
        // match cannot be byte for byte.
        auto reply = post("/course-enrollments/validate-coupon",
                          {{"course_id", courseId}, {"coupon_code", code.toLower().toStdString() + " "}});
        QCOMPARE(reply.status, 200);
        JCOMPARE(reply.body["valid"], true);
        // The account was created with one full name, which comes back split at the space into
        // first and last.
        JCOMPARE(reply.body["member"]["first_name"], "ليلى");
        JCOMPARE(reply.body["member"]["last_name"], "أحمد");
        JCOMPARE(reply.body["member"]["phone"], "0791000000");
        QVERIFY(reply.body["member"].contains("university"));

        QCOMPARE(post("/course-enrollments/enroll", enrolBody(code, courseId)).status, 201);
        check =
            server->call("GET", QStringLiteral("/course-enrollments/check/%1").arg(courseId), Json(), token);
        JCOMPARE(check.body["enrolled"], true);
        // An enrolled student without progress gets an empty array, which does not compare equal
        // to null.
        JCOMPARE(check.body["completed_lesson_ids"], Json::array());

        // The same code is spent now, for this student and any other.
        reply = post("/course-enrollments/validate-coupon",
                     {{"course_id", courseId + 1}, {"coupon_code", code.toStdString()}});
        // The request named courseId + 1, where this student is not enrolled, so an existing
        // enrolment cannot be the cause. Validation reports a refusal through valid, whereas
        // enrolling reports it by HTTP status.
        JCOMPARE(reply.body["valid"], false);
        QVERIFY(reply.body["message"].is_string());
        server->createMember("0791000001", "secret1", "Other");
        const QByteArray other = server->signIn("0791000001", "secret1");
        // The other member has no enrolment and sends a full body, which leaves the spent code as
        // the reason for the 409.
        reply = server->call("POST", "/course-enrollments/enroll", enrolBody(code, courseId), other);
        QCOMPARE(reply.status, 409);
        JCOMPARE(reply.body["errorCode"], "COUPON_USED");

        // Enrolled already: a fresh code is refused for the same course.
        const QString second = server->createCoupon();
        reply = post("/course-enrollments/validate-coupon",
                     {{"course_id", courseId}, {"coupon_code", second.toStdString()}});
        JCOMPARE(reply.body["valid"], false);
        JCOMPARE(reply.body["reason"], "ALREADY_ENROLLED");

        // The enrolment appears in my courses and the profile's list.
        const auto mine = server->call("GET", "/course-enrollments/my-courses", Json(), token);
        // Exactly one entry: the refused attempts above added no second enrolment.
        QCOMPARE(mine.body.size(), size_t(1));
        JCOMPARE(mine.body[0]["id"], courseId);
        QVERIFY(mine.body[0]["title"].is_string());
    }

    // The change column is a keyword that enrolRefusals() turns into an edit of the body. A
    // keyword without a branch there would post the good body and fail the row.
    void enrolRefusals_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("unknown code") << "code" << 400 << "INVALID_COUPON";
        QTest::newRow("terms not accepted") << "terms" << 400 << "TERMS_NOT_ACCEPTED";
        QTest::newRow("terms missing") << "no terms" << 400 << "TERMS_NOT_ACCEPTED";
        // The field is sent as an empty string, and that counts as missing.
        QTest::newRow("no first name") << "first name" << 400 << "MISSING_FIELD";
        // The number is right but sent as text, so it is refused for its type before any course is
        // looked for.
        QTest::newRow("course id as text") << "course text" << 400 << "INVALID_FIELD";
        QTest::newRow("unknown course") << "course" << 404 << "COURSE_NOT_FOUND";
        QTest::newRow("code for another course") << "other course" << 409 << "COUPON_OTHER_COURSE";
    }

    void enrolRefusals() {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        // A usable code is made for every row, so apart from the two rows that replace it, the
        // code cannot be the cause of the refusal.
        Json body = enrolBody(server->createCoupon(), courseId);
        if (change == "code")
            body["coupon_code"] = "NOPE-0000";
        else if (change == "terms")
            body["agree_terms"] = false;
        else if (change == "no terms")
            body.erase("agree_terms");
        else if (change == "first name")
            body["first_name"] = "";
        else if (change == "course text")
            body["course_id"] = std::to_string(courseId);
        else if (change == "course")
            body["course_id"] = 99999;
        else if (change == "other course")
            body["coupon_code"] = server->createCoupon({}, courseId + 1).toStdString();
        const auto reply = post("/course-enrollments/enroll", body);
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.body["errorCode"]), errorCode);
        // A refusal must leave no enrolment behind, whichever check stopped it.
        JCOMPARE(
            server->call("GET", QStringLiteral("/course-enrollments/check/%1").arg(courseId), Json(), token)
                .body["enrolled"],
            false);
    }

    void lessonProgress() {
        // Only enrolled students record progress.
        auto reply = post("/course-enrollments/lesson-progress",
                          {{"course_id", courseId}, {"lesson_id", lessonIds[0]}, {"completed", true}});
        QCOMPARE(reply.status, 403);
        JCOMPARE(reply.body["errorCode"], "NOT_ENROLLED");

        // The result is not compared here, but the 200s expected below depend on it: without
        // enrolment they would be 403.
        post("/course-enrollments/enroll", enrolBody(server->createCoupon(), courseId));
        // Ticked out of curriculum order on purpose.
        for (int i : {0, 2, 1})
            QCOMPARE(post("/course-enrollments/lesson-progress",
                          {{"course_id", courseId}, {"lesson_id", lessonIds[i]}, {"completed", true}})
                         .status,
                     200);
        // Unticking removes it; ticking twice keeps one.
        post("/course-enrollments/lesson-progress",
             {{"course_id", courseId}, {"lesson_id", lessonIds[1]}, {"completed", false}});
        post("/course-enrollments/lesson-progress",
             {{"course_id", courseId}, {"lesson_id", lessonIds[0]}, {"completed", true}});
        const auto check =
            server->call("GET", QStringLiteral("/course-enrollments/check/%1").arg(courseId), Json(), token);
        // Ticks of 0, 2, 1, then unticking 1 and ticking 0 again, leave 0 and 2. Arrays compare in
        // order, so a repeat that moved lesson 0 to the end, giving 2 then 0, would fail as well.
        JCOMPARE(check.body["completed_lesson_ids"], Json::array({lessonIds[0], lessonIds[2]}));

        // A lesson of another course, and wrong types.
        reply = post("/course-enrollments/lesson-progress",
                     {{"course_id", courseId}, {"lesson_id", 999999}, {"completed", true}});
        QCOMPARE(reply.status, 404);
        reply = post("/course-enrollments/lesson-progress",
                     {{"course_id", courseId}, {"lesson_id", lessonIds[0]}, {"completed", "yes"}});
        // Text is not read as true; the flag has to be a JSON boolean.
        QCOMPARE(reply.status, 400);
        // An unknown course is an error for the check, not an answer of enrolled false.
        QCOMPARE(server->call("GET", "/course-enrollments/check/999999", Json(), token).status, 404);
    }

    // Makes the same curriculum request before and after enrolling, with the same token, so the
    // enrolment is the only thing that changed.
    void enrolledStudentGetsTheVideos() {
        auto units =
            server->call("GET", QStringLiteral("/courses/%1/curriculum").arg(courseId), Json(), token)
                .body["units"];
        // The lesson is still listed, with its content blank. Being signed in is not enough to see
        // the address.
        JCOMPARE(units[0]["lessons"][0]["content"], "");
        post("/course-enrollments/enroll", enrolBody(server->createCoupon(), courseId));
        units = server->call("GET", QStringLiteral("/courses/%1/curriculum").arg(courseId), Json(), token)
                    .body["units"];
        QVERIFY(units[0]["lessons"][0]["content"].get<std::string>().starts_with("http://"));
    }
};

QTEST_GUILESS_MAIN(LearningTest)
#include "tst_learning.moc"
