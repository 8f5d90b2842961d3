// The instructor side: statistics over a date range, courses, announcements, withdrawals.

#include "http_test_util.h"

#include <QDate>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

// Drives the instructor routes over HTTP against a server object that is built anew for each test
// function and each data row. init() starts the server and signs the instructor in, get() and
// post() send the resulting token with their calls, and cleanup() drops the server again. Tests
// that spend money first read the balance in whole cents, act, and then compare the new balance
// with the difference they expect, so they do not depend on the seeded sum itself.
class CaptainTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    // Set by init() before the test body runs. It holds the bare token, and withdrawalRequest()
    // puts "Bearer " in front of it itself.
    QByteArray token;

    TestServer::Reply get(const QString &path) { return server->call("GET", path, Json(), token); }
    TestServer::Reply post(const QString &path, const Json &body) {
        return server->call("POST", path, body, token);
    }
    // Reads the balance text into integer cents, so that later comparisons are exact. "12.5"
    // splits into "12" and "5", the 5 is padded to "50", and the result is 1250. A text without a
    // point gets "00" as its cents. The sum holds for balances that are not negative and have at
    // most two decimals.
    qint64 balanceCents() {
        const QString text = QString::fromStdString(get("/captain/stats").body["balance"].get<std::string>());
        const QStringList parts = text.split(u'.');
        return parts[0].toLongLong() * 100 + parts.value(1).leftJustified(2, u'0').toLongLong();
    }
    // The reverse of balanceCents(): 1205 becomes "12.05". The padding to two digits matters, as
    // without it 5 cents would read as "12.5". Expects an amount that is not negative.
    static std::string moneyOf(qint64 cents) {
        return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0')).toStdString();
    }
    // For tests that need the QNetworkReply itself instead of a finished answer. The path has no
    // leading slash, so resolved() keeps the path of the base address; a slash would replace that
    // path.
    QNetworkRequest withdrawalRequest() const {
        QNetworkRequest request(server->baseUrl().resolved(QUrl(QStringLiteral("captain/withdrawals"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + token);
        return request;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and data row. If the check on the server
    // fails, init() returns before signing in.
    void init() {
        server = std::make_unique<TestServer>();
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
        token = server->signIn(TestServer::captainPhone, TestServer::captainPassword);
    }
    void cleanup() { server.reset(); }

    void onlyInstructors() {
        const QByteArray student = server->signIn(TestServer::studentPhone, TestServer::studentPassword);
        // The student is properly signed in, so 403 here is about the role and not about a missing
        // token.
        for (const char *p :
             {"/captain/stats", "/captain/courses", "/captain/announcements", "/captain/withdrawals"}) {
            const auto reply = server->call("GET", p, Json(), student);
            QCOMPARE(reply.status, 403);
            JCOMPARE(reply.body["errorCode"], "FORBIDDEN");
        }
        // "معلم" is an instructor too.
        server->createMember("0793000000", "secret1", "T", "معلم");
        QCOMPARE(
            server->call("GET", "/captain/stats", Json(), server->signIn("0793000000", "secret1")).status,
            200);
    }

    void statisticsHonourTheRange() {
        const Json all = get("/captain/stats").body;
        // The keys are checked before they are read, because [] on a const Json must not be used
        // with a missing key.
        for (const char *key : {"courseCount", "studentCount", "earnings", "balance", "withdrawn",
                                "chartData", "recentSubscriptions"})
            QVERIFY2(all.contains(key), key);
        QVERIFY(all["courseCount"].get<int>() >= 5);
        // Twelve entries whatever the range: the empty range further down expects the same size.
        QCOMPARE(all["chartData"].size(), size_t(12));
        // Numbers and numeric texts, mixed.
        bool texts = false, numbers = false;
        // Each value sets one of the two flags, so the months together must hold at least one
        // number and one numeric text. std::stod throws when a text does not begin with a number,
        // which fails the test.
        for (const Json &month : all["chartData"]) {
            for (const char *key : {"studentCount", "earnings"}) {
                const Json &value = month[key];
                QVERIFY2(value.is_number() || (value.is_string() && !value.get<std::string>().empty()), key);
                if (value.is_string()) std::stod(value.get<std::string>()); // reads as a number
                (value.is_string() ? texts : numbers) = true;
            }
        }
        QVERIFY(texts && numbers);
        const Json row = all["recentSubscriptions"][0];
        for (const char *key : {"student_name", "course_title", "date", "price", "course_id"})
            QVERIFY2(row.contains(key), key);
        // Earnings, balance and withdrawals as money texts; balance = earnings - paid - waiting.
        const double earnings = std::stod(all["earnings"].get<std::string>());
        const double balance = std::stod(all["balance"].get<std::string>());
        JCOMPARE(all["withdrawn"], "20.00");
        // 20 is the amount already withdrawn and 5 the one still waiting, so earnings of 100.00
        // would have to leave 75.00. QCOMPARE compares doubles with a small tolerance.
        QCOMPARE(balance, earnings - 20 - 5);

        // The last 30 days hold fewer enrolments than all time.
        const QDate today = QDate::currentDate();
        // The range is counted back from the current date, so the demo data must hold at least one
        // enrolment from the last 30 days.
        const Json recent =
            get(QStringLiteral("/captain/stats?startDate=%1&endDate=%2")
                    .arg(today.addDays(-30).toString(Qt::ISODate), today.toString(Qt::ISODate)))
                .body;
        QVERIFY(recent["studentCount"].get<int>() > 0);
        QVERIFY(std::stod(recent["earnings"].get<std::string>()) < earnings);
        JCOMPARE(recent["courseCount"], all["courseCount"]);
        // The balance does not depend on the range.
        JCOMPARE(recent["balance"], all["balance"]);

        // A range with nothing in it.
        const Json empty = get("/captain/stats?startDate=2001-01-01&endDate=2001-12-31").body;
        // No match is a normal answer with zeros and an empty list, not an error.
        JCOMPARE(empty["studentCount"], 0);
        JCOMPARE(empty["earnings"], "0.00");
        JCOMPARE(empty["recentSubscriptions"], Json::array());
        QCOMPARE(empty["chartData"].size(), size_t(12));

        // There is no month 13. The next line sends two valid dates, with the end one day before
        // the start.
        QCOMPARE(get("/captain/stats?startDate=2024-13-01").status, 400);
        QCOMPARE(get("/captain/stats?startDate=2024-05-02&endDate=2024-05-01").status, 400);
    }

    void coursesAreTheInstructorsOwn() {
        const Json courses = get("/captain/courses").body;
        // Checked first, since the loop would pass without testing anything on an empty list.
        QVERIFY(courses.size() >= 5);
        for (const Json &course : courses) {
            JCOMPARE(course["teacher_name"], "أحمد المدرب");
            for (const char *key : {"id", "title", "teacher_image", "featured_image", "price"})
                QVERIFY2(course.contains(key), key);
        }
    }

    void announcements() {
        const qint64 course = get("/captain/courses").body[0]["id"];
        // Counted beforehand, so the check below holds however many announcements were seeded.
        const size_t before = get("/captain/announcements").body.size();
        QCOMPARE(
            post("/captain/announcements", {{"course_id", course}, {"title", "امتحان"}, {"content", "غداً"}})
                .status,
            201);
        // Without a course_id the announcement belongs to no course, which the list shows as a
        // null course_title.
        QCOMPARE(post("/captain/announcements", {{"title", "للجميع"}, {"content", "مرحباً"}}).status, 201);
        const Json list = get("/captain/announcements").body;
        QCOMPARE(list.size(), before + 2);
        // The list runs newest first: the second post is at index 0 and the one for the course at
        // index 1.
        JCOMPARE(list[0]["title"], "للجميع");
        JCOMPARE(list[0]["course_title"], nullptr);
        JCOMPARE(list[1]["course_id"], course);
        QVERIFY(list[1]["course_title"].is_string());

        // Enrolled students hear of it.
        const QByteArray student = server->signIn(TestServer::studentPhone, TestServer::studentPassword);
        JCOMPARE(server->call("GET", "/notifications", Json(), student).body[0]["title"], "للجميع");

        QCOMPARE(post("/captain/announcements", {{"title", ""}, {"content", "x"}}).status, 400);
        // A course that is not the instructor's.
        const Json courses = server->call("GET", "/subjects").body;
        // One course of another teacher is enough, so the loop stops at the first it finds.
        for (const Json &c : courses) {
            if (c["teacher_name"] != "أحمد المدرب") {
                QCOMPARE(
                    post("/captain/announcements", {{"course_id", c["id"]}, {"title", "x"}, {"content", "y"}})
                        .status,
                    404);
                break;
            }
        }
    }

    void withdrawalsAreLimitedByTheBalance() {
        const Json history = get("/captain/withdrawals").body;
        // The demo data holds exactly three withdrawals; changing it means changing this number.
        QCOMPARE(history.size(), size_t(3));
        for (const Json &w : history) {
            for (const char *key : {"status", "method", "amount", "created_at"})
                QVERIFY2(w.contains(key), key);
        }
        const qint64 cents = balanceCents();
        const double balance = std::stod(get("/captain/stats").body["balance"].get<std::string>());

        // Asks for one cent too much: a balance of 75.00 is 7500 cents, and 7501 becomes "75.01".
        // Going through the text gives the double nearest to that decimal, without arithmetic on
        // doubles.
        auto reply = post(
            "/captain/withdrawals",
            {{"amount", std::stod(moneyOf(cents + 1))}, {"method", "زين كاش"}, {"account_details", "079"}});
        QCOMPARE(reply.status, 400);
        JCOMPARE(reply.body["errorCode"], "INSUFFICIENT_BALANCE");
        JCOMPARE(reply.body["message"], "عذراً، المبلغ يتجاوز رصيدك الحالي!");

        // The whole balance may be asked for; it is then no longer available.
        reply = post("/captain/withdrawals",
                     {{"amount", balance}, {"method", "أخرى - حوالة"}, {"account_details", "079"}});
        QCOMPARE(reply.status, 201);
        JCOMPARE(reply.body["withdrawal"]["status"], "pending");
        // The request is still pending, yet its amount has already left the balance. That is why
        // even an amount of 1 is refused next.
        JCOMPARE(get("/captain/stats").body["balance"], "0.00");
        QCOMPARE(
            post("/captain/withdrawals", {{"amount", 1}, {"method", "x"}, {"account_details", "y"}}).status,
            400);
        JCOMPARE(get("/captain/withdrawals").body[0]["method"], "أخرى - حوالة");

        // The amount is a JSON text here, not a number. A negative amount and a missing method
        // follow.
        QCOMPARE(
            post("/captain/withdrawals", {{"amount", "5"}, {"method", "x"}, {"account_details", "y"}}).status,
            400);
        QCOMPARE(
            post("/captain/withdrawals", {{"amount", -5}, {"method", "x"}, {"account_details", "y"}}).status,
            400);
        QCOMPARE(post("/captain/withdrawals", {{"amount", 1}, {"account_details", "y"}}).status, 400);
    }

    // Two requests sent together, each within the balance but not both: exactly one is taken.
    void concurrentRequestsCannotBothPass() {
        const qint64 cents = balanceCents();
        // Makes sure there is enough to split: half the balance plus one cent must itself fit
        // within the balance.
        QVERIFY(cents >= 200);
        // Half plus one cent passes alone but not twice. From 7500 cents each request takes 3751,
        // together 7502; an odd 7501 also gives 3751 each, again 7502.
        const QByteArray body = QByteArray::fromStdString(Json{
            {"amount", std::stod(moneyOf(cents / 2 + 1))},
            {"method", "زين كاش"},
            {"account_details", "079"}}.dump());
        QNetworkAccessManager network;
        // post() returns at once and the transfer runs in the event loop, so both requests are
        // under way before either is waited for. Waiting between the two calls would turn this
        // into a sequential test.
        QNetworkReply *first = network.post(withdrawalRequest(), body);
        QNetworkReply *second = network.post(withdrawalRequest(), body);
        const RawReply a = sendAndWait(network, first);
        const RawReply b = sendAndWait(network, second);
        QList<int> statuses{a.status, b.status};
        // Either request may win, so the statuses are sorted before they are compared.
        std::sort(statuses.begin(), statuses.end());
        QCOMPARE(statuses, (QList<int>{201, 400}));
        const RawReply &refused = a.status == 400 ? a : b;
        JCOMPARE(refused.json()["errorCode"], "INSUFFICIENT_BALANCE");
        // Only one amount may be gone: 7500 cents less 3751 leaves 3749.
        QCOMPARE(balanceCents(), cents - (cents / 2 + 1));
    }

    // Amounts are taken as the decimals sent, to the cent: 0.1 and 0.2 take exactly 0.30 away,
    // and a third decimal is refused rather than rounded.
    void amountsAreExactCents_data() {
        // The column names must match the QFETCH names in amountsAreExactCents(), which runs once
        // for each row.
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stored");
        QTest::newRow("0.1") << 0.1 << 201 << "0.10";
        QTest::newRow("whole") << 3.0 << 201 << "3.00";
        // The stored text stays empty in rows that expect 400, because the test returns before
        // using it.
        QTest::newRow("three decimals") << 1.005 << 400 << "";
        QTest::newRow("below a cent") << 0.001 << 400 << "";
        QTest::newRow("zero") << 0.0 << 400 << "";
    }
    void amountsAreExactCents() {
        QFETCH(double, amount);
        QFETCH(int, status);
        QFETCH(QString, stored);
        const qint64 before = balanceCents();
        const auto reply =
            post("/captain/withdrawals", {{"amount", amount}, {"method", "m"}, {"account_details", "a"}});
        QCOMPARE(reply.status, status);
        // A refused amount must carry its own error code and leave the balance untouched.
        if (status != 201) {
            JCOMPARE(reply.body["errorCode"], "INVALID_AMOUNT");
            QCOMPARE(balanceCents(), before);
            return;
        }
        JCOMPARE(reply.body["withdrawal"]["amount"], stored.toStdString());
        // Rounding keeps the conversion to cents exact where a product falls just short, as 0.29 *
        // 100 does in binary. "0.10" gives 10 and "3.00" gives 300.
        QCOMPARE(balanceCents(), before - qRound64(stored.toDouble() * 100));
    }

    // As doubles, 0.1 + 0.2 is slightly more than 0.3. Counted in cents the two requests take 10
    // and 20, so exactly 30 must be missing at the end.
    void smallAmountsAddUpExactly() {
        const qint64 before = balanceCents();
        for (double amount : {0.1, 0.2})
            QCOMPARE(
                post("/captain/withdrawals", {{"amount", amount}, {"method", "m"}, {"account_details", "a"}})
                    .status,
                201);
        QCOMPARE(balanceCents(), before - 30);
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop for the network without
// needing a display.
QTEST_GUILESS_MAIN(CaptainTest)
#include "tst_captain.moc"
