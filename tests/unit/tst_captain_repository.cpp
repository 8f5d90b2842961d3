// The instructor repository's wire contract and the records it returns.

#include "core/api/api_consumer.h"
#include "core/cache/auth_helper.h"
#include "core/errors/server_exception.h"
#include "core/task_outcome.h"
#include "core/test_environment.h"
#include "features/captain/repositories/captain_repository.h"

#include <QCoroTask>
#include <QTest>

namespace {

// Records each request and answers with a canned body.
class FakeApi : public ApiConsumer {
public:
    // One recorded request. Parts a verb doesn't have stay a null Json, which dumps as "null", so
    // a GET that sends no body can be told from a POST that sends an empty object.
    struct Call {
        QString verb;
        QString path;
        Json query;
        Json body;             // a JSON body, or null
        QStringList formParts; // the names of a form's parts
        bool multipart = false;
    };
    // Kept in the order the requests were made, and never cleared. Tests index into it and count
    // it, which works because init() builds a new FakeApi for each row.
    std::vector<Call> calls;
    // Read when a request runs, so a test sets it before the call, and it stays in force until
    // replaced. The empty object suits the record operations; those that expect a list need it
    // changed first.
    Json answer = Json::object();

    QCoro::Task<Json> get(QString path, Json query) override {
        calls.push_back({QStringLiteral("GET"), path, query, Json(), {}, false});
        co_return answer;
    }
    QCoro::Task<Json> post(QString path, RequestBody body, bool isFormData) override {
        Call call{QStringLiteral("POST"), path, Json(), body.json() ? *body.json() : Json(), {}, isFormData};
        // Only the names of the parts are kept, not their contents. A form marks the call as
        // multipart by itself, so the field is true when either the flag or the body says so.
        if (const FormData *form = body.form()) {
            call.multipart = true;
            for (const FormData::Entry &entry : form->entries())
                call.formParts << entry.name;
        }
        calls.push_back(call);
        co_return answer;
    }
    QCoro::Task<Json> patch(QString path, Json body) override {
        calls.push_back({QStringLiteral("PATCH"), path, Json(), body, {}, false});
        co_return answer;
    }
    QCoro::Task<Json> delete_(QString path) override {
        calls.push_back({QStringLiteral("DELETE"), path, Json(), Json(), {}, false});
        co_return answer;
    }
};

using TaskOutcome::wait;

// Comparing text instead of Json values makes the key order and the form of numbers part of the
// check. A null value gives "null" and an empty object "{}", so the two can't be mistaken for each
// other.
QByteArray dumped(const Json &value) {
    return QByteArray::fromStdString(value.dump());
}

} // namespace

class TestCaptainRepository : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeApi> api;
    // Shares ownership of the fake with the test, so the test can change the answer and read the
    // recorded calls while the repository is using it.
    std::unique_ptr<CaptainRepository> repo;

private Q_SLOTS:
    void initTestCase() { TestEnvironment::init(); }
    // Qt Test runs this before every data row, not just once per function. The tests that expect
    // exactly one call, and the one that begins with nobody signed in, depend on this fresh start.
    void init() {
        TestEnvironment::resetState();
        api = std::make_shared<FakeApi>();
        repo = std::make_unique<CaptainRepository>(api);
    }

    // Dates are sent only when given: no query without dates, never a null or empty value.
    void statsQuery_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QByteArray>("query");
        // A default QDate is invalid, and statsQuery() turns it into nullopt. The expected query
        // is an empty object, not null.
        QTest::newRow("no dates") << QDate() << QDate() << QByteArray("{}");
        QTest::newRow("both") << QDate(2024, 3, 5) << QDate(2024, 4, 4)
                              << QByteArray(R"({"startDate":"2024-03-05","endDate":"2024-04-04"})");
        QTest::newRow("start only") << QDate(2023, 1, 1) << QDate()
                                    << QByteArray(R"({"startDate":"2023-01-01"})");
    }
    void statsQuery() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // The column holds a plain QDate, so validity stands for presence: the "start only" row
        // passes 2023-01-01 and nullopt, and "endDate" must then be missing from the query
        // altogether.
        wait(repo->getStats(start.isValid() ? std::optional(start) : std::nullopt,
                            end.isValid() ? std::optional(end) : std::nullopt));
        QCOMPARE(api->calls.size(), size_t(1));
        const auto &call = api->calls.front();
        QCOMPARE(call.verb, QStringLiteral("GET"));
        QCOMPARE(call.path, QStringLiteral("captain/stats"));
        QTEST(dumped(call.query), "query");
    }

    // Every operation's request: method, path and body (keys in order).
    void requests_data() {
        // This number ties a row to its case in requests(). A new operation needs a row, a case
        // and, if it answers with a list, a place in the list condition there.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("profile") << 0 << "GET"
                                 << "members/42" << QByteArray("null");
        // The bio is passed as a null QString and must go out as an empty text, not as JSON null.
        // The member id appears only in the path.
        QTest::newRow("profile update")
            << 1 << "PATCH"
            << "members/42"
            << QByteArray(R"({"name":"م","governorate":"عمان","specialty":"رياضيات","bio":""})");
        QTest::newRow("courses") << 2 << "GET"
                                 << "captain/courses" << QByteArray("null");
        QTest::newRow("announcements") << 3 << "GET"
                                       << "captain/announcements" << QByteArray("null");
        QTest::newRow("announcement to a course")
            << 4 << "POST"
            << "captain/announcements" << QByteArray(R"({"course_id":7,"title":"t","content":"c"})");
        QTest::newRow("announcement to all (no course_id key)")
            << 5 << "POST"
            << "captain/announcements" << QByteArray(R"({"title":"t","content":"c"})");
        QTest::newRow("payment methods") << 6 << "GET"
                                         << "payment-methods" << QByteArray("null");
        QTest::newRow("withdrawals") << 7 << "GET"
                                     << "captain/withdrawals" << QByteArray("null");
        // The amount travels as a JSON number, 12.5, while the account details stay text, which
        // keeps the leading zero of "079".
        QTest::newRow("withdrawal request")
            << 8 << "POST"
            << "captain/withdrawals"
            << QByteArray(R"({"amount":12.5,"method":"زين كاش","account_details":"079"})");
    }
    void requests() {
        QFETCH(int, operation);
        // The answer has to fit the operation. A list operation given an object would fail with a
        // DecodeError inside wait(), ending the row before its request is compared.
        const bool list = operation == 2 || operation == 3 || operation == 6 || operation == 7;
        api->answer = list ? Json::array() : Json::object();
        const QString id = QStringLiteral("42");
        switch (operation) {
        case 0:
            wait(repo->getCaptainProfile(id));
            break;
        case 1:
            wait(repo->updateCaptainProfile(
                {QStringLiteral("م"), QStringLiteral("عمان"), QStringLiteral("رياضيات"), QString()}, id));
            break;
        case 2:
            wait(repo->getMyCourses());
            break;
        case 3:
            wait(repo->getAnnouncements());
            break;
        case 4:
            // The arguments are content, course and title, whereas the body has course_id, title
            // and content. The distinct values "c" and "t" show up any swap between the two texts.
            wait(repo->addAnnouncement(QStringLiteral("c"), 7, QStringLiteral("t")));
            break;
        case 5:
            wait(repo->addAnnouncement(QStringLiteral("c"), std::nullopt, QStringLiteral("t")));
            break;
        case 6:
            wait(repo->getPaymentMethods());
            break;
        case 7:
            wait(repo->getWithdrawalHistory());
            break;
        case 8:
            wait(repo->requestWithdrawal(QStringLiteral("079"), QStringLiteral("زين كاش"), 12.5));
            break;
        }
        QCOMPARE(api->calls.size(), size_t(1));
        const auto &call = api->calls.front();
        QTEST(call.verb, "verb");
        QTEST(call.path, "path");
        QTEST(dumped(call.body), "body");
    }

    // Without an id the member operations use the signed-in member's; with nobody signed in they fail.
    void memberIdComesFromTheSignedInState() {
        // The missing id has to be noticed before anything is sent, so the failure comes with no
        // recorded call. This must run before the login below, which supplies an id.
        QVERIFY(TaskOutcome::isA<NoSignedInMember>(TaskOutcome::failureOf(repo->getCaptainProfile())));
        QVERIFY(api->calls.empty());

        AuthHelper::SignIn captain;
        captain.id = QStringLiteral("9");
        captain.name = QStringLiteral("n");
        captain.phone = QStringLiteral("0790000002");
        captain.role = Roles::captain;
        QCoro::waitFor(AuthHelper::login(captain));
        // Uses the fake's starting answer, so it also shows that an empty object is readable as a
        // profile. It becomes calls[0].
        wait(repo->getCaptainProfile());
        // Both keys are present and "photo" wins. The next answer has only "avatar", which is then
        // used as the fallback.
        api->answer = Json::parse(R"({"photo": "/uploads/a.png", "avatar": "/uploads/b.png"})");
        // Builds a new file for each upload, so no upload depends on what an earlier one did with
        // its file.
        const auto picture = [] { return FormFile::fromBytes("\x89PNG", QStringLiteral("me.png")); };
        QCOMPARE(wait(repo->uploadAvatar(picture())), std::optional(QStringLiteral("/uploads/a.png")));
        api->answer = Json::parse(R"({"avatar": "/uploads/b.png"})");
        QCOMPARE(wait(repo->uploadAvatar(picture())), std::optional(QStringLiteral("/uploads/b.png")));
        api->answer = Json::parse(R"({"banner": "/uploads/c.png"})");
        QCOMPARE(wait(repo->uploadBanner(picture())), std::optional(QStringLiteral("/uploads/c.png")));
        // An answer that names no picture leaves the caller's picture as it was.
        api->answer = Json::parse(R"({"message": "ok"})");
        QCOMPARE(wait(repo->uploadAvatar(picture())), std::optional<QString>());
        api->answer = Json::parse(R"({"message": "ok"})");
        QCOMPARE(wait(repo->uploadBanner(picture())), std::optional<QString>());

        // One profile request, then avatar, avatar, banner, avatar, banner. The attempt made while
        // signed out added nothing, so index 1 is the first avatar upload and index 3 the first
        // banner upload.
        QCOMPARE(api->calls.size(), size_t(6));
        QCOMPARE(api->calls[0].path, QStringLiteral("members/9"));
        QCOMPARE(api->calls[1].path, QStringLiteral("members/9/avatar"));
        QCOMPARE(api->calls[1].formParts, QStringList{QStringLiteral("avatar")});
        QVERIFY(api->calls[1].multipart);
        QCOMPARE(api->calls[3].path, QStringLiteral("members/9/banner"));
        QCOMPARE(api->calls[3].formParts, QStringList{QStringLiteral("banner")});
    }

    // An object where a list belongs, or the reverse, fails the operation.
    void answersOfTheWrongShapeFail_data() {
        // This numbering is separate from the one in requests_data(): here 0 is the courses and 4
        // the profile.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("courses as an object") << 0 << QByteArray(R"({"data": []})");
        QTest::newRow("announcements as null") << 1 << QByteArray("null");
        // The JSON value is a text whose content happens to look like a list. It must be refused,
        // not parsed a second time.
        QTest::newRow("withdrawals as text") << 2 << QByteArray(R"("[]")");
        QTest::newRow("stats as a list") << 3 << QByteArray("[]");
        QTest::newRow("profile as a list") << 4 << QByteArray(R"([{"name": "x"}])");
        QTest::newRow("a course without an id") << 0 << QByteArray(R"([{"title": "x"}])");
        // The first element is readable and the second is the number 3. One bad element fails the
        // whole history instead of being skipped.
        QTest::newRow("a withdrawal that is not an object")
            << 2 << QByteArray(R"([{"status": "pending"}, 3])");
    }
    void answersOfTheWrongShapeFail() {
        QFETCH(int, operation);
        QFETCH(QByteArray, answer);
        // Each answer is valid JSON, so parsing succeeds here and the DecodeError expected below
        // has to come from the repository reading the value.
        api->answer = Json::parse(answer.toStdString());
        std::exception_ptr failure;
        switch (operation) {
        case 0:
            failure = TaskOutcome::failureOf(repo->getMyCourses());
            break;
        case 1:
            failure = TaskOutcome::failureOf(repo->getAnnouncements());
            break;
        case 2:
            failure = TaskOutcome::failureOf(repo->getWithdrawalHistory());
            break;
        case 3:
            failure = TaskOutcome::failureOf(repo->getStats());
            break;
        case 4:
            failure = TaskOutcome::failureOf(repo->getCaptainProfile(QStringLiteral("1")));
            break;
        }
        QVERIFY(TaskOutcome::isA<DecodeError>(failure));
    }

    // Counts and money keep the server's text form; missing ones read as the dashboard's zeros.
    void statsFigures_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("figures"); // courses, students, earnings, balance, withdrawn
        QTest::addColumn<double>("balance");
        // Texts pass through unchanged, so "186.00" keeps its two decimals, while the number 161.5
        // is written as "161.5". The balance is also offered as a double for calculations.
        QTest::newRow("numbers and texts")
            << QByteArray(R"({"courseCount": 5, "studentCount": "12", "earnings": "186.00", "balance": 161.5,
                             "withdrawn": "20.00"})")
            << QStringList{"5", "12", "186.00", "161.5", "20.00"} << 161.5;
        // Null, a list and an absent key are treated alike. Counts fall back to "0" and money to
        // "0.00", and reading the stats doesn't fail.
        QTest::newRow("missing, null and lists") << QByteArray(R"({"courseCount": null, "earnings": [1]})")
                                                 << QStringList{"0", "0", "0.00", "0.00", "0.00"} << 0.0;
        // The text and the number part ways here: "abc" is kept as the balance to show, while
        // balanceValue() gives 0.
        QTest::newRow("a balance that is not a number")
            << QByteArray(R"({"balance": "abc"})") << QStringList{"0", "0", "0.00", "abc", "0.00"} << 0.0;
    }
    void statsFigures() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, figures);
        const CaptainStats stats = CaptainStats::fromJson(Json::parse(answer.toStdString()));
        QCOMPARE((QStringList{stats.courseCount(), stats.studentCount(), stats.earnings(), stats.balance(),
                              stats.withdrawn()}),
                 figures);
        QTEST(stats.balanceValue(), "balance");
    }

    // The chart series: each value read as a real number, 0 when it does not read as one.
    void chartSeries_data() {
        QTest::addColumn<QByteArray>("chartData");
        QTest::addColumn<QList<double>>("students");
        QTest::addColumn<QList<double>>("earnings");
        // Numbers and numeric texts may be mixed within one series. Spaces around a number are
        // ignored, so " 2 " reads as 2, while "abc" becomes 0.
        QTest::newRow("numbers and numeric texts")
            << QByteArray(
                   R"([{"studentCount": 3, "earnings": "12.5"}, {"studentCount": "4", "earnings": 7.25},
                             {"studentCount": " 2 ", "earnings": "abc"}])")
            << QList<double>{3, 4, 2} << QList<double>{12.5, 7.25, 0};
        // Four elements give four points in both series, so positions stay aligned: true, the
        // missing count and the bare 5 read as 0, and "1e2" reads as 100. The text "nan" must also
        // become 0, so that no NaN gets into the chart.
        QTest::newRow("other types read as 0")
            << QByteArray(R"([{"studentCount": true, "earnings": null}, {"earnings": {"a": 1}}, 5,
                             {"studentCount": "1e2", "earnings": "nan"}])")
            << QList<double>{0, 0, 0, 100} << QList<double>{0, 0, 0, 0};
        QTest::newRow("empty series becomes [0]") << QByteArray("[]") << QList<double>{0} << QList<double>{0};
        QTest::newRow("missing chartData") << QByteArray() << QList<double>{0} << QList<double>{0};
        QTest::newRow("chartData not a list")
            << QByteArray(R"({"1": 2})") << QList<double>{0} << QList<double>{0};
    }
    void chartSeries() {
        QFETCH(QByteArray, chartData);
        Json answer = Json::object();
        // Empty bytes are not valid JSON, so they serve as the mark for leaving the key out.
        if (!chartData.isEmpty()) answer["chartData"] = Json::parse(chartData.toStdString());
        const CaptainStats stats = CaptainStats::fromJson(answer);
        const ChartItem students = ChartItem::students(stats);
        const ChartItem earnings = ChartItem::earnings(stats);
        QTEST(students.chartData, "students");
        QTEST(earnings.chartData, "earnings");
        QCOMPARE(students.title, QStringLiteral("الطلاب المشتركين"));
        QCOMPARE(students.unit, QStringLiteral("طالب"));
        QCOMPARE(earnings.title, QStringLiteral("إحصائيات الأرباح"));
        QCOMPARE(earnings.unit, QStringLiteral("د.أ"));
    }

    // Reading the rows is lenient, unlike the course list: the bare text is dropped, and an
    // unreadable date is absent instead of failing the stats. Four elements therefore give three
    // rows, and rows[2] is the fourth element.
    void subscriptionRows() {
        const CaptainStats stats = CaptainStats::fromJson(Json::parse(R"({"recentSubscriptions": [
            {"student_name": "سارة", "course_title": "تفاضل", "date": "2025-01-02T10:00:00Z", "price": 7.5,
             "course_id": 3},
            {"date": "not a date", "course_id": "4"},
            "not an object",
            {"price": "10", "course_id": null}
        ]})"));
        const QList<SubscriptionRecord> &rows = stats.recentSubscriptions();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].studentName(), std::optional<QString>(QStringLiteral("سارة")));
        QCOMPARE(rows[0].date()->date(), QDate(2025, 1, 2));
        QCOMPARE(rows[0].price(), std::optional<QString>(QStringLiteral("7.5")));
        QCOMPARE(rows[0].courseId(), std::optional<qint64>(3));
        QVERIFY(!rows[1].studentName() && !rows[1].date() && !rows[1].price());
        QCOMPARE(rows[1].courseId(), std::optional<qint64>(4)); // an id given as text still opens the course
        QVERIFY(!rows[2].courseId());
    }

    void recordsReadTheirKeys() {
        // The flag counts as set for the number 1 and for true. The number 0 and the text "1" both
        // leave the method inactive.
        const PayoutMethod active =
            PayoutMethod::fromJson(Json::parse(R"({"name": "زين كاش", "is_active": 1})"));
        QVERIFY(active.isActive);
        QVERIFY(PayoutMethod::fromJson(Json::parse(R"({"is_active": true})")).isActive);
        QVERIFY(!PayoutMethod::fromJson(Json::parse(R"({"is_active": 0})")).isActive);
        QVERIFY(!PayoutMethod::fromJson(Json::parse(R"({"is_active": "1"})")).isActive);

        const WithdrawalRecord withdrawal = WithdrawalRecord::fromJson(Json::parse(
            R"({"status": "pending", "method": "m", "amount": 10.0, "created_at": "2025-02-03T04:05:06Z"})"));
        // The number 10.0 keeps its decimal point as text and is not shortened to "10".
        QCOMPARE(withdrawal.amount, std::optional<QString>(QStringLiteral("10.0")));
        QCOMPARE(withdrawal.createdAt->date(), QDate(2025, 2, 3));

        const AnnouncementRecord toAll = AnnouncementRecord::fromJson(
            Json::parse(R"({"title": "t", "content": "c", "course_title": null})"));
        QVERIFY(!toAll.courseTitle);

        const CaptainMember member = CaptainMember::fromJson(Json::parse(
            R"({"name": "أحمد", "photo": "/uploads/p.png", "bio": null, "created_at": "2024-01-01T00:00:00Z"})"));
        QCOMPARE(member.name, std::optional<QString>(QStringLiteral("أحمد")));
        // A null value and a missing key come out the same: "bio" is null in the answer and
        // "banner" is not there at all.
        QVERIFY(!member.bio && !member.banner);
        QCOMPARE(member.createdAt->date(), QDate(2024, 1, 1));
    }

    void failuresReachTheCaller() {
        class FailingApi : public FakeApi {
        public:
            // The co_return that is never reached makes this function a coroutine. Without it the
            // exception would leave get() at the call itself instead of being carried by the task
            // to whoever awaits it.
            QCoro::Task<Json> get(QString, Json) override {
                throw ServerException(ErrorModel(500, QStringLiteral("boom")), 500);
                co_return Json();
            }
        };
        CaptainRepository failing(std::make_shared<FailingApi>());
        QVERIFY(TaskOutcome::isA<ServerException>(TaskOutcome::failureOf(failing.getStats())));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCaptainRepository)
#include "tst_captain_repository.moc"
