// Accounts over HTTP: registration with its code, sign-in, recovery, device binding, tokens.

#include "http_test_util.h"

// QtTest calls init and cleanup around each test function and each data row, so each case talks to
// a server of its own. Accounts, codes, bans and clock shifts end with the case, which is why a
// test may move the time forward without disturbing the others. The order inside a test matters: a
// step often sets up the state that the next one checks.
class AccountsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;

    // An empty token stands for a request without a session; paths that need one get the token
    // from a sign-in or from a confirmed registration.
    TestServer::Reply post(const QString &path, const Json &body, const QByteArray &token = {}) {
        return server->call("POST", path, body, token);
    }

private Q_SLOTS:
    void init() {
        server = std::make_unique<TestServer>(TestServer::Options{DevServerOptions::Seed::Empty});
        // A failure here makes QtTest skip the test function, so no test runs against a server
        // that did not start.
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
    }
    void cleanup() { server.reset(); }

    void registrationNeedsTheCodeThenSignsIn() {
        auto reply =
            post("/auth/register", {{"username", "layla"}, {"phone", "0791234567"}, {"password", "secret1"}});
        QCOMPARE(reply.status, 201);
        QVERIFY(reply.body["message"].is_string());

        // Signing in before the code: accepted, no token, status pending.
        reply = post("/auth/login", loginBody("0791234567", "secret1"));
        QCOMPARE(reply.status, 200);
        QVERIFY(!reply.body.contains("accessToken"));
        JCOMPARE(reply.body["member"]["status"], "معلق");

        // Seven characters with a letter can never equal a six-character code, so this is refused
        // whatever code was drawn. The failed try does not use up the real one, which is accepted
        // below.
        reply = post("/auth/register/verify", {{"phone", "0791234567"}, {"code", "000000x"}});
        QCOMPARE(reply.status, 400);
        JCOMPARE(errorCodeOf(reply), "INVALID_CODE");

        const QString code = server->lastCode("0791234567");
        QCOMPARE(code.size(), 6);
        reply = post("/auth/register/verify", {{"phone", "0791234567"}, {"code", code.toStdString()}});
        QCOMPARE(reply.status, 200);
        // The status is compared first, because a refused request would have no accessToken and
        // converting the missing value to a string would throw.
        const std::string token = reply.body["accessToken"];
        QCOMPARE(token.size(), size_t(64));
        // The values on the wire are Arabic: "نشط" is active and "طالب" is student, the role a
        // registration ends up with although it sends none.
        JCOMPARE(reply.body["member"]["status"], "نشط");
        JCOMPARE(reply.body["member"]["role"], "طالب");
        JCOMPARE(reply.body["member"]["username"], "layla");

        // The code is single-use.
        reply = post("/auth/register/verify", {{"phone", "0791234567"}, {"code", code.toStdString()}});
        QCOMPARE(reply.status, 400);
        JCOMPARE(errorCodeOf(reply), "ALREADY_VERIFIED");

        // The token works on a protected path.
        reply = server->call("GET", "/devices/my", Json(), QByteArray::fromStdString(token));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.is_array());
    }

    // The number is kept in one form whatever form it is sent in, and the computer that confirms
    // the code is bound as the account's device.
    void registrationKeepsOneFormAndBindsTheDevice() {
        // Three spellings of one number: +962791230000 and 791230000 both become 0791230000, the
        // form used for lastCode and given back in the member, and Arabic-Indic digits are
        // accepted at sign-in further down.
        TestServer::Reply reply = post(
            "/auth/register", {{"username", "rami"}, {"phone", "+962791230000"}, {"password", "secret1"}});
        QCOMPARE(reply.status, 201);
        reply =
            post("/auth/register", {{"username", "rami"}, {"phone", "791230000"}, {"password", "secret1"}});
        QCOMPARE(reply.status, 201); // still pending: the same account, asked again
        const QString code = server->lastCode("0791230000");
        // loginBody supplies the device fields (pc-1, desktop, Test PC). The sign-in fields are
        // dropped and phone and code put in their place, which makes a verification request that
        // names the computer.
        Json verify = loginBody("791230000", "");
        verify.erase("identity");
        verify.erase("password");
        verify["phone"] = "791230000";
        verify["code"] = code.toStdString();
        reply = post("/auth/register/verify", verify);
        QCOMPARE(reply.status, 200);
        JCOMPARE(reply.body["member"]["phone"], "0791230000");
        const std::string token = reply.body["accessToken"];
        reply = server->call("GET", "/devices/my", Json(), QByteArray::fromStdString(token));
        QCOMPARE(reply.body.size(), size_t(1));
        // The list does not show device ids: the bound device is known by its name and kind, and
        // by which computer may sign in afterwards.
        JCOMPARE(reply.body[0]["device_name"], verify["deviceName"].get<std::string>());
        JCOMPARE(reply.body[0]["device_type"], verify["deviceType"].get<std::string>());
        JCOMPARE(reply.body[0]["is_approved"], true);
        // The password is right but pc-other is not the bound computer, so it is refused; the next
        // sign-in differs only in the device id and is let in, which shows that pc-1 was bound.
        reply = post("/auth/login", loginBody("٠٧٩١٢٣٠٠٠٠", "secret1", "pc-other"));
        JCOMPARE(errorCodeOf(reply), "DEVICE_TYPE_MISMATCH");
        reply = post("/auth/login",
                     loginBody("٠٧٩١٢٣٠٠٠٠", "secret1", verify["deviceId"].get<std::string>().c_str()));
        QCOMPARE(reply.status, 200);
    }

    // Each row gives a raw body with the status and error code it must produce. The first three
    // are not JSON objects: broken text, a valid array and no bytes at all share INVALID_JSON.
    void registrationRefusals_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("not json") << QByteArray("{oops") << 400 << "INVALID_JSON";
        QTest::newRow("array") << QByteArray("[]") << 400 << "INVALID_JSON";
        QTest::newRow("empty") << QByteArray("") << 400 << "INVALID_JSON";
        QTest::newRow("missing phone")
            << QByteArray(R"({"username":"a","password":"secret1"})") << 400 << "MISSING_FIELD";
        // The field is present with the wrong type: an unquoted 791234567 gives INVALID_FIELD,
        // where an absent phone gives MISSING_FIELD.
        QTest::newRow("phone as number")
            << QByteArray(R"({"username":"a","phone":791234567,"password":"secret1"})") << 400
            << "INVALID_FIELD";
        QTest::newRow("letters in phone")
            << QByteArray(R"({"username":"a","phone":"07912abc","password":"secret1"})") << 400
            << "INVALID_PHONE";
        QTest::newRow("short password")
            << QByteArray(R"({"username":"a","phone":"0791234567","password":"12345"})") << 400
            << "WEAK_PASSWORD";
        // Valid in itself; it is refused because registrationRefusals first creates a member with
        // this number, so the two must stay the same.
        QTest::newRow("taken phone") << QByteArray(
                                            R"({"username":"a","phone":"0790000009","password":"secret1"})")
                                     << 409 << "PHONE_TAKEN";
    }

    // Sends the bytes with QNetworkAccessManager, because post takes a Json value and could not
    // carry a body such as {oops.
    void registrationRefusals() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        server->createMember("0790000009", "secret1", "Taken");
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(server->origin() + "/auth/register"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const RawReply reply = sendAndWait(network, network.post(request, body));
        QCOMPARE(reply.status, status);
        const Json json = reply.json();
        JCOMPARE(json["status"], status);
        QCOMPARE(QString::fromStdString(json["errorCode"]), errorCode);
        QVERIFY(!json["message"].get<std::string>().empty());
    }

    void resendReplacesTheCodeAndCancelRemovesThePendingAccount() {
        post("/auth/register", {{"username", "omar"}, {"phone", "0795550000"}, {"password", "secret1"}});
        // Kept before the resend, because lastCode is read again afterwards for the new code.
        const QString first = server->lastCode("0795550000");
        QCOMPARE(post("/auth/register/resend", {{"phone", "0795550000"}}).status, 200);
        const QString second = server->lastCode("0795550000");
        if (first != second) { // one in a million they match
            auto reply =
                post("/auth/register/verify", {{"phone", "0795550000"}, {"code", first.toStdString()}});
            JCOMPARE(errorCodeOf(reply), "INVALID_CODE");
        }
        QCOMPARE(post("/auth/register/cancel", {{"phone", "0795550000"}}).status, 200);
        // A pending account would answer 200 without a token here, as in the first test; 401 shows
        // that the cancel removed it.
        auto reply = post("/auth/login", loginBody("0795550000", "secret1"));
        QCOMPARE(reply.status, 401);
        JCOMPARE(errorCodeOf(reply), "INVALID_CREDENTIALS");
        // The phone number is free again.
        QCOMPARE(
            post("/auth/register", {{"username", "omar"}, {"phone", "0795550000"}, {"password", "secret1"}})
                .status,
            201);

        // An active account cannot be cancelled this way.
        server->createMember("0795550001", "secret1", "Active");
        JCOMPARE(errorCodeOf(post("/auth/register/cancel", {{"phone", "0795550001"}})), "ACCOUNT_ACTIVE");
        QCOMPARE(post("/auth/register/resend", {{"phone", "0700000000"}}).status, 404);
    }

    void codesExpireAndAllowFewAttempts() {
        post("/auth/register", {{"username", "a"}, {"phone", "0791112222"}, {"password", "secret1"}});
        // Moves the server's clock by 11 * 60 = 660 instead of waiting. lastCode still gives the
        // old code, so the refusal below comes from its age and not from a wrong value.
        server->advanceClock(11 * 60);
        auto reply = post("/auth/register/verify",
                          {{"phone", "0791112222"}, {"code", server->lastCode("0791112222").toStdString()}});
        JCOMPARE(errorCodeOf(reply), "CODE_EXPIRED");

        post("/auth/register/resend", {{"phone", "0791112222"}});
        const std::string good = server->lastCode("0791112222").toStdString();
        // A guess that is sure to be wrong: 111111, or 222222 in the one case where the real code
        // is 111111.
        const std::string wrong = good == "111111" ? "222222" : "111111";
        for (int i = 0; i < 5; ++i)
            JCOMPARE(errorCodeOf(post("/auth/register/verify", {{"phone", "0791112222"}, {"code", wrong}})),
                     "INVALID_CODE");
        // After five wrong tries even the right code needs a new one.
        reply = post("/auth/register/verify", {{"phone", "0791112222"}, {"code", good}});
        QCOMPARE(reply.status, 429);
        JCOMPARE(errorCodeOf(reply), "TOO_MANY_ATTEMPTS");
    }

    void signInAnswersTokenAndMember() {
        server->createMember("0790001000", "Pass@123", "Huda", "معلم");
        // This binds pc-1, the default of loginBody, to the account. The two signIn calls below
        // therefore pass pc-1 as well; another computer would be refused.
        auto reply = post("/auth/login", loginBody("0790001000", "Pass@123"));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body["accessToken"].is_string());
        const Json member = reply.body["member"];
        QVERIFY(member["id"].is_number_integer());
        JCOMPARE(member["name"], "Huda");
        JCOMPARE(member["role"], "معلم");
        JCOMPARE(member["phone"], "0790001000");
        for (const char *key : {"photo", "bio", "email", "specialty", "status", "username"})
            QVERIFY2(member.contains(key), key);

        // Two sign-ins give two different tokens.
        QVERIFY(server->signIn("0790001000", "Pass@123", "pc-1") !=
                server->signIn("0790001000", "Pass@123", "pc-1"));

        reply = post("/auth/login", loginBody("0790001000", "wrong"));
        QCOMPARE(reply.status, 401);
        JCOMPARE(errorCodeOf(reply), "INVALID_CREDENTIALS");
        // An unknown number gets the same code as a wrong password, so the answer does not tell
        // whether an account exists.
        JCOMPARE(errorCodeOf(post("/auth/login", loginBody("0799999999", "Pass@123"))),
                 "INVALID_CREDENTIALS");
        JCOMPARE(errorCodeOf(post("/auth/login", {{"identity", "0790001000"}, {"password", "Pass@123"}})),
                 "MISSING_FIELD");
    }

    // With a computer bound, a second computer is refused and cannot ask to be added, while a
    // first phone may ask and then waits for approval. The phone therefore goes through
    // DEVICE_MISMATCH, DEVICE_PENDING and acceptance, in that order.
    void deviceBindingRules() {
        server->createMember("0790002000", "Pass@123", "Sami");
        // The first device binds itself.
        QCOMPARE(post("/auth/login", loginBody("0790002000", "Pass@123", "pc-A")).status, 200);
        QCOMPARE(post("/auth/login", loginBody("0790002000", "Pass@123", "pc-A")).status, 200);

        // A second computer: a device of this kind is already bound, nothing to ask for.
        auto reply = post("/auth/login", loginBody("0790002000", "Pass@123", "pc-B"));
        QCOMPARE(reply.status, 403);
        JCOMPARE(errorCodeOf(reply), "DEVICE_TYPE_MISMATCH");
        QVERIFY(QString::fromStdString(reply.body["message"]).contains("كمبيوتر"));
        // A ban also answers 403, with is_banned set; its absence lets a client tell a device
        // refusal from a ban.
        QVERIFY(!reply.body.contains("is_banned"));
        reply = post("/devices/request",
                     {{"device_id", "pc-B"}, {"device_type", "desktop"}, {"device_name", "B"}});
        QCOMPARE(reply.status, 401); // no refused sign-in with the right password that allows asking

        // A phone on an account bound to a computer: may ask to be added.
        reply = post("/auth/login", loginBody("0790002000", "Pass@123", "phone-1", "mobile"));
        JCOMPARE(errorCodeOf(reply), "DEVICE_MISMATCH");
        // Allowed without a token because the sign-in just before, with the right password, was
        // refused with DEVICE_MISMATCH; without that step it would end in 401 like the request for
        // pc-B.
        reply = post("/devices/request",
                     {{"device_id", "phone-1"}, {"device_type", "mobile"}, {"device_name", "P"}});
        QCOMPARE(reply.status, 201);
        reply = post("/auth/login", loginBody("0790002000", "Pass@123", "phone-1", "mobile"));
        QCOMPARE(reply.status, 403);
        JCOMPARE(errorCodeOf(reply), "DEVICE_PENDING");

        server->approveDevice("0790002000", "mobile");
        reply = post("/auth/login", loginBody("0790002000", "Pass@123", "phone-1", "mobile"));
        QCOMPARE(reply.status, 200);

        // A wrong password never reveals anything about devices.
        JCOMPARE(errorCodeOf(post("/auth/login", loginBody("0790002000", "bad", "pc-Z"))),
                 "INVALID_CREDENTIALS");
    }

    void signedInMemberListsAndRemovesDevices() {
        server->createMember("0790003000", "Pass@123", "Rana");
        const QByteArray token = server->signIn("0790003000", "Pass@123", "pc-1");
        auto reply = server->call("GET", "/devices/my", Json(), token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body.size(), size_t(1));
        const Json device = reply.body[0];
        JCOMPARE(device["device_type"], "desktop");
        // The signIn helper sends this name, unlike loginBody, which sends Test PC.
        JCOMPARE(device["device_name"], "test machine");
        JCOMPARE(device["is_approved"], true);
        QVERIFY(device["registered_at"].is_string());
        QVERIFY(device["last_used_at"].is_string());
        JCOMPARE(device["ip_address"], "127.0.0.1");

        // The only device cannot be removed.
        const qint64 firstId = device["id"];
        reply = server->call("DELETE", QStringLiteral("/devices/my/%1").arg(firstId), Json(), token);
        JCOMPARE(errorCodeOf(reply), "LAST_DEVICE");

        // A signed-in member may ask for a phone; the pending request is listed.
        reply = post("/devices/request",
                     {{"device_id", "ph"}, {"device_type", "mobile"}, {"device_name", "Phone"}}, token);
        QCOMPARE(reply.status, 201);
        reply = server->call("GET", "/devices/my", Json(), token);
        QCOMPARE(reply.body.size(), size_t(2));
        // The phone comes after the computer in the list, so index 1 is the pending request, and
        // its id is the one removed below.
        JCOMPARE(reply.body[1]["is_approved"], false);
        const qint64 phoneId = reply.body[1]["id"];

        // Someone else's device id is unknown to this member.
        server->createMember("0790003001", "Pass@123", "Other");
        const QByteArray other = server->signIn("0790003001", "Pass@123", "pc-9");
        QCOMPARE(server->call("DELETE", QStringLiteral("/devices/my/%1").arg(phoneId), Json(), other).status,
                 404);

        reply = server->call("DELETE", QStringLiteral("/devices/my/%1").arg(phoneId), Json(), token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(server->call("GET", "/devices/my", Json(), token).body.size(), size_t(1));
    }

    void passwordRecovery() {
        server->createMember("0790004000", "OldPass1", "Nour");
        // Taken before the reset, so the last line can show that the reset ends sessions already
        // open.
        const QByteArray oldToken = server->signIn("0790004000", "OldPass1", "pc-1");
        QCOMPARE(post("/auth/forgot-password/request", {{"identity", "0790004000"}}).status, 200);
        JCOMPARE(errorCodeOf(post("/auth/forgot-password/request", {{"identity", "0700000001"}})),
                 "ACCOUNT_NOT_FOUND");

        auto reply =
            post("/auth/forgot-password/verify",
                 {{"identity", "0790004000"}, {"code", server->lastCode("0790004000").toStdString()}});
        QCOMPARE(reply.status, 200);
        const std::string resetToken = reply.body["resetToken"];
        QVERIFY(!resetToken.empty());

        JCOMPARE(errorCodeOf(
                     post("/auth/forgot-password/reset", {{"resetToken", ""}, {"newPassword", "NewPass1"}})),
                 "INVALID_RESET_TOKEN");
        // A refused password must not spend the reset token: the next call uses the same token and
        // succeeds.
        JCOMPARE(errorCodeOf(post("/auth/forgot-password/reset",
                                  {{"resetToken", resetToken}, {"newPassword", "12345"}})),
                 "WEAK_PASSWORD");
        // The trailing space belongs to the password: if only the reset trimmed it, the sign-in
        // below with the same nine characters would fail.
        reply =
            post("/auth/forgot-password/reset", {{"resetToken", resetToken}, {"newPassword", "NewPass1 "}});
        QCOMPARE(reply.status, 200);
        // Single use.
        JCOMPARE(errorCodeOf(post("/auth/forgot-password/reset",
                                  {{"resetToken", resetToken}, {"newPassword", "Other12"}})),
                 "INVALID_RESET_TOKEN");

        // The new password works exactly as typed, the old one and the old session do not.
        QCOMPARE(post("/auth/login", loginBody("0790004000", "NewPass1 ")).status, 200);
        QCOMPARE(post("/auth/login", loginBody("0790004000", "OldPass1")).status, 401);
        QCOMPARE(server->call("GET", "/devices/my", Json(), oldToken).status, 401);
    }

    void resetTokensExpire() {
        server->createMember("0790004001", "OldPass1", "Nour");
        post("/auth/forgot-password/request", {{"identity", "0790004001"}});
        auto reply =
            post("/auth/forgot-password/verify",
                 {{"identity", "0790004001"}, {"code", server->lastCode("0790004001").toStdString()}});
        // 16 * 60 = 960 is added after the code was exchanged, so it is the reset token that ages;
        // moving the clock before the verify step would test the code's expiry instead.
        server->advanceClock(16 * 60);
        reply = post("/auth/forgot-password/reset",
                     {{"resetToken", reply.body["resetToken"]}, {"newPassword", "NewPass1"}});
        JCOMPARE(errorCodeOf(reply), "INVALID_RESET_TOKEN");
    }

    // Each path is listed with its method, and each row is sent three times: without a token, with
    // an unknown one and with a banned member's.
    void protectedPathsNeedAKnownToken_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("devices") << QByteArray("GET") << "/devices/my";
        QTest::newRow("delete device") << QByteArray("DELETE") << "/devices/my/1";
        QTest::newRow("notifications") << QByteArray("GET") << "/notifications";
        QTest::newRow("read all") << QByteArray("POST") << "/notifications/read-all";
        QTest::newRow("member") << QByteArray("GET") << "/members/1";
        QTest::newRow("member update") << QByteArray("PATCH") << "/members/1";
        QTest::newRow("enrolment check") << QByteArray("GET") << "/course-enrollments/check/1";
        QTest::newRow("my courses") << QByteArray("GET") << "/course-enrollments/my-courses";
        QTest::newRow("enrol") << QByteArray("POST") << "/course-enrollments/enroll";
        // The test creates no payment, so 401 and 403 instead of 404 show that the token is
        // checked before the record is looked up.
        QTest::newRow("payment") << QByteArray("GET") << "/payments/1";
        QTest::newRow("stats") << QByteArray("GET") << "/captain/stats";
        QTest::newRow("withdraw") << QByteArray("POST") << "/captain/withdrawals";
    }

    void protectedPathsNeedAKnownToken() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        server->createMember("0790005000", "Pass@123", "Banned");
        QCOMPARE(server->call(method, path).status, 401);
        QCOMPARE(server->call(method, path, Json(), "not-a-token").status, 401);

        // Signing in must come before the ban, because a banned member gets no token. The token
        // stays known to the server, so the answer is 403 with is_banned and not the 401 of an
        // unknown token.
        const QByteArray token = server->signIn("0790005000", "Pass@123");
        server->banMember("0790005000");
        const auto reply = server->call(method, path, Json(), token);
        QCOMPARE(reply.status, 403);
        JCOMPARE(reply.body["is_banned"], true);
    }

    // The password is right and no device is bound yet, so the 403 can only come from the ban.
    void bannedMemberCannotSignIn() {
        server->createMember("0790005001", "Pass@123", "Banned");
        server->banMember("0790005001");
        const auto reply = post("/auth/login", loginBody("0790005001", "Pass@123"));
        QCOMPARE(reply.status, 403);
        JCOMPARE(reply.body["is_banned"], true);
    }

    // A path with two leading slashes must be served like /auth/register/cancel; the account
    // registered first is the pending one that the cancel needs.
    void registerCancelWorksWithTheDoubledSlash() {
        post("/auth/register", {{"username", "a"}, {"phone", "0791231231"}, {"password", "secret1"}});
        QCOMPARE(server->call("POST", "//auth/register/cancel", Json{{"phone", "0791231231"}}).status, 200);
    }
};

// Supplies a QCoreApplication, which the network classes and the event loop in sendAndWait need,
// without requiring a display.
QTEST_GUILESS_MAIN(AccountsTest)
#include "tst_accounts.moc"
