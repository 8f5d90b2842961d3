/*
 * Runs the authentication repository against a fake backend in the same process and checks the
 * requests it sends as well as the session it leaves behind. A test sets the answer, runs a
 * repository coroutine to its end with QCoro::waitFor, then reads the recorded calls, AuthHelper,
 * the preferences or the secure store. init() builds a new fake and repository for each test and
 * registers the fake in the service locator too, so requests made outside the repository reach the
 * same recorder. Session state is process-wide and is wiped at the same point.
 */
#include "core/api/api_consumer.h"
#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/cache/secure_cache_helper.h"
#include "core/di/service_locator.h"
#include "core/errors/server_exception.h"
#include "core/services/device_service.h"
#include "core/services/fcm_service.h"
#include "core/task_outcome.h"
#include "core/test_environment.h"
#include "features/auth/repositories/auth_repository.h"

#include <QCoroTask>
#include <QTest>

#include <functional>

using Opt = std::optional<QString>;

namespace {

// Records every request and answers from a handler; the default answer is an empty object.
class FakeApi : public ApiConsumer {
public:
    // One recorded request. For a GET the body holds the query; for a DELETE, or a POST that
    // carries no JSON, it is a null Json.
    struct Call {
        QString verb;
        QString path;
        Json body;
    };
    QList<Call> calls;
    // Tests replace this between calls. It receives the recorded call, so it can answer by path or
    // throw to play a failing server.
    std::function<Json(const Call &)> respond = [](const Call &) { return Json::object(); };

    // The overrides answer at once without waiting for anything. An exception from the handler is
    // thrown inside the coroutine, so the task carries it to whoever awaits it, as with a failed
    // network request.
    QCoro::Task<Json> get(QString path, Json query) override { co_return answer({"GET", path, query}); }
    QCoro::Task<Json> post(QString path, RequestBody body, bool) override {
        co_return answer({"POST", path, body.json() ? *body.json() : Json()});
    }
    QCoro::Task<Json> patch(QString path, Json body) override { co_return answer({"PATCH", path, body}); }
    QCoro::Task<Json> delete_(QString path) override { co_return answer({"DELETE", path, Json()}); }

    // Gives the first request to that path, or null if there was none. The pointer refers into the
    // list, so use it before the next request is recorded, since appending can move the elements.
    const Call *find(const QString &path) const {
        for (const Call &call : calls)
            if (call.path == path) return &call;
        return nullptr;
    }

private:
    Json answer(Call call) {
        // Recorded before the handler runs, so a request that ends in an exception is still in the
        // list.
        calls << call;
        return respond(calls.last());
    }
};

// Supplies the "push-1" that the token report is expected to carry; installed only by the test
// that checks this report.
class FixedPushToken : public PushTokenProvider {
public:
    QCoro::Task<std::optional<QString>> getToken() override { co_return QStringLiteral("push-1"); }
};

// Fixed values in place of the real computer's, so that request bodies can be compared with
// literals.
class FixedDevice : public DeviceInfoFacility {
public:
    QString machineId() override { return QStringLiteral("machine-42"); }
    QString computerName() override { return QStringLiteral("DESKTOP-1"); }
};

Json parsed(const char *text) {
    return Json::parse(text);
}

using TaskOutcome::failureOf;
using TaskOutcome::isA;

// Compares JSON by its text, which also shows both values when they differ.
#define COMPARE_JSON(actual, expected) QCOMPARE(json::dump(actual), json::dump(expected))

// at() throws for a missing key and get() for a value that is not a string, so a wrong field stops
// the test instead of comparing as empty text.
QString str(const Json &body, const char *key) {
    return json::toQString(body.at(key).get<std::string>());
}

} // namespace

class TestAuthRepository : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeApi> m_api;
    // Rebuilt in init() on the same fake as m_api, which is how a test can read what the
    // repository sent.
    std::unique_ptr<AuthRepository> m_repo;

    // Gives the same answer to any path until it is replaced. Calls recorded earlier stay in the
    // list, which is why tests that send several requests look at calls.last().
    void answerWith(Json answer) {
        m_api->respond = [answer](const FakeApi::Call &) { return answer; };
    }

private Q_SLOTS:
    void initTestCase() {
        TestEnvironment::init();
        DeviceService::setFacility(std::make_shared<FixedDevice>());
    }
    // The order matters: the old registration goes first, then the new fake is registered, and the
    // repository is built on that same fake.
    void init() {
        TestEnvironment::resetState();
        QCoro::waitFor(SecureCacheHelper().removeData());
        m_api = std::make_shared<FakeApi>();
        // Everything that reaches the backend client (the push-token report too) lands here.
        sl().reset();
        // The factory holds its own shared pointer, so the fake stays alive as long as the
        // registration does.
        sl().registerLazySingleton<ApiConsumer>([api = m_api] { return api; });
        m_repo = std::make_unique<AuthRepository>(m_api);
    }
    // Releases the locator's hold on the last test's fake.
    void cleanupTestCase() { sl().reset(); }

    // The backend takes the same three device values under two spellings: deviceId, deviceType and
    // deviceName at sign-in, but device_id, device_type and device_name when a new device is
    // requested. Mixing them up would send fields under the wrong names.
    void deviceFieldsUseTheirTwoKeySets() {
        answerWith(parsed(R"({"accessToken": "tok", "member": {"id": 1, "role": "طالب"}})"));
        QCoro::waitFor(m_repo->login(QStringLiteral("0791234567"), QStringLiteral("secret1")));
        const auto *login = m_api->find(QStringLiteral("auth/login"));
        QVERIFY(login);
        QCOMPARE(login->verb, QStringLiteral("POST"));
        QCOMPARE(str(login->body, "identity"), QStringLiteral("0791234567"));
        QCOMPARE(str(login->body, "password"), QStringLiteral("secret1"));
        QCOMPARE(str(login->body, "deviceId"), QStringLiteral("machine-42"));
        QCOMPARE(str(login->body, "deviceType"), QStringLiteral("desktop"));
        QCOMPARE(str(login->body, "deviceName"), QStringLiteral("DESKTOP-1"));

        QCoro::waitFor(m_repo->requestNewDevice());
        const auto *request = m_api->find(QStringLiteral("devices/request"));
        QVERIFY(request);
        QCOMPARE(request->verb, QStringLiteral("POST"));
        // The whole body is compared here, so an extra key fails as well as a missing one.
        COMPARE_JSON(
            request->body,
            parsed(R"({"device_id": "machine-42", "device_type": "desktop", "device_name": "DESKTOP-1"})"));
    }

    // Each row pairs a server answer with the session it must produce, covering the fallbacks for
    // values that are absent or null.
    void signInReadsTheMember_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("role");
        // The returned status and the stored one are separate: without a status in the answer the
        // result says "نشط", yet nothing is written to the preferences.
        QTest::addColumn<QString>("resultStatus");
        QTest::addColumn<Opt>("storedStatus");

        // Both names are present here, and name wins over username.
        QTest::newRow("full member")
            << R"({"accessToken": "t", "member": {"id": "m-1", "role": "كابتن", "name": "Huda", "username": "huda",
                   "phone": "0790000001", "photo": "/uploads/p.png", "bio": "Bio", "email": "h@x.jo",
                   "specialty": "Maths", "status": "نشط"}})"
            << "m-1"
            << "Huda"
            << "0790000001"
            << "كابتن"
            << "نشط" << Opt("نشط");
        // A numeric id is turned into text, 17 becoming "17". With no name the username is used,
        // and with no role the member becomes "طالب".
        QTest::newRow("numeric id, name from username")
            << R"({"member": {"id": 17, "username": "sami", "phone": "0790000002"}})"
            << "17"
            << "sami"
            << "0790000002"
            << "طالب"
            << "نشط" << Opt();
        // Null is treated like a missing key. With neither name nor username the name becomes
        // "مستخدم", and the phone becomes an empty string, not an absent value.
        QTest::newRow("nulls fall back")
            << R"({"member": {"id": 3, "name": null, "username": null, "phone": null, "role": null, "status": null}})"
            << "3"
            << "مستخدم"
            << ""
            << "طالب"
            << "نشط" << Opt();
        QTest::newRow("pending")
            << R"({"member": {"id": 4, "name": "New", "phone": "0790000004", "status": "معلق"}})"
            << "4"
            << "New"
            << "0790000004"
            << "طالب"
            << "معلق" << Opt("معلق");
    }
    void signInReadsTheMember() {
        QFETCH(QString, answer);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, role);
        QFETCH(QString, resultStatus);
        QFETCH(Opt, storedStatus);

        // The row text is converted to UTF-8 before parsing, which the Arabic values need.
        answerWith(Json::parse(answer.toStdString()));
        const auto result = QCoro::waitFor(m_repo->login(QStringLiteral("x"), QStringLiteral("y")));
        QCOMPARE(result.role, role);
        QCOMPARE(result.status, resultStatus);
        QVERIFY(AuthHelper::loggedIn());
        QCOMPARE(AuthHelper::memberId(), Opt(id));
        QCOMPARE(AuthHelper::name(), Opt(name));
        QCOMPARE(AuthHelper::phone(), Opt(phone));
        QCOMPARE(AuthHelper::role(), Opt(role));
        // This relies on the reset before each row; otherwise a status stored by an earlier row
        // would remain and the rows expecting Opt() would fail.
        QCOMPARE(Preferences::text(QStringLiteral("user_status")), storedStatus);
    }

    // The status is put in the preferences before the sign-in, and an answer that has none must
    // not erase it.
    void signInWithoutStatusKeepsTheStoredOne() {
        Preferences::setText(QStringLiteral("user_status"), QStringLiteral("نشط"));
        answerWith(parsed(R"({"member": {"id": 9, "name": "A"}})"));
        const auto result = QCoro::waitFor(m_repo->login(QStringLiteral("x"), QStringLiteral("y")));
        QCOMPARE(result.status, QStringLiteral("نشط"));
        QCOMPARE(Preferences::text(QStringLiteral("user_status")), Opt("نشط"));
    }

    void tokenAndInstructorFieldsAreStored() {
        answerWith(parsed(R"({"accessToken": "abc", "member": {"id": 5, "role": "معلم", "photo": "/p.png",
                              "bio": " ", "specialty": "Physics", "email": "t@x.jo"}})"));
        QCoro::waitFor(m_repo->login(QStringLiteral("x"), QStringLiteral("y")));
        QCOMPARE(QCoro::waitFor(SecureCacheHelper().getData()), Opt("abc"));
        QCOMPARE(AuthHelper::token(), Opt("abc"));
        QCOMPARE(Preferences::text(QStringLiteral("user_email")), Opt("t@x.jo"));
        // The bio is a single space, which counts as blank, so this teacher's profile is
        // incomplete. The fallback of true makes the check fail if the flag was never written.
        QCOMPARE(Preferences::flag(QStringLiteral("is_profile_complete"), true), false);
        QCOMPARE(AuthHelper::roleNotifier()->value(), Opt("معلم"));
    }

    // The member object and its id are required. Other fields may be missing or null, but a value
    // of the wrong type is an error rather than a reason to fall back: a number is accepted as an
    // id, but not as a name, photo or token.
    void unreadableAnswersAreNotServerErrors_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no member") << R"({"accessToken": "t"})";
        QTest::newRow("member is a list") << R"({"member": [1]})";
        QTest::newRow("no id") << R"({"member": {"name": "A"}})";
        QTest::newRow("name is a number") << R"({"member": {"id": 1, "name": 5}})";
        QTest::newRow("role is an object") << R"({"member": {"id": 1, "role": {}}})";
        QTest::newRow("photo is a number") << R"({"member": {"id": 1, "photo": 2}})";
        QTest::newRow("token is a number") << R"({"accessToken": 5, "member": {"id": 1}})";
        QTest::newRow("answer is a list") << R"([])";
        QTest::newRow("answer is null") << R"(null)";
    }
    void unreadableAnswersAreNotServerErrors() {
        QFETCH(QString, answer);
        answerWith(Json::parse(answer.toStdString()));
        // Not a ServerException: the pages treat it as a generic failure, not a refusal to show.
        QVERIFY(isA<DecodeError>(failureOf(m_repo->login(QStringLiteral("x"), QStringLiteral("y")))));
        // Decoding has to fail before any session is stored. In the "token is a number" row the
        // member itself is readable, and still nobody may be signed in.
        QVERIFY(!AuthHelper::loggedIn());
        // Confirming a registration reads its answer by the same rules as a sign-in, so the same
        // rows apply to it.
        QVERIFY(isA<DecodeError>(
            failureOf(m_repo->verifyRegisterOtp(QStringLiteral("079"), QStringLiteral("123456")))));
        QVERIFY(!AuthHelper::loggedIn());
    }

    // A confirmed registration needs no separate login: the answer has the same shape as a sign-in
    // answer and goes into the session the same way, here with the name taken from the username.
    void verifiedRegistrationSignsIn() {
        answerWith(
            parsed(R"({"accessToken": "new", "member": {"id": 30, "username": "nour", "phone": "0791111111",
                              "status": "نشط"}})"));
        QCoro::waitFor(m_repo->verifyRegisterOtp(QStringLiteral("0791111111"), QStringLiteral("654321")));
        const auto *call = m_api->find(QStringLiteral("auth/register/verify"));
        QVERIFY(call);
        QCOMPARE(str(call->body, "phone"), QStringLiteral("0791111111"));
        QCOMPARE(str(call->body, "code"), QStringLiteral("654321"));
        // This computer goes with the code, so that the account's first device is bound at once.
        QCOMPARE(str(call->body, "deviceId"), QStringLiteral("machine-42"));
        QVERIFY(AuthHelper::loggedIn());
        QCOMPARE(AuthHelper::name(), Opt("nour"));
        QCOMPARE(AuthHelper::token(), Opt("new"));
    }

    void messagesFallBackToTheirOwnText_data() {
        // The four methods take different arguments, so a row names its method by number and the
        // switch in the test makes the call.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("register") << 0 << "auth/register"
                                  << R"({"username": "u", "phone": "p", "password": "w"})"
                                  << "تم إنشاء الحساب بنجاح";
        QTest::newRow("resend") << 1 << "auth/register/resend"
                                << R"({"phone": "p"})"
                                << "تم إعادة إرسال الرمز بنجاح";
        QTest::newRow("forgot") << 2 << "auth/forgot-password/request"
                                << R"({"identity": "p"})"
                                << "تم إرسال رمز التحقق";
        // The trailing space in "w " must reach the server: a new password is sent exactly as
        // typed, without trimming.
        QTest::newRow("reset") << 3 << "auth/forgot-password/reset"
                               << R"({"resetToken": "p", "newPassword": "w "})"
                               << "تم تغيير كلمة المرور بنجاح";
    }
    void messagesFallBackToTheirOwnText() {
        QFETCH(int, operation);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, fallback);
        // Wrapped in a lambda because the same operation is repeated for each of the four answers
        // below.
        const auto run = [&] {
            switch (operation) {
            case 0:
                return QCoro::waitFor(
                    m_repo->register_(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("w")));
            case 1:
                return QCoro::waitFor(m_repo->resendRegisterOtp(QStringLiteral("p")));
            case 2:
                return QCoro::waitFor(m_repo->forgotPassword(QStringLiteral("p")));
            default:
                return QCoro::waitFor(m_repo->resetPassword(QStringLiteral("p"), QStringLiteral("w ")));
            }
        };
        answerWith(parsed(R"({"message": "من الخادم"})"));
        QCOMPARE(run(), QStringLiteral("من الخادم"));
        // Checked once, after the first run, because the answer changes between runs while the
        // request does not.
        QCOMPARE(m_api->calls.last().path, path);
        QCOMPARE(m_api->calls.last().verb, QStringLiteral("POST"));
        COMPARE_JSON(m_api->calls.last().body, Json::parse(body.toStdString()));
        answerWith(parsed(R"({"message": null})"));
        QCOMPARE(run(), fallback);
        answerWith(parsed(R"({})"));
        QCOMPARE(run(), fallback);
        // Here the whole answer is null, and the fallback text still applies. A sign-in treats
        // such an answer as a decoding error, because it cannot do without the member.
        answerWith(Json());
        QCOMPARE(run(), fallback);
    }

    void recoveryCodeGivesTheResetToken() {
        answerWith(parsed(R"({"resetToken": "rt-1"})"));
        QCOMPARE(QCoro::waitFor(m_repo->verifyOtp(QStringLiteral("079"), QStringLiteral("111111"))),
                 QStringLiteral("rt-1"));
        QCOMPARE(m_api->calls.last().path, QStringLiteral("auth/forgot-password/verify"));
        COMPARE_JSON(m_api->calls.last().body, parsed(R"({"identity": "079", "code": "111111"})"));

        // There is no fallback for the reset token, as resetPassword() needs the real one. A
        // missing, null or numeric token is therefore an error, unlike a missing message.
        for (const char *answer : {R"({})", R"({"resetToken": null})", R"({"resetToken": 5})"}) {
            answerWith(parsed(answer));
            QVERIFY(
                isA<DecodeError>(failureOf(m_repo->verifyOtp(QStringLiteral("079"), QStringLiteral("1")))));
        }
    }

    // The device list may arrive wrapped in a "devices" key or as a bare array; both give the
    // caller a plain array.
    void devicesAndCancellationPaths() {
        answerWith(parsed(R"({"devices": []})"));
        COMPARE_JSON(QCoro::waitFor(m_repo->getMyDevices()), Json::array());
        QCOMPARE(m_api->calls.last().verb, QStringLiteral("GET"));
        QCOMPARE(m_api->calls.last().path, QStringLiteral("devices/my"));
        answerWith(parsed(R"([{"id": 5, "device_type": "mobile"}])"));
        QCOMPARE(QCoro::waitFor(m_repo->getMyDevices()).size(), 1u);

        QCoro::waitFor(m_repo->deleteMyDevice(QStringLiteral("5")));
        QCOMPARE(m_api->calls.last().verb, QStringLiteral("DELETE"));
        QCOMPARE(m_api->calls.last().path, QStringLiteral("devices/my/5"));

        QCoro::waitFor(m_repo->cancelRegisterAccount(QStringLiteral("0790000000")));
        // Paths are compared as exact text, and this one begins with a slash where the device
        // paths do not.
        QCOMPARE(m_api->calls.last().path, QStringLiteral("/auth/register/cancel"));
        COMPARE_JSON(m_api->calls.last().body, parsed(R"({"phone": "0790000000"})"));
    }

    // The repository must let a server error through with its type, message and code intact, since
    // the pages tell a refusal from a generic failure by the exception type.
    void serverRefusalPassesThroughUnchanged() {
        m_api->respond = [](const FakeApi::Call &) -> Json {
            throw ServerException(
                ErrorModel(403, QStringLiteral("جهاز آخر"), QStringLiteral("DEVICE_MISMATCH")), 403);
        };
        const auto failure = failureOf(m_repo->login(QStringLiteral("x"), QStringLiteral("y")));
        QVERIFY(isA<ServerException>(failure));
        // The failure is held as an exception pointer, so it is thrown again to reach its fields.
        // The type was checked just above, so this handler is the one that catches it.
        try {
            std::rethrow_exception(failure);
        } catch (const ServerException &e) {
            QCOMPARE(e.message(), QStringLiteral("جهاز آخر"));
            QCOMPARE(e.errorCode(), Opt("DEVICE_MISMATCH"));
        }
        QVERIFY(!AuthHelper::loggedIn());
    }

    // Only the sign-in is awaited. Finding the report among the calls right afterwards shows that
    // the sign-in waits for it and does not leave it running in the background.
    void pushTokenIsReportedBeforeSignInFinishes() {
        FCMService::setTokenProvider(std::make_shared<FixedPushToken>());
        bool refuse = false;
        m_api->respond = [&refuse](const FakeApi::Call &call) -> Json {
            // Only the report is refused, so the login request itself still succeeds. The flag is
            // captured by reference, which lets the test switch the refusal on later without
            // replacing the handler.
            if (call.path.endsWith(QStringLiteral("/fcm-token")) && refuse)
                throw ServerException(ErrorModel(500, QStringLiteral("down")), 500);
            return Json::parse(R"({"member": {"id": 8, "role": "كابتن"}})");
        };
        QCoro::waitFor(m_repo->login(QStringLiteral("x"), QStringLiteral("y")));
        // The path is built from the member id in the sign-in answer, 8 in this case.
        const auto *report = m_api->find(QStringLiteral("members/8/fcm-token"));
        QVERIFY(report);
        QCOMPARE(report->verb, QStringLiteral("PATCH"));
        COMPARE_JSON(report->body, parsed(R"({"fcm_token": "push-1"})"));

        // A failed report does not fail the sign-in.
        TestEnvironment::resetState();
        // The session was cleared just before, so being logged in at the end can only come from
        // this second sign-in.
        refuse = true;
        const auto result = QCoro::waitFor(m_repo->login(QStringLiteral("x"), QStringLiteral("y")));
        QCOMPARE(result.role, QStringLiteral("كابتن"));
        QVERIFY(AuthHelper::loggedIn());
        FCMService::setTokenProvider(nullptr);
    }
};

// This defines its own main function, so these tests are built as a program separate from the
// AuthHelper ones.
QTEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
