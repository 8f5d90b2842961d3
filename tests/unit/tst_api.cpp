/*
 * Exercises the request layer against a local HTTP server, from addresses and headers through
 * decoding to the exceptions a caller sees. Tests that need an answer prepare it on the server as
 * a fault for a path, make the call through the consumer, then look at the result and at the
 * request the server recorded. Base address, network settings and the stored token are shared by
 * the whole process, so init() resets them before it builds a new client and consumer. Failure
 * tests compare the user's message and, where it matters, the separate line in the log.
 */
#include "core/api/dio_consumer.h"
#include "core/api/end_point.h"
#include "core/api/http_transfer.h"
#include "core/api/network_settings.h"
#include "core/api/request_scope.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/cache/secure_cache_helper.h"
#include "core/errors/server_exception.h"

#include "core/task_outcome.h"
#include "core/test_control.h"
#include "core/test_environment.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Opt = std::optional<QString>;

namespace {

// Runs a request to its end and hands back the exception it threw, if any.
template <typename Exception> std::optional<Exception> failureOf(QCoro::Task<Json> &&task) {
    // A request that succeeds gives an empty result, so the tests check it before reading the
    // exception, and that check is also the proof that the request failed.
    return TaskOutcome::as<Exception>(TaskOutcome::failureOf(std::move(task)));
}

// A missing header gives a null string, which compares equal to an empty one, so a test can expect
// "" for a header that was not sent. Names are given in lower case, the form in the server's
// record.
QString headerOf(const Json &request, const char *name) {
    const Json &headers = request.at("headers");
    return headers.contains(name) ? QString::fromStdString(headers.at(name).get<std::string>()) : QString();
}

} // namespace

class TestApi : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // Shared with the consumer, so a test can still change options such as the time-outs after the
    // consumer has been built.
    std::shared_ptr<HttpClient> m_client;
    std::unique_ptr<DioConsumer> m_api;

    // Waits until the store has finished, so the next request sees the result. An empty token is
    // stored as such, while nullopt removes the entry; bearerTokenFromTheStore() needs both cases.
    void saveToken(const Opt &token) {
        if (token)
            QCoro::waitFor(SecureCacheHelper().saveData(*token));
        else
            QCoro::waitFor(SecureCacheHelper().removeData());
    }
    Opt storedToken() { return QCoro::waitFor(SecureCacheHelper().getData()); }

private Q_SLOTS:
    void initTestCase() {
        TestEnvironment::init();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    void init() {
        TestEnvironment::resetState();
        NetworkSettings::reset();
        saveToken(std::nullopt);
        // Set again each time, because the "refused" row of transportFailures() points it at a
        // closed port.
        ServerConfig::setBaseUrl(m_server->baseUrl().toString());
        // Prepared answers and recorded requests would otherwise carry over into the next test,
        // where requests to a path are counted from zero.
        m_server->clearFaults();
        m_server->clearRequests();
        // A new client for each test, because some tests change its options in place.
        m_client = std::make_shared<HttpClient>();
        m_api = std::make_unique<DioConsumer>(m_client);
    }

    void cleanupTestCase() {
        // Released from the user downwards: first the consumer, then the client it shares, then
        // the server they talk to.
        m_api.reset();
        m_client.reset();
        m_server.reset();
    }

    // --- addresses ---

    void pathsJoinTheBaseUrl_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("address");
        // Ends in a slash and contains a path, so the rows also show that "v1" is kept when a path
        // is joined, even one with a leading slash.
        const QString base = QStringLiteral("https://api.tilvara.test/v1/");
        QTest::newRow("relative") << base << "auth/login"
                                  << "{}"
                                  << "https://api.tilvara.test/v1/auth/login";
        QTest::newRow("leading slash collapses") << base << "/auth/register/cancel"
                                                 << "{}"
                                                 << "https://api.tilvara.test/v1/auth/register/cancel";
        QTest::newRow("absolute https as it is") << base << "https://cdn.test/a?x=1"
                                                 << "{}"
                                                 << "https://cdn.test/a?x=1";
        QTest::newRow("absolute http as it is") << base << "http://other.test/b"
                                                << "{}"
                                                << "http://other.test/b";
        // Just http and https make a path absolute. Another scheme is taken as plain text under
        // the base, so a file address turns into a request to the same server.
        QTest::newRow("other schemes stay under the base")
            << base << "file:///etc/passwd"
            << "{}"
            << "https://api.tilvara.test/v1/file:///etc/passwd";
        // Traced by character: space becomes %20, & %26, + %2B, / %2F, = %3D, and é its two UTF-8
        // bytes %C3%A9. The integer stays 5 and the real number keeps its decimal as 10.0.
        QTest::newRow("query is encoded")
            << base << "subjects"
            << R"({"q":"a b&c+d/é=","n":5,"r":10.0})"
            << "https://api.tilvara.test/v1/subjects?q=a%20b%26c%2Bd%2F%C3%A9%3D&n=5&r=10.0";
        // The path already has a question mark, so the new pair is joined with &.
        QTest::newRow("query joins an existing one") << base << "subjects?page=2"
                                                     << R"({"x":"1"})"
                                                     << "https://api.tilvara.test/v1/subjects?page=2&x=1";
        // The array [1,2] becomes id=1&id=2, and the null value adds neither a key nor an empty
        // pair.
        QTest::newRow("array repeats the key, null is left out") << base << "s"
                                                                 << R"({"id":[1,2],"none":null})"
                                                                 << "https://api.tilvara.test/v1/s?id=1&id=2";
        QTest::newRow("device path") << base << EndPoint::deleteMyDevice("5") << "{}"
                                     << "https://api.tilvara.test/v1/devices/my/5";
    }
    void pathsJoinTheBaseUrl() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, address);
        HttpClientOptions options;
        options.baseUrl = base;
        const HttpClient client(options);
        // Fully encoded on purpose: the default text form of QUrl decodes some characters for
        // reading, which would hide a wrong encoding.
        QCOMPARE(client.resolve(path, *json::parse(query.toUtf8())).toString(QUrl::FullyEncoded), address);
    }

    // --- the error body ---

    void errorModelReading_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Opt>("errorCode");
        QTest::newRow("all keys") << R"({"status":403,"message":"محظور","errorCode":"BANNED"})" << 403
                                  << "محظور" << Opt("BANNED");
        // The defaults for missing keys: status 0, a general English message and no code.
        QTest::newRow("absent keys") << "{}" << 0 << "An unknown error occurred" << Opt();
        // An explicit null is read just like a missing key.
        QTest::newRow("null keys") << R"({"status":null,"message":null,"errorCode":null})" << 0
                                   << "An unknown error occurred" << Opt();
    }
    void errorModelReading() {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(Opt, errorCode);
        const ErrorModel model = ErrorModel::fromJson(*json::parse(body.toUtf8()));
        QCOMPARE(model.status(), status);
        QCOMPARE(model.message(), message);
        QCOMPARE(model.errorCode(), errorCode);
    }

    // --- the bearer token ---

    void bearerTokenFromTheStore_data() {
        QTest::addColumn<Opt>("token");
        QTest::addColumn<QString>("header");
        QTest::newRow("no token") << Opt() << "";
        // An empty token counts as none, so no bare "Bearer " goes out.
        QTest::newRow("empty token") << Opt("") << "";
        QTest::newRow("token") << Opt("tok-123") << "Bearer tok-123";
    }
    void bearerTokenFromTheStore() {
        QFETCH(Opt, token);
        QFETCH(QString, header);
        saveToken(token);
        // A fault need not be an error: here it is a plain 200 with a JSON body. Its path has a
        // leading slash, as the server sees it, while the caller gives the path relative to the
        // base.
        m_server->addFault(QStringLiteral("/echo"), 200, Json{{"ok", true}});
        const Json answer = QCoro::waitFor(m_api->get(QStringLiteral("echo")));
        QVERIFY(answer == Json({{"ok", true}}));
        const Json received = m_server->lastRequest(QStringLiteral("/echo"));
        QCOMPARE(headerOf(received, "authorization"), header);
        QCOMPARE(headerOf(received, "accept"), QStringLiteral("application/json"));
        // The JSON content type is expected on a GET as well, although it carries no body.
        QCOMPARE(headerOf(received, "content-type"), QStringLiteral("application/json"));
    }

    // The rule behind the rows: a 401 drops the token whatever its body says, while a 403 does so
    // only if is_banned is the boolean true. The text "true", a false value or a missing key all
    // keep it, and so does a 500.
    void refusedTokenIsDropped_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("401") << 401 << R"({"message":"انتهت الجلسة"})" << true;
        QTest::newRow("401 without a body") << 401 << "" << true;
        QTest::newRow("403 banned") << 403 << R"({"message":"محظور","is_banned":true})" << true;
        QTest::newRow("403 not banned") << 403 << R"({"message":"ممنوع","is_banned":false})" << false;
        QTest::newRow("403 other body") << 403 << R"({"message":"ممنوع"})" << false;
        QTest::newRow("403 banned as text") << 403 << R"({"is_banned":"true"})" << false;
        QTest::newRow("500") << 500 << R"({"message":"خطأ"})" << false;
    }
    void refusedTokenIsDropped() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, dropped);
        // A complete sign-in and not just a token, so the test can tell a dropped token from a
        // signed-out user.
        AuthHelper::SignIn user;
        user.id = QStringLiteral("3");
        user.name = QStringLiteral("Sara");
        user.phone = QStringLiteral("0790000009");
        user.role = Roles::student;
        user.token = QStringLiteral("secret-token");
        QCoro::waitFor(AuthHelper::login(user));

        TestServer::Fault fault;
        fault.path = QStringLiteral("/guarded");
        fault.status = status;
        // An empty column is not valid JSON and cannot be parsed, so it goes out as an empty raw
        // body.
        if (body.isEmpty())
            fault.rawBody = QString();
        else
            fault.body = *json::parse(body.toUtf8());
        // One use is enough, as the second request below goes to another path.
        fault.times = 1;
        m_server->addFault(fault);
        const auto failure = failureOf<ServerException>(m_api->get(QStringLiteral("guarded")));
        QVERIFY(failure);
        QCOMPARE(failure->httpStatus(), status);

        // With 401 the store is expected to be empty; with 403 and is_banned false it still holds
        // "secret-token".
        QCOMPARE(storedToken(), dropped ? Opt() : Opt("secret-token"));
        // Dropping the token signs nobody out.
        QVERIFY(AuthHelper::loggedIn());
        QCOMPARE(AuthHelper::role(), Opt(Roles::student));

        // The second request shows that the change takes effect at once with the same client: the
        // header follows the store and not a copy from sign-in.
        m_server->addFault(QStringLiteral("/next"), 200, Json::object());
        QCoro::waitFor(m_api->get(QStringLiteral("next")));
        QCOMPARE(headerOf(m_server->lastRequest(QStringLiteral("/next")), "authorization"),
                 dropped ? QString() : QStringLiteral("Bearer secret-token"));
    }

    // --- failures ---

    void failuresBecomeServerExceptions_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("jsonBody");
        QTest::addColumn<QString>("rawBody");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Opt>("errorCode");
        QTest::addColumn<QString>("logged"); // the English detail in the log; empty: nothing logged
        // A JSON object counts as the server's own answer. Its message and code go to the caller
        // and nothing is logged.
        QTest::newRow("server message and code")
            << 403 << R"({"message":"الجهاز بانتظار الموافقة","errorCode":"DEVICE_PENDING"})"
            << ""
            << "الجهاز بانتظار الموافقة" << Opt("DEVICE_PENDING") << "";
        // Still an object, so it is handled as the server's answer: the code is kept and the
        // message falls back to the default of the error model.
        QTest::newRow("object without a message") << 400 << R"({"errorCode":"X"})"
                                                  << ""
                                                  << "An unknown error occurred" << Opt("X") << "";
        // Without the server's own message the user reads the client's sentence, in Arabic.
        QTest::newRow("html page") << 500 << ""
                                   << "<html><body>Oops</body></html>" << TransferMessages::kServerError
                                   << Opt() << "Bad response: 500 Internal Server Error";
        // Valid JSON, but not an object, so there is no message to read and it is handled like the
        // HTML page.
        QTest::newRow("array body") << 502 << "[1,2]"
                                    << "" << TransferMessages::kServerError << Opt()
                                    << "Bad response: 502 Bad Gateway";
        // Without a readable body the status chooses the sentence: 404 gives kBadAnswer here,
        // where 500 and 502 give kServerError above.
        QTest::newRow("empty body") << 404 << ""
                                    << "" << TransferMessages::kBadAnswer << Opt()
                                    << "Bad response: 404 Not Found";
    }
    void failuresBecomeServerExceptions() {
        QFETCH(int, status);
        QFETCH(QString, jsonBody);
        QFETCH(QString, rawBody);
        QFETCH(QString, message);
        QFETCH(Opt, errorCode);
        QFETCH(QString, logged);
        TestServer::Fault fault;
        fault.path = QStringLiteral("/broken");
        fault.status = status;
        // One of the two bodies is set, never both. With both columns empty the raw branch sends
        // an empty body.
        if (!jsonBody.isEmpty())
            fault.body = *json::parse(jsonBody.toUtf8());
        else
            fault.rawBody = rawBody;
        m_server->addFault(fault);
        // Both expectations must be in place before the request is made. failOnWarning() turns an
        // unwanted log line into a failure, and ignoreMessage() fails the test if the expected
        // line is missing.
        if (logged.isEmpty())
            QTest::failOnWarning(QRegularExpression(QStringLiteral("failed:")));
        else
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Request POST .*/broken failed: ") +
                                                    QRegularExpression::escape(logged) + u'$'));
        const auto failure =
            failureOf<ServerException>(m_api->post(QStringLiteral("broken"), Json{{"a", 1}}));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        // what() carries the same sentence as UTF-8 bytes, so code that knows only std::exception
        // can still show the Arabic text.
        QCOMPARE(QString::fromUtf8(failure->what()), message);
        QCOMPARE(failure->errorCode(), errorCode);
    }

    // Keys of the wrong type are not replaced by defaults, unlike missing or null ones. The caller
    // gets a DecodeError instead of a ServerException, even though the server did answer with
    // status 400.
    void unreadableErrorBodyReachesTheCaller_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("status as text") << R"({"status":"500","message":"x"})";
        // A status must be a whole number; 500.5 is neither rounded nor cut.
        QTest::newRow("real status") << R"({"status":500.5})";
        QTest::newRow("message as number") << R"({"message":5})";
        QTest::newRow("errorCode as number") << R"({"message":"x","errorCode":12})";
    }
    void unreadableErrorBodyReachesTheCaller() {
        QFETCH(QString, body);
        m_server->addFault(QStringLiteral("/broken"), 400, *json::parse(body.toUtf8()));
        QVERIFY(failureOf<DecodeError>(m_api->get(QStringLiteral("broken"))));
    }

    // What the user reads (Arabic) and what the log keeps (the English detail) for each kind of
    // transport failure.
    void transportFailures_data() {
        // The kind selects the server's behaviour and, for some rows, the client's limits as well.
        // The numbers in the expected details, 600 ms and 4096 bytes, are the limits set in the
        // test function.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("no answer in time") << "delay" << TransferMessages::kTimeout << "Receive timed out";
        QTest::newRow("answer dripping past the deadline")
            << "drip" << TransferMessages::kTimeout << "No complete answer within 600 ms";
        QTest::newRow("dropped connection")
            << "drop" << TransferMessages::kConnection << "Connection closed by the server";
        QTest::newRow("nobody listening")
            << "refused" << TransferMessages::kConnection << "Connection refused";
        QTest::newRow("body past the cap")
            << "large" << TransferMessages::kTooLarge << "Response too large (over 4096 bytes)";
        QTest::newRow("redirect to another origin")
            << "redirect" << TransferMessages::kRedirectRefused << "Redirect to another address refused";
        QTest::newRow("JSON cut short")
            << "truncated" << TransferMessages::kBadAnswer << "Bad response: the body is not valid JSON";
        QTest::newRow("nested 100,000 deep") << "deep" << TransferMessages::kBadAnswer
                                             << "Bad response: the body nests deeper than 512 levels";
    }
    void transportFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        // This limit is about silence: how long the client waits for more data. In the "delay" row
        // the server says nothing for 5000 ms, so the 300 ms run out before the 600 ms deadline
        // and the detail is "Receive timed out".
        m_client->options().receiveTimeout = std::chrono::milliseconds(300);
        if (kind == QLatin1String("large")) m_client->options().maxBodyBytes = 4096;
        // The one place tests shorten the deadline of every request.
        NetworkSettings settings;
        // The deadline covers the whole request, however steadily data keeps coming. init() puts
        // the normal settings back for the next test.
        settings.requestDeadline = std::chrono::milliseconds(600);
        NetworkSettings::set(settings);

        TestServer::Fault fault;
        fault.path = QStringLiteral("/flaky");
        std::unique_ptr<TestServer> elsewhere;
        if (kind == QLatin1String("delay")) {
            fault.delayMs = 5000;
        } else if (kind == QLatin1String("drop")) {
            fault.drop = true;
        } else if (kind == QLatin1String("large")) {
            fault.status = 200;
            // 10000 bytes against a cap of 4096. The text is not JSON either, so the expected
            // detail shows that the size is judged before the content.
            fault.rawBody = QString(10000, u'x');
        } else if (kind == QLatin1String("drip")) {
            // 100 ms between bytes keeps the idle time-out quiet; only the deadline ends it.
            m_client->options().receiveTimeout = std::chrono::milliseconds(5000);
            fault.kind = kind;
            // At this pace about six bytes fit into the 600 ms deadline, and the 5000 ms of
            // silence are never reached.
            fault.intervalMs = 100;
        } else if (kind == QLatin1String("redirect")) {
            // A second server listens on another port, and the port is part of an origin, so the
            // same host still counts as a different address.
            elsewhere =
                std::make_unique<TestServer>(TestServer::Options{DevServerOptions::Seed::Empty, 0, false});
            QVERIFY(elsewhere->isRunning());
            fault.kind = kind;
            // The same path as on the first server, so that a followed redirect would show up in
            // the second server's record, which is checked at the end.
            fault.location = elsewhere->origin() + QStringLiteral("/flaky");
        } else if (kind != QLatin1String("refused")) {
            // "truncated" and "deep" arrive here. Status 200 and sound JSON are set beside the
            // kind, so the failure comes from how the server delivers the body and not from an
            // error status.
            fault.kind = kind;
            fault.status = 200;
            fault.body = Json{{"items", Json::array({1, 2, 3})}, {"name", "x"}};
        } else {
            // Borrows a free port and closes it again, leaving an address where nobody listens.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            QVERIFY(ServerConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        }
        // In the "refused" row the request does not reach the test server, so a prepared answer
        // would stay unused.
        if (kind != QLatin1String("refused")) m_server->addFault(fault);

        // The port changes from run to run and is matched as digits. The detail is escaped because
        // some contain parentheses, such as "(over 4096 bytes)", which would otherwise form a
        // group.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Request GET http://127\\.0\\.0\\.1:\\d+/flaky "
                                                            "failed: %1$")
                                                 .arg(QRegularExpression::escape(detail))));
        const auto failure = failureOf<ServerException>(m_api->get(QStringLiteral("flaky")));
        QVERIFY(failure);
        QCOMPARE(failure->message(), message);
        // The status comes from an error body, and none was read. It is therefore 0 even in rows
        // where the server did send a 200.
        QCOMPARE(failure->errorModel().status(), 0);
        QCOMPARE(failure->errorCode(), Opt());
        // The other server was not contacted at all: the redirect is refused before it is
        // followed.
        if (elsewhere) QVERIFY(elsewhere->requests(QStringLiteral("/flaky")).empty());
    }

    // A body without a length is counted as it arrives: past the cap it is refused, however fast
    // it came, and a very large one is cut off rather than taken in whole.
    void bodyCapHoldsWithoutALength_data() {
        // The rows cast their first factor to qint64 because Qt compares the type of each value
        // with that of its column, and a plain int would not match.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("40 MiB chunked") << qint64(40) * 1024 * 1024 << true;
        // With the length announced, the client can know the size before the body has come in;
        // without it, it has to count.
        QTest::newRow("40 MiB with its length") << qint64(40) * 1024 * 1024 << false;
        QTest::newRow("200 MiB chunked") << qint64(200) * 1024 * 1024 << true;
    }
    void bodyCapHoldsWithoutALength() {
        QFETCH(qint64, bytes);
        QFETCH(bool, chunked);
        TestServer::Fault fault;
        fault.path = QStringLiteral("/huge");
        fault.kind = QStringLiteral("huge");
        fault.bytes = bytes;
        fault.chunked = chunked;
        m_server->addFault(fault);
        // This test sets no cap of its own, so the default of 32 MB applies, which both 40 MiB and
        // 200 MiB exceed.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Response too large \\(over 32 MB\\)$")));
        const auto failure = failureOf<ServerException>(m_api->get(QStringLiteral("huge")));
        QVERIFY(failure);
        QCOMPARE(failure->message(), TransferMessages::kTooLarge);

        QList<TestServer::Stream> streams;
        // The client's failure can reach the test before the server has noted how the stream
        // ended, so the record is waited for.
        QVERIFY(QTest::qWaitFor([&] {
            streams = m_server->streams();
            return !streams.isEmpty();
        }));
        // A body this large is cut off near the cap (the cap plus what the sockets buffer), not
        // taken in whole; a smaller one may fit in those buffers before the client hangs up.
        if (bytes > 100 * 1024 * 1024) {
            QVERIFY(streams.first().clientClosed);
            // 48 MiB is the cap of 32 plus 16 for what the sockets may have taken in. Reading the
            // whole body would have let the server send 200.
            QVERIFY2(streams.first().sent < 48LL * 1024 * 1024,
                     qPrintable(QString::number(streams.first().sent)));
        }
    }

    // The program's last step: a request still waiting for its answer ends at once as cancelled,
    // and the coroutine awaiting it finishes.
    void abortAllEndsWhatIsInFlight() {
        TestServer::Fault fault;
        fault.path = QStringLiteral("/slow");
        // Far longer than the test takes, so the request cannot end by itself and the abort has to
        // be the cause.
        fault.delayMs = 10000;
        m_server->addFault(fault);

        std::optional<ServerException> failure;
        bool ended = false;
        // Captures by reference, so the lambda and the locals it uses must stay alive until the
        // coroutine has finished. The test checks for that end before it returns.
        const auto waiter = [&]() -> QCoro::Task<> {
            try {
                co_await m_api->get(QStringLiteral("slow"));
            } catch (const ServerException &e) {
                failure = e;
            }
            ended = true;
        };
        // The call runs up to its first suspension, so the request is already under way when the
        // task is returned.
        const auto running = waiter();
        // Waits until the server has seen the request, so that the abort meets one in flight and
        // not one still waiting to be sent.
        QTRY_VERIFY(!m_server->requests(QStringLiteral("/slow")).empty());
        QVERIFY(!ended);

        HttpTransfer::abortAll();
        // No event loop runs in between: abortAll() has to resume the waiting coroutine before it
        // returns. This matters at the end of the program, when no further pass may come.
        QVERIFY(ended);
        QVERIFY(failure);
        QCOMPARE(failure->message(), TransferMessages::kCancelled);
    }

    // A page's requests end with the page: closing the scope aborts what it owns (and only that),
    // and a request made through a closed scope is never sent.
    void requestScopeOwnsItsRequests() {
        for (const char *path : {"/owned", "/other"}) {
            TestServer::Fault fault;
            fault.path = QString::fromLatin1(path);
            // Neither path answers within the test's time, so a request that ends has been
            // aborted.
            fault.delayMs = 10000;
            m_server->addFault(fault);
        }
        RequestScope scope;
        std::optional<QString> ownedFailure;
        bool otherEnded = false;
        const auto owned = [&]() -> QCoro::Task<> {
            try {
                // The scope takes a function that makes the request and not a request already
                // started. That is how a closed scope can refuse before anything is sent.
                co_await scope.run([&] { return m_api->get(QStringLiteral("owned")); });
            } catch (const ServerException &e) {
                ownedFailure = e.message();
            }
        };
        // The same kind of request made outside the scope. It has to survive the scope's closing.
        const auto other = [&]() -> QCoro::Task<> {
            try {
                co_await m_api->get(QStringLiteral("other"));
            } catch (const ServerException &) {
            }
            otherEnded = true;
        };
        const auto runningOwned = owned();
        const auto runningOther = other();
        QTRY_VERIFY(!m_server->requests(QStringLiteral("/owned")).empty());
        QTRY_VERIFY(!m_server->requests(QStringLiteral("/other")).empty());
        // Two requests are waiting, but the scope counts just the one it was asked to run.
        QCOMPARE(scope.inFlight(), 1);

        scope.close();
        // Like abortAll(), close() ends its requests before returning, so the failure can be read
        // without running the event loop.
        QCOMPARE(ownedFailure, TransferMessages::kCancelled);
        QCOMPARE(scope.inFlight(), 0);
        QVERIFY(!otherEnded);

        // The closed scope answers as cancelled, the same as for an aborted request, so callers
        // need a single way to handle both.
        const auto failure =
            failureOf<ServerException>(scope.run([&] { return m_api->get(QStringLiteral("owned")); }));
        QVERIFY(failure);
        QCOMPARE(failure->message(), TransferMessages::kCancelled);
        // Still the one request from before the scope was closed.
        QCOMPARE(m_server->requests(QStringLiteral("/owned")).size(), size_t(1));

        // A scope destroyed without closing (its owner going) ends its requests on the next pass.
        std::optional<QString> destroyedFailure;
        auto destroyed = std::make_unique<RequestScope>();
        const auto owner = [&]() -> QCoro::Task<> {
            try {
                co_await destroyed->run([&] { return m_api->get(QStringLiteral("owned")); });
            } catch (const ServerException &e) {
                destroyedFailure = e.message();
            }
        };
        const auto runningDestroyed = owner();
        // Two in all: the first scope's request and this one. The refused call in between has left
        // no trace.
        QTRY_COMPARE(m_server->requests(QStringLiteral("/owned")).size(), size_t(2));
        destroyed.reset();
        // Unlike close(), destruction does not resume the coroutine on the spot. The failure is
        // still empty here and arrives once QTRY_COMPARE lets the event loop run.
        QVERIFY(!destroyedFailure);
        QTRY_COMPARE(destroyedFailure, TransferMessages::kCancelled);

        // Ends the request outside the scopes, so its coroutine finishes before the locals it
        // refers to go out of scope.
        HttpTransfer::abortAll();
        QVERIFY(otherEnded);
    }

    // --- bodies ---

    void answersComeBackDecoded() {
        m_server->addFault(QStringLiteral("/list"), 200, Json::parse(R"([{"id":1,"price":10.0}])"));
        const Json answer = QCoro::waitFor(m_api->get(QStringLiteral("/list"), Json{{"page", 2}}));
        QVERIFY(answer == Json::parse(R"([{"id":1,"price":10.0}])"));
        // Checked as text because comparing numbers would not tell 10 from 10.0. The decimal in
        // the server's answer has to survive decoding.
        QCOMPARE(json::textOf(answer.at(0).at("price")), QStringLiteral("10.0"));
        QCOMPARE(QString::fromStdString(
                     m_server->lastRequest(QStringLiteral("/list")).at("query").get<std::string>()),
                 QStringLiteral("page=2"));
    }

    void jsonBodiesForPostAndPatch() {
        m_server->addFault(QStringLiteral("/members/7"), 200, Json::object());
        QCoro::waitFor(m_api->patch(QStringLiteral("members/7"), Json{{"name", "هدى"}, {"amount", 5.0}}));
        const Json received = m_server->lastRequest(QStringLiteral("/members/7"));
        QCOMPARE(QString::fromStdString(received.at("method").get<std::string>()), QStringLiteral("PATCH"));
        QCOMPARE(headerOf(received, "content-type"), QStringLiteral("application/json"));
        // The recorded body is parsed again before comparing, so spacing and the order of keys do
        // not matter.
        QVERIFY(Json::parse(received.at("body").get<std::string>()) ==
                Json({{"name", "هدى"}, {"amount", 5.0}}));

        m_server->addFault(QStringLiteral("/devices/my/5"), 200, Json::object());
        // The path is built by EndPoint from the id "5" and has to match the prepared answer for
        // /devices/my/5.
        QCoro::waitFor(m_api->delete_(EndPoint::deleteMyDevice(QStringLiteral("5"))));
        QCOMPARE(QString::fromStdString(
                     m_server->lastRequest(QStringLiteral("/devices/my/5")).at("method").get<std::string>()),
                 QStringLiteral("DELETE"));
    }

    void multipartFormAsTheServerReceivesIt() {
        QTemporaryDir dir;
        // The name holds Arabic letters and a space, so it shows whether the file name comes
        // through the part header unchanged.
        const QString picture = dir.filePath(QStringLiteral("إيصال 1.png"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is no real picture. Its length of 3000 is what the server's record is
        // compared with below.
        file.write(QByteArray(3000, 'p'));
        // Closing writes out what is still buffered; otherwise the request could read a shorter
        // file.
        file.close();

        m_server->addFault(QStringLiteral("/payments"), 201, Json{{"requestId", 9}});
        // The order matters, as the parts are checked by index. The text with quotes and Arabic
        // tests the encoding of a value, and the last two entries cover a file on disk and one
        // held in memory.
        const FormData form{
            {QStringLiteral("payment_method_id"), QStringLiteral("2")},
            {QStringLiteral("sender_name"), QStringLiteral("سارة \"س\"")},
            {QStringLiteral("proof_image"), FormFile::fromPath(picture)},
            {QStringLiteral("notes"), FormFile::fromBytes("raw", QStringLiteral("notes.weird"))}};
        const Json answer = QCoro::waitFor(m_api->post(QStringLiteral("payments"), form, true));
        QVERIFY(answer == Json({{"requestId", 9}}));

        const Json received = m_server->lastRequest(QStringLiteral("/payments"));
        // Only the beginning is compared, because the boundary that follows is chosen for the
        // request.
        QVERIFY(
            headerOf(received, "content-type").startsWith(QLatin1String("multipart/form-data; boundary=")));
        // For a form the server records the body as an array of parts, where a JSON request leaves
        // it as one string.
        const Json &parts = received.at("body");
        QVERIFY(parts.is_array());
        QCOMPARE(parts.size(), size_t(4));
        QCOMPARE(json::textOf(parts[0].at("name")), QStringLiteral("payment_method_id"));
        QCOMPARE(json::textOf(parts[0].at("text")), QStringLiteral("2"));
        QCOMPARE(QString::fromStdString(parts[1].at("text").get<std::string>()),
                 QStringLiteral("سارة \"س\""));
        QCOMPARE(json::textOf(parts[2].at("name")), QStringLiteral("proof_image"));
        QCOMPARE(QString::fromStdString(parts[2].at("filename").get<std::string>()),
                 QStringLiteral("إيصال 1.png"));
        // The type follows the file name and not the content: the file holds nothing but the
        // letter p and is still sent as image/png.
        QCOMPARE(json::textOf(parts[2].at("contentType")), QStringLiteral("image/png"));
        QCOMPARE(parts[2].at("size").get<int>(), 3000);
        QCOMPARE(json::textOf(parts[3].at("filename")), QStringLiteral("notes.weird"));
        // An unknown ending such as .weird falls back to the general binary type.
        QCOMPARE(json::textOf(parts[3].at("contentType")), QStringLiteral("application/octet-stream"));
    }

    void mapSentAsFormWhenAsked() {
        m_server->addFault(QStringLiteral("/form"), 200, Json::object());
        // The last argument asks for a form, so the JSON map is turned into one text part for each
        // key instead of a JSON body.
        QCoro::waitFor(m_api->post(QStringLiteral("form"), Json{{"amount", 5.0}, {"name", "x"}}, true));
        const Json received = m_server->lastRequest(QStringLiteral("/form"));
        QVERIFY(headerOf(received, "content-type").startsWith(QLatin1String("multipart/form-data")));
        // Form values are text, so the number 5.0 is written out and keeps its decimal. The parts
        // follow the map: "amount" is first and "name" second.
        QCOMPARE(json::textOf(received.at("body")[0].at("text")), QStringLiteral("5.0"));
        QCOMPARE(json::textOf(received.at("body")[1].at("name")), QStringLiteral("name"));
    }

    void unreadableFileIsNotAServerFailure() {
        const FormData form{
            {QStringLiteral("avatar"), FormFile::fromPath(QStringLiteral("/nonexistent/a.png"))}};
        // The file is opened before anything is sent. The caller therefore gets a FormDataError,
        // which it can tell from a failure of the server, and the server's record stays empty.
        QVERIFY(failureOf<FormDataError>(m_api->post(QStringLiteral("members/1/avatar"), form)));
        QVERIFY(m_server->requests(QStringLiteral("/members/1/avatar")).empty());
    }
};

// No widgets are used, so a core application is enough and the test can run without a display.
QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
