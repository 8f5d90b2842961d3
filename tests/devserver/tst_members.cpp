// The member record: read, update, pictures, push token and enrolments; only one's own.

#include "http_test_util.h"

// Exercises the member record over HTTP as one signed-in member. JSON requests go through the test
// server's call(), while picture uploads and downloads use the class's own network manager. path()
// builds addresses for the member that init() creates, and tests that need somebody else's record
// spell the address out with that other id. Stored values are mostly confirmed by a separate GET
// and not by the reply to the change.
class MembersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    QNetworkAccessManager network;
    QByteArray token;
    // Set by init() and read by path(), so path() is only meaningful after init() has run.
    qint64 id = 0;

    // The suffix is added after arg() has filled in the id, so a percent sign in it would not be
    // taken as a placeholder. With id 7, "/avatar" gives "/members/7/avatar".
    QString path(const QString &suffix = {}) const { return QStringLiteral("/members/%1").arg(id) + suffix; }

private Q_SLOTS:
    void init() {
        server = std::make_unique<TestServer>();
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
        // The account has to exist before the sign-in on the next line can return a token.
        id = server->createMember("0792000000", "secret1", "Mona");
        token = server->signIn("0792000000", "secret1");
    }
    void cleanup() { server.reset(); }

    // Sends two partial updates with different keys and then reads once, so the second must not
    // wipe what the first one stored.
    void readAndUpdateOwnRecord() {
        auto reply = server->call("GET", path(), Json(), token);
        QCOMPARE(reply.status, 200);
        JCOMPARE(reply.body["id"], id);
        JCOMPARE(reply.body["name"], "Mona");
        JCOMPARE(reply.body["university"], nullptr);

        // The student profile sends the user name back (null when it had none) with the new university.
        reply =
            server->call("PATCH", path(), {{"username", nullptr}, {"university", "  جامعة اليرموك "}}, token);
        QCOMPARE(reply.status, 200);
        // The instructor profile sends four texts as typed, empty ones included.
        reply = server->call(
            "PATCH", path(),
            {{"name", ""}, {"governorate", "إربد"}, {"specialty", "فيزياء"}, {"bio", "نبذة"}}, token);
        QCOMPARE(reply.status, 200);
        const Json member = server->call("GET", path(), Json(), token).body;
        // The surrounding spaces are still there: the text is stored as typed, not trimmed.
        JCOMPARE(member["university"], "  جامعة اليرموك ");
        // Sending null did not clear the user name, and neither did emptying name, which is a
        // separate field.
        JCOMPARE(member["username"], "Mona");
        // An empty text is a real value here and replaces the old name.
        JCOMPARE(member["name"], "");
        JCOMPARE(member["governorate"], "إربد");
        JCOMPARE(member["specialty"], "فيزياء");
        JCOMPARE(member["bio"], "نبذة");
        // Fields nobody may change this way stay as they are.
        server->call("PATCH", path(), {{"role", "كابتن"}, {"phone", "0700000000"}}, token);
        // The outcome is judged by the stored role, and the status of the PATCH itself is left
        // open.
        JCOMPARE(server->call("GET", path(), Json(), token).body["role"], "طالب");

        QCOMPARE(server->call("PATCH", path(), {{"bio", 5}}, token).status, 400);
        // An empty user name is refused, although null was accepted for it and an empty text was
        // accepted for name.
        QCOMPARE(server->call("PATCH", path(), {{"username", ""}}, token).status, 400);
    }

    // The other member really exists and the token is valid, so each 403 is about ownership and
    // not about a missing record or sign-in.
    void anotherMembersRecordIsRefused() {
        const qint64 other = server->createMember("0792000001", "secret1", "Other");
        // The empty suffix stands for the record itself.
        for (const QString &suffix : {QString(), QStringLiteral("/enrollments")})
            QCOMPARE(
                server->call("GET", QStringLiteral("/members/%1").arg(other) + suffix, Json(), token).status,
                403);
        QCOMPARE(
            server->call("PATCH", QStringLiteral("/members/%1").arg(other), {{"name", "x"}}, token).status,
            403);
        QCOMPARE(server
                     ->call("PATCH", QStringLiteral("/members/%1/fcm-token").arg(other), {{"fcm_token", "t"}},
                            token)
                     .status,
                 403);
        // The picture and the part name are the ones that succeed in avatarAndBannerUploads(),
        // which leaves the foreign id as the reason for the refusal.
        const RawReply upload =
            postForm(network, QUrl(server->origin() + QStringLiteral("/members/%1/avatar").arg(other)),
                     {{"avatar", tinyPng(), "a.png", "image/png"}}, token);
        QCOMPARE(upload.status, 403);
    }

    void avatarAndBannerUploads() {
        RawReply reply = postForm(network, QUrl(server->origin() + path("/avatar")),
                                  {{"avatar", tinyPng(), "me.png", "image/png"}}, token);
        QCOMPARE(reply.status, 200);
        // A path with a leading slash, which is why it can be joined straight to origin() below.
        const QString photo = QString::fromStdString(reply.json()["photo"]);
        QVERIFY(photo.startsWith("/uploads/"));
        JCOMPARE(server->call("GET", path(), Json(), token).body["photo"], photo.toStdString());
        // The picture comes back byte for byte, so it is not re-encoded on the way.
        QCOMPARE(getRaw(network, QUrl(server->origin() + photo)).body, tinyPng());

        // A new picture replaces (and removes) the old one.
        reply = postForm(network, QUrl(server->origin() + path("/avatar")),
                         {{"avatar", tinyPng(), "me2.png", {}}}, token);
        // This part carries no content type, unlike the first upload, and is still accepted.
        QCOMPARE(reply.status, 200);
        // The old address must stop working, so a replacement cannot reuse the name of the picture
        // before it.
        QCOMPARE(getRaw(network, QUrl(server->origin() + photo)).status, 404);

        reply = postForm(network, QUrl(server->origin() + path("/banner")),
                         {{"banner", tinyPng(), "b.png", {}}}, token);
        QCOMPARE(reply.status, 200);
        QVERIFY(QString::fromStdString(reply.json()["banner"]).startsWith("/uploads/"));

        // The wrong part name, a non-picture, and an oversized picture.
        reply = postForm(network, QUrl(server->origin() + path("/avatar")),
                         {{"photo", tinyPng(), "a.png", {}}}, token);
        // The part name has to match the route: a good picture sent as "photo" does not count as
        // an avatar.
        QCOMPARE(reply.status, 400);
        reply = postForm(network, QUrl(server->origin() + path("/avatar")),
                         {{"avatar", "MZ\x90\x00", "a.exe", {}}}, token);
        QCOMPARE(reply.status, 415);
        reply =
            postForm(network, QUrl(server->origin() + path("/banner")),
                     {{"banner", tinyPng() + QByteArray(5 * 1024 * 1024 + 1, '\0'), "big.png", {}}}, token);
        // The padding alone is 5,242,881 bytes, one more than 5 MiB, so the size of the small
        // picture does not matter. The data still begins as a PNG, which keeps this apart from the
        // 415 case.
        QCOMPARE(reply.status, 413);
    }

    void pushTokenAndEnrolments() {
        QCOMPARE(server->call("PATCH", path("/fcm-token"), {{"fcm_token", "token-123"}}, token).status, 200);
        QCOMPARE(server->call("PATCH", path("/fcm-token"), {{"fcm_token", 5}}, token).status, 400);

        // A member without enrolments gets an empty array, not an error.
        JCOMPARE(server->call("GET", path("/enrollments"), Json(), token).body, Json::array());
        // Sends fewer fields than the full enrolment form. The reply is not compared; the single
        // entry expected below shows that it worked.
        server->call("POST", "/course-enrollments/enroll",
                     {{"course_id", 3},
                      {"coupon_code", server->createCoupon().toStdString()},
                      {"first_name", "Mona"},
                      {"agree_terms", true}},
                     token);
        const Json enrollments = server->call("GET", path("/enrollments"), Json(), token).body;
        QCOMPARE(enrollments.size(), size_t(1));
        JCOMPARE(enrollments[0]["course_id"], 3);
        QVERIFY(enrollments[0]["course_title"].is_string());
    }
};

QTEST_GUILESS_MAIN(MembersTest)
#include "tst_members.moc"
