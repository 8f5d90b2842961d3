// Card purchase: payment methods, the multipart request with its receipt, review and status.

#include "http_test_util.h"

#include <QDir>
#include <QFileInfo>

// Exercises buying a card over HTTP as the seeded student. purchaseForm() builds a valid multipart
// request, submit() posts it, and the tests then approve or reject it through the test server and
// read the request back. Several tests also look into the server's data folder, to see what an
// upload really left on disk. A request starts under review and ends approved with a card code, or
// rejected.
class PurchaseTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    QNetworkAccessManager network;
    QByteArray token;

    // Each entry holds name, value, file name and content type; plain text fields leave the last
    // two empty. The receipt must stay last, because refusals() removes it with pop_back().
    std::vector<FormField> purchaseForm(const QByteArray &picture = tinyPng(),
                                        const QString &fileName = "r.png", const QByteArray &methodId = "1") {
        return {{"payment_method_id", methodId, {}, {}},
                {"amount", "5.0", {}, {}},
                {"coupon_type", "بطاقة 5 دنانير", {}, {}},
                {"sender_name", "أحمد محمد علي", {}, {}},
                {"sender_number", "0791111111", {}, {}},
                {"student_name", "ليلى", {}, {}},
                {"subject", "فيزياء", {}, {}},
                {"university", "الأردنية", {}, {}},
                {"phone_contact", "0792222222", {}, {}},
                {"governorate", "عمان", {}, {}},
                {"address", "شارع الجامعة", {}, {}},
                {"proof_image", picture, fileName, "image/png"}};
    }

    RawReply submit(const std::vector<FormField> &form) {
        return postForm(network, QUrl(server->origin() + "/payments"), form, token);
    }

    // Returns the new request's id, or 0 when the reply has none. It only warns about a bad
    // status, since the Qt Test check macros return without a value and do not fit a function that
    // returns an id.
    qint64 submitOk() {
        const RawReply reply = submit(purchaseForm());
        if (reply.status != 201) qWarning() << reply.status << reply.body;
        return reply.json().value("requestId", qint64(0));
    }

private Q_SLOTS:
    void init() {
        server = std::make_unique<TestServer>();
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
        // The student comes with the seed, so unlike a member made by a test it needs no creating
        // first.
        token = server->signIn(TestServer::studentPhone, TestServer::studentPassword);
    }
    void cleanup() { server.reset(); }

    void paymentMethodsIncludeInactiveOnes() {
        const auto reply = server->call("GET", "/payment-methods");
        QCOMPARE(reply.status, 200);
        // Methods are counted, so adding one to the seed means changing the expected numbers
        // below.
        int active = 0, inactive = 0;
        QStringList icons;
        for (const Json &method : reply.body) {
            // A missing icon becomes the word "none", which keeps the list in step with the order
            // of the methods.
            icons << (method["icon"].is_string() ? QString::fromStdString(method["icon"])
                                                 : QStringLiteral("none"));
            QVERIFY(method["id"].is_number_integer());
            QVERIFY(method["name"].is_string());
            QVERIFY(method["details"].is_string());
            // The flag may arrive as 1 or as true. JSON numbers and booleans do not compare equal,
            // so both are tried, and anything else counts as inactive.
            const Json flag = method["is_active"];
            (flag == Json(1) || flag == Json(true)) ? ++active : ++inactive;
        }
        QCOMPARE(active, 3);
        QCOMPARE(inactive, 1);
        // An icon by server path, one by full address (this server's own), one without.
        QCOMPARE(icons[0], QStringLiteral("/uploads/seed/payment-1.png"));
        QCOMPARE(icons[1], server->origin() + QStringLiteral("/uploads/seed/payment-2.png"));
        QCOMPARE(icons[2], QStringLiteral("none"));
        // The full address is fetched as it stands, which shows that it leads to a working picture
        // and not just to the right text.
        QCOMPARE(getRaw(network, QUrl(icons[1])).status, 200);
    }

    // Takes one request from submission to a usable card: under review without a code, then
    // approved with a code that a course accepts.
    void requestIsReviewedAndRevealsTheCardCode() {
        const RawReply reply = submit(purchaseForm());
        QCOMPARE(reply.status, 201);
        const qint64 id = reply.json()["requestId"];
        QVERIFY(id > 0);

        auto status = server->call("GET", QStringLiteral("/payments/%1").arg(id), Json(), token);
        QCOMPARE(status.status, 200);
        JCOMPARE(status.body["status"], "قيد المراجعة");
        // Before approval the code is null, not an empty text.
        JCOMPARE(status.body["assigned_coupon_code"], nullptr);
        // The amount comes back as the text that was sent, not as a number.
        JCOMPARE(status.body["amount"], "5.0");

        // The receipt is kept under a name of the server's choosing and served back.
        const std::string proof = status.body["proof_image"];
        QVERIFY(QString::fromStdString(proof).startsWith("/uploads/"));
        // The client called the file r.png, and no part of that name may survive.
        QVERIFY(!QString::fromStdString(proof).contains("r.png"));
        const RawReply picture = getRaw(network, QUrl(server->origin() + QString::fromStdString(proof)));
        QCOMPARE(picture.status, 200);
        QCOMPARE(picture.body, tinyPng());
        // fileName() cuts the served path down to its last part, so the same picture is looked up
        // on disk under the data folder's uploads.
        QVERIFY(QFileInfo::exists(
            QDir(server->dataDir())
                .filePath("uploads/" + QFileInfo(QString::fromStdString(proof)).fileName())));

        const QString code = server->approvePayment(id);
        status = server->call("GET", QStringLiteral("/payments/%1").arg(id), Json(), token);
        JCOMPARE(status.body["status"], "مكتمل");
        JCOMPARE(status.body["assigned_coupon_code"], code.toStdString());
        // A decided request is final: rejecting it after approval is a conflict.
        QCOMPARE(
            server->call("POST", QStringLiteral("/__test/payments/%1/reject").arg(id), Json::object()).status,
            409);

        // The card code enrols in a course.
        const auto valid = server->call("POST", "/course-enrollments/validate-coupon",
                                        {{"course_id", 5}, {"coupon_code", code.toStdString()}}, token);
        // Validation only asks about the code, so this shows it is usable for course 5 without
        // spending it.
        JCOMPARE(valid.body["valid"], true);
        // And the student was told.
        const auto notifications = server->call("GET", "/notifications", Json(), token);
        // The approval notice is expected at the front of the list.
        JCOMPARE(notifications.body[0]["title"], "تمت الموافقة على طلب الشراء");
    }

    void rejectionAndChosenCode() {
        const qint64 rejected = submitOk();
        server->rejectPayment(rejected);
        JCOMPARE(
            server->call("GET", QStringLiteral("/payments/%1").arg(rejected), Json(), token).body["status"],
            "مرفوض");

        const qint64 approved = submitOk();
        // A code passed to the approval is used exactly as given; without one, as in the test
        // above, the returned code has to be read.
        QCOMPARE(server->approvePayment(approved, "MY-CODE-1"), QStringLiteral("MY-CODE-1"));
        JCOMPARE(server->call("GET", QStringLiteral("/payments/%1").arg(approved), Json(), token)
                     .body["assigned_coupon_code"],
                 "MY-CODE-1");
    }

    // Somebody else's request gets the same 404 as an id that does not exist, so the reply does
    // not reveal that the request is there.
    void anotherMembersRequestIsHidden() {
        const qint64 id = submitOk();
        const QByteArray other = server->signIn(TestServer::captainPhone, TestServer::captainPassword);
        QCOMPARE(server->call("GET", QStringLiteral("/payments/%1").arg(id), Json(), other).status, 404);
        QCOMPARE(server->call("GET", "/payments/99999", Json(), token).status, 404);
    }

    // The change column is a keyword for refusals(). In the "method" rows, the text after the
    // space is the id to send.
    void refusals_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        // The seed has one inactive method. It is listed to clients but cannot be paid with.
        QTest::newRow("inactive method") << "method 4" << 400 << "PAYMENT_METHOD_INACTIVE";
        QTest::newRow("unknown method") << "method 99" << 404 << "PAYMENT_METHOD_NOT_FOUND";
        QTest::newRow("method not a number") << "method x" << 400 << "INVALID_FIELD";
        QTest::newRow("no receipt") << "no receipt" << 400 << "MISSING_FIELD";
        // The file name and declared type still say PNG, so the refusal has to come from the
        // content.
        QTest::newRow("receipt not a picture") << "text receipt" << 415 << "NOT_AN_IMAGE";
        // The receipt is the small picture plus 5,242,880 bytes, which puts it over 5 MiB by the
        // size of that picture.
        QTest::newRow("receipt over 5 MB") << "big receipt" << 413 << "FILE_TOO_LARGE";
        QTest::newRow("zero amount") << "amount 0.0" << 400 << "INVALID_AMOUNT";
        // The sender is sent as two spaces, and blank text counts as missing.
        QTest::newRow("no sender") << "no sender" << 400 << "MISSING_FIELD";
        QTest::newRow("not multipart") << "json" << 400 << "INVALID_FORM";
    }

    // Starts from a form that would be accepted and spoils one thing, so the status and error code
    // can be traced to that change.
    void refusals() {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        std::vector<FormField> form = purchaseForm();
        // Replaces the value of the field with the given name. A name that matches nothing changes
        // nothing, and the row would then fail because the form is accepted.
        auto set = [&](const char *name, const QByteArray &value) {
            for (FormField &field : form)
                if (field.name == QLatin1String(name)) field.value = value;
        };
        // "method " is seven characters long, so mid(7) turns "method 99" into "99".
        if (change.startsWith("method "))
            set("payment_method_id", change.mid(7).toLatin1());
        else if (change == "no receipt")
            form.pop_back();
        else if (change == "text receipt")
            set("proof_image", "<?php echo 'hello'; ?>");
        else if (change == "big receipt")
            set("proof_image", tinyPng() + QByteArray(5 * 1024 * 1024, 'x'));
        else if (change == "amount 0.0")
            set("amount", "0.0");
        else if (change == "no sender")
            set("sender_name", "  ");

        RawReply reply;
        // This row sends JSON through call(), which has another reply type. Status and raw body
        // are copied over so that the checks below serve both ways of sending.
        if (change == "json") {
            const auto answer = server->call("POST", "/payments", {{"payment_method_id", 1}}, token);
            reply.status = answer.status;
            reply.body = answer.rawBody;
        } else {
            reply = submit(form);
        }
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.json()["errorCode"]), errorCode);
        // Every refusal also has to carry a text for people, next to the code for programs.
        QVERIFY(!reply.json()["message"].get<std::string>().empty());
        // Nothing refused is kept.
        QCOMPARE(QDir(QDir(server->dataDir()).filePath("uploads")).entryList(QDir::Files).size(), 0);
    }

    void uploadNamesNeverReachTheDisk() {
        // Whatever the file name, the server picks its own inside its uploads folder.
        const RawReply reply = submit(purchaseForm(tinyPng(), "../../../../tmp/evil.png"));
        QCOMPARE(reply.status, 201);
        QVERIFY(!QFileInfo::exists("/tmp/evil.png"));
        const QStringList stored = QDir(QDir(server->dataDir()).filePath("uploads")).entryList(QDir::Files);
        QCOMPARE(stored.size(), 1);
        // The pattern is anchored at both ends: 32 lower-case hex digits and the extension, with
        // no room for a separator or a piece of the sent name.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}\\.png$").match(stored[0]).hasMatch());
    }

    // Different spellings of paths that try to reach files outside the served folders, plus a
    // hidden file and the database's plain name. In each row the reply must be a refusal.
    void uploadPathsCannotLeaveTheFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("dot dot") << "/uploads/../devserver.sqlite";
        QTest::newRow("encoded slash") << "/uploads/..%2Fdevserver.sqlite";
        QTest::newRow("encoded dots") << "/uploads/%2e%2e%2fdevserver.sqlite";
        // Decoding once gives %2e%2e%2f, and only a second decoding would turn that into "../".
        QTest::newRow("double encoded") << "/uploads/%252e%252e%252fdevserver.sqlite";
        QTest::newRow("backslash") << "/uploads/..%5Cdevserver.sqlite";
        QTest::newRow("absolute") << "/uploads/%2Fetc%2Fpasswd";
        QTest::newRow("dot file") << "/uploads/.hidden";
        // Starts one folder deeper, so it takes two steps up to reach the database.
        QTest::newRow("seed escape") << "/uploads/seed/..%2F..%2Fdevserver.sqlite";
        QTest::newRow("downloads escape") << "/downloads/..%2Fdevserver.sqlite";
        QTest::newRow("database itself") << "/devserver.sqlite";
    }

    void uploadPathsCannotLeaveTheFolder() {
        QFETCH(QString, path);
        QFile secret(QDir(server->dataDir()).filePath("uploads/../devserver.sqlite"));
        // The target has to exist, otherwise a 404 would prove nothing about the path check.
        QVERIFY(secret.exists());
        // Strict mode stops QUrl from correcting the address, so the encoded characters are tested
        // as written.
        const RawReply reply = getRaw(network, QUrl(server->origin() + path, QUrl::StrictMode));
        // Either status will do: a path may be rejected as malformed or simply not found.
        QVERIFY2(reply.status == 404 || reply.status == 400, qPrintable(QString::number(reply.status)));
        // A SQLite database file begins with this word, so a body starting with it would be the
        // database itself.
        QVERIFY(!reply.body.startsWith("SQLite"));
    }

    // Needs other server options than init() gives, so it replaces the server. Nobody approves the
    // request here; the test waits until the status changes by itself.
    void demoRequestsApproveThemselves() {
        server.reset();
        server = std::make_unique<TestServer>(TestServer::Options{DevServerOptions::Seed::Demo, 300});
        // The earlier token was issued by the server that was just dropped, so the student signs
        // in again.
        token = server->signIn(TestServer::studentPhone, TestServer::studentPassword);
        const qint64 id = submitOk();
        // Read straight after submitting, while the request must still be under review.
        JCOMPARE(server->call("GET", QStringLiteral("/payments/%1").arg(id), Json(), token).body["status"],
                 "قيد المراجعة");
        // Repeats the GET until the status changes or ten seconds have passed, so the test does
        // not depend on exact timing.
        QTRY_VERIFY_WITH_TIMEOUT(
            server->call("GET", QStringLiteral("/payments/%1").arg(id), Json(), token).body["status"] ==
                "مكتمل",
            10000);
        // An approval without a person behind it must still hand out a card code.
        QVERIFY(!server->call("GET", QStringLiteral("/payments/%1").arg(id), Json(), token)
                     .body["assigned_coupon_code"]
                     .get<std::string>()
                     .empty());
    }
};

QTEST_GUILESS_MAIN(PurchaseTest)
#include "tst_purchase.moc"
