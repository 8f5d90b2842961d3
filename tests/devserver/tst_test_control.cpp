// The /__test/ surface: every kind of fault, the request log, and its absence without the flag.

#include "http_test_util.h"

#include <QElapsedTimer>

// Exercises the control surface that tests use to make the server misbehave and to see what it
// received. A typical test arms a fault for a path, sends a request through the network manager
// and checks what the client gets. Where timing matters, it also watches the server side through
// the request log, the stream records or the number of answers held at a gate. Each test function
// and data row gets a new server, so faults, logs and gates do not carry over. The last test
// starts a plain server to show that the surface is absent there.
class TestControlTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    // Shared by all the tests while the server is replaced, which is why init() clears its
    // connections.
    QNetworkAccessManager network;

    // `path` needs its leading slash, since it is appended to the origin as it stands.
    QUrl url(const QString &path) const { return QUrl(server->origin() + path); }
    // The server has logged a request on `path`: it arrived (the log records it before any delay).
    bool received(const QString &path) {
        // qWaitFor keeps the event loop running, so a request just started can actually be sent,
        // and it returns false on timeout. Any earlier request on the same path satisfies it too,
        // so callers use it for the first request on that path.
        return QTest::qWaitFor([&] { return !server->requests(path).empty(); });
    }

private Q_SLOTS:
    void init() {
        server = std::make_unique<TestServer>(TestServer::Options{DevServerOptions::Seed::Empty});
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
        // Drops connections kept alive from the previous test, so that no request is tried on a
        // socket to a server that is gone.
        network.clearConnectionCache();
    }
    void cleanup() { server.reset(); }

    // Faults are written as JSON text and posted to the control endpoint, so the rows also cover
    // what the server fills in when a key is left out.
    void faultReplacesTheAnswer_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // With a status alone, the server supplies a JSON body of its own that contains
        // INJECTED_FAULT.
        QTest::newRow("status only") << QByteArray(R"({"path":"/settings","status":503})") << 503
                                     << QByteArray("application/json") << QByteArray("INJECTED_FAULT");
        QTest::newRow("json body") << QByteArray(
                                          R"({"path":"/settings","status":403,"body":{"is_banned":true}})")
                                   << 403 << QByteArray("application/json")
                                   << QByteArray(R"({"is_banned":true})");
        // A fault need not be an error: this one gives a 200 whose body is an array where clients
        // expect an object. The text matches only if the server writes it without spaces.
        QTest::newRow("success with odd body")
            << QByteArray(R"({"path":"/settings","status":200,"body":[1,"x"]})") << 200
            << QByteArray("application/json") << QByteArray(R"([1,"x"])");
        // A body without a status is answered with 500.
        QTest::newRow("body without status")
            << QByteArray(R"({"path":"/settings","body":{"message":"m"}})") << 500
            << QByteArray("application/json") << QByteArray(R"({"message":"m"})");
        // `rawBody` is sent as it is, with an HTML content type, where `body` is sent as JSON.
        QTest::newRow("html")
            << QByteArray(R"({"path":"/settings","status":502,"rawBody":"<html>bad gateway</html>"})") << 502
            << QByteArray("text/html") << QByteArray("<html>bad gateway</html>");
        // The fault is set for `settings` and must still match a request for `/settings`.
        QTest::newRow("path without slash") << QByteArray(R"({"path":"settings","status":418})") << 418
                                            << QByteArray("application/json") << QByteArray("INJECTED_FAULT");
    }

    void faultReplacesTheAnswer() {
        QFETCH(QByteArray, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QCOMPARE(server->call("POST", "/__test/faults", Json::parse(fault.toStdString())).status, 201);
        const RawReply reply = getRaw(network, url("/settings"));
        QCOMPARE(reply.status, status);
        // Only the start is compared, so a charset after the media type is allowed.
        QVERIFY2(reply.header("content-type").startsWith(contentType), reply.header("content-type"));
        // A substring is enough, because the default body holds more than the code named in the
        // row.
        QVERIFY2(reply.body.contains(body), reply.body);

        // The same path answers normally again once the faults are cleared.
        server->clearFaults();
        QCOMPARE(getRaw(network, url("/settings")).status, 200);
    }

    void faultMatchesMethodAndCountsTimes() {
        TestServer::Fault fault;
        fault.path = "/contact";
        fault.method = "POST";
        fault.status = 500;
        // Counts matching requests only: the GET below does not use one up, so both of the first
        // two POSTs get 500 and the third reaches the real handler.
        fault.times = 2;
        server->addFault(fault);
        // A complete contact message, so the third POST can succeed with 201.
        const Json message{{"name", "a"}, {"phone", "1"}, {"subject", "s"}, {"message", "m"}};
        // Another method on the same path is left alone.
        QCOMPARE(server->call("GET", "/contact").status, 405);
        QCOMPARE(server->call("POST", "/contact", message).status, 500);
        QCOMPARE(server->call("POST", "/contact", message).status, 500);
        QCOMPARE(server->call("POST", "/contact", message).status, 201);
    }

    void delayOnlyDelaysTheRealAnswer() {
        TestServer::Fault fault;
        fault.path = "/settings";
        // Without a status, body or kind the fault changes only the timing, and the real handler
        // still gives the answer.
        fault.delayMs = 600;
        server->addFault(fault);
        // get() returns at once. The request goes out when the event loop runs, which happens
        // inside received().
        QNetworkReply *reply = network.get(QNetworkRequest(url("/settings")));
        // Received, but not answered at once...
        QVERIFY(received("/settings"));
        // Meaningful only because the request is logged before the delay starts. If it were logged
        // afterwards, the reply could already be finished here.
        QVERIFY(!reply->isFinished());
        // ...but answered with the real settings afterwards.
        const RawReply answer = sendAndWait(network, reply);
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json().contains("youtube"));
    }

    void delayedFaultAnswer() {
        TestServer::Fault fault;
        fault.path = "/universities";
        // Unlike a delay alone, a delay with a status ends in the injected answer.
        fault.status = 500;
        fault.delayMs = 300;
        server->addFault(fault);
        QNetworkReply *reply = network.get(QNetworkRequest(url("/universities")));
        QVERIFY(received("/universities"));
        QVERIFY(!reply->isFinished());
        QCOMPARE(sendAndWait(network, reply).status, 500);
    }

    void dropClosesWithoutAnswer() {
        TestServer::Fault fault;
        fault.path = "/settings";
        fault.drop = true;
        server->addFault(fault);
        const RawReply reply = getRaw(network, url("/settings"));
        // The connection closes before any status line arrives, so the helper reports 0 as the
        // status and the failure shows in `error`.
        QCOMPARE(reply.status, 0);
        QVERIFY(reply.error != QNetworkReply::NoError);
        QVERIFY(reply.body.isEmpty());
        // The server is fine afterwards.
        server->clearFaults();
        QCOMPARE(getRaw(network, url("/settings")).status, 200);
    }

    // Hostile answers that arrive in full: what a client receives for each kind.
    void hostileAnswers_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        // Except for the redirect, all kinds answer with 200, so a client cannot tell from the
        // status that the body is bad.
        QTest::newRow("truncated") << "truncated" << 200 << QByteArray("application/json");
        QTest::newRow("wrong types") << "wrongTypes" << 200 << QByteArray("application/json");
        QTest::newRow("html") << "html" << 200 << QByteArray("text/html");
        QTest::newRow("empty") << "empty" << 200 << QByteArray("application/json");
        QTest::newRow("deep") << "deep" << 200 << QByteArray("application/json");
        QTest::newRow("redirect") << "redirect" << 302 << QByteArray("text/plain");
    }
    void hostileAnswers() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        // Fetched before the fault is armed, as the baseline for the truncated and wrongTypes
        // rows.
        const RawReply real = getRaw(network, url("/settings"));
        TestServer::Fault fault;
        fault.path = "/settings";
        fault.kind = kind;
        // Set for every row but checked only for the redirect, a kind the server refuses to arm
        // without a location.
        fault.location = QStringLiteral("http://127.0.0.1:9/elsewhere");
        server->addFault(fault);
        QNetworkRequest request(url("/settings"));
        // Keeps Qt from following the 302, so the test sees the redirect itself and nothing
        // contacts the target address.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        const RawReply reply = sendAndWait(network, network.get(request));
        QCOMPARE(reply.status, status);
        QVERIFY2(reply.header("content-type").startsWith(contentType), reply.header("content-type"));

        if (kind == QLatin1String("truncated")) {
            // Half is rounded down: of a 301-byte body the first 150 bytes arrive.
            QCOMPARE(reply.body, real.body.left(real.body.size() / 2));
        } else if (kind == QLatin1String("wrongTypes")) {
            // Same keys, no value left a text.
            const Json before = real.json(), after = reply.json();
            // Equal sizes together with the key check in the loop mean that no key was added or
            // lost.
            QCOMPARE(after.size(), before.size());
            for (auto it = after.begin(); it != after.end(); ++it) {
                QVERIFY(before.contains(it.key()));
                QVERIFY(!it->is_string());
            }
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(reply.body.isEmpty());
        } else if (kind == QLatin1String("deep")) {
            QVERIFY(reply.body.startsWith("{\"deep\":[[[["));
            // The brackets are closed and another key follows, so the body is hard to parse for
            // its depth and not for being cut off.
            QVERIFY(reply.body.endsWith("]]]],\"next\":1}"));
            QCOMPARE(reply.body.count('['), 100000);
        } else if (kind == QLatin1String("redirect")) {
            QCOMPARE(reply.header("location"), QByteArray("http://127.0.0.1:9/elsewhere"));
        }
    }

    // Streamed answers: complete and well framed when the client reads them all, with and without
    // a length, and recorded as they end.
    void streamedAnswers_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("huge with its length") << "huge" << false;
        QTest::newRow("huge chunked") << "huge" << true;
        QTest::newRow("drip with its length") << "drip" << false;
        QTest::newRow("drip chunked") << "drip" << true;
    }
    void streamedAnswers() {
        QFETCH(QString, kind);
        QFETCH(bool, chunked);
        // Taken before the fault is set, because the drip rows must deliver exactly this body.
        const RawReply real = getRaw(network, url("/app-versions"));
        TestServer::Fault fault;
        fault.path = "/app-versions";
        fault.kind = kind;
        fault.chunked = chunked;
        // For huge this is the exact body size. A drip keeps the size of the real answer.
        fault.bytes = 300000;
        fault.intervalMs = 1;
        server->addFault(fault);
        const RawReply reply = getRaw(network, url("/app-versions"));
        QCOMPARE(reply.status, 200);
        // The header must be present when chunked and absent otherwise, so both framings are
        // really tested.
        QCOMPARE(reply.header("transfer-encoding").isEmpty(), !chunked);
        // Even the 300000-byte body must be valid JSON.
        QVERIFY(!reply.json().is_null());
        if (kind == QLatin1String("huge"))
            QCOMPARE(reply.body.size(), 300000);
        else
            QCOMPARE(reply.body, real.body);

        QList<TestServer::Stream> streams;
        // The assignment inside the condition leaves the list in `streams` for the checks below.
        // Waiting is needed because the client may have read everything before the server records
        // the end of the stream.
        QVERIFY(QTest::qWaitFor([&] { return !(streams = server->streams()).isEmpty(); }));
        QCOMPARE(streams.first().kind, kind);
        QCOMPARE(streams.first().sent, streams.first().total);
        QVERIFY(streams.first().completed);
    }

    // A stalled answer sends half and waits; the server notes when the client gives up.
    void stallUntilTheClientGivesUp() {
        TestServer::Fault fault;
        fault.path = "/settings";
        fault.kind = "stall";
        server->addFault(fault);
        QNetworkReply *reply = network.get(QNetworkRequest(url("/settings")));
        // Waits for body bytes, so the abort comes in the middle of the answer and not before it.
        QVERIFY(QTest::qWaitFor([&] { return reply->bytesAvailable() > 0; }));
        QVERIFY(!reply->isFinished());
        // Aborting closes the connection, which the server has to notice. The reply is released
        // here because it never goes through sendAndWait().
        reply->abort();
        reply->deleteLater();
        QList<TestServer::Stream> streams;
        QVERIFY(QTest::qWaitFor([&] { return !(streams = server->streams()).isEmpty(); }));
        QVERIFY(streams.first().clientClosed);
        // Exactly half was sent, rounded down, so the server added nothing between the stall and
        // the abort.
        QCOMPARE(streams.first().sent, streams.first().total / 2);
    }

    // Answers wait at a closed gate, come when it opens, and later ones pass at once.
    void gateHoldsAnswersUntilOpened() {
        TestServer::Fault fault;
        fault.path = "/settings";
        // The gate is known only by this name, which heldAt() and openGate() must repeat exactly.
        fault.hold = "g";
        server->addFault(fault);
        // Both requests are in flight together. Qt opens several connections to a host, so the
        // second need not wait for the first to be answered.
        QNetworkReply *first = network.get(QNetworkRequest(url("/settings")));
        QNetworkReply *second = network.get(QNetworkRequest(url("/settings")));
        // Waiting for both to be held makes sure the gate is opened for two waiting answers and
        // not before one has arrived.
        QVERIFY(QTest::qWaitFor([&] { return server->heldAt("g") == 2; }));
        QVERIFY(!first->isFinished() && !second->isFinished());
        server->openGate("g");
        QCOMPARE(sendAndWait(network, first).status, 200);
        QCOMPARE(sendAndWait(network, second).status, 200);
        // The fault is still armed, so this request shows that an opened gate stays open.
        QCOMPARE(getRaw(network, url("/settings")).status, 200);

        // Clearing the faults lets through what a gate still holds.
        server->clearFaults();
        // A new name is used because gate `g` has already been opened.
        fault.hold = "h";
        server->addFault(fault);
        QNetworkReply *third = network.get(QNetworkRequest(url("/settings")));
        // The answer must really be held before the faults are cleared, or the request might
        // simply arrive with no fault left to meet.
        QVERIFY(QTest::qWaitFor([&] { return server->heldAt("h") == 1; }));
        server->clearFaults();
        QCOMPARE(sendAndWait(network, third).status, 200);
    }

    void delayedDrop() {
        TestServer::Fault fault;
        fault.path = "/settings";
        // Combined with a delay, the drop happens when the delay ends: the request is logged and
        // still open first, then it fails.
        fault.drop = true;
        fault.delayMs = 300;
        server->addFault(fault);
        QNetworkReply *reply = network.get(QNetworkRequest(url("/settings")));
        QVERIFY(received("/settings"));
        QVERIFY(!reply->isFinished());
        const RawReply answer = sendAndWait(network, reply);
        QCOMPARE(answer.status, 0);
        QVERIFY(answer.error != QNetworkReply::NoError);
    }

    void clientGivingUpDuringADelayLeavesTheServerWorking() {
        TestServer::Fault fault;
        fault.path = "/settings";
        fault.delayMs = 300;
        // Used up by the aborted request, so the last request of the test gets an undisturbed
        // answer.
        fault.times = 1;
        fault.hold = "afterDelay"; // reached once the delay is over
        server->addFault(fault);
        QNetworkReply *reply = network.get(QNetworkRequest(url("/settings")));
        QVERIFY(received("/settings"));
        // Given up within the 300 ms delay, while the server has still to answer.
        reply->abort();
        reply->deleteLater();
        // The delay ends with the client gone; the answer then goes to the closed connection.
        QVERIFY(server->waitUntilHeld("afterDelay"));
        // Lets the server go on to write its answer to a client that has left. The request after
        // it shows that this did no harm.
        server->openGate("afterDelay");
        QCOMPARE(getRaw(network, url("/settings")).status, 200);
    }

    void requestLogShowsWhatTheServerReceived() {
        server->clearRequests();
        // The query carries a percent-encoded letter, to show below that the log keeps the query
        // undecoded and apart from the path.
        QNetworkRequest request(url("/auth/login?x=1&y=%D8%A8"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer abc");
        request.setRawHeader("X-Custom", "Value");
        // The outcome of the login does not matter here and is not checked. Only the log entry
        // counts.
        sendAndWait(network, network.post(request, QByteArray(R"({"identity":"0790000001"})")));

        const Json log = server->requests("/auth/login");
        QCOMPARE(log.size(), size_t(1));
        const Json entry = log[0];
        JCOMPARE(entry["method"], "POST");
        JCOMPARE(entry["path"], "/auth/login");
        JCOMPARE(entry["query"], "x=1&y=%D8%A8");
        // Header names are logged in lower case, while their values keep their case, as `Value`
        // shows.
        JCOMPARE(entry["headers"]["authorization"], "Bearer abc");
        JCOMPARE(entry["headers"]["x-custom"], "Value");
        JCOMPARE(entry["headers"]["content-type"], "application/json");
        // A JSON body is logged as the text that was received and not as a parsed object.
        JCOMPARE(entry["body"], R"({"identity":"0790000001"})");

        // Multipart bodies are listed part by part.
        postForm(network, url("/payments"),
                 {{"sender_name", "أحمد علي", {}, {}}, {"proof_image", tinyPng(), "r.png", "image/png"}});
        // For a multipart request `body` is an array with one entry per part, in the order they
        // were sent.
        const Json parts = server->lastRequest("/payments")["body"];
        QVERIFY(parts.is_array());
        QCOMPARE(parts.size(), size_t(2));
        JCOMPARE(parts[0]["name"], "sender_name");
        JCOMPARE(parts[0]["text"], "أحمد علي");
        // A plain field has the key with a null value, where a file part has its name.
        JCOMPARE(parts[0]["filename"], nullptr);
        JCOMPARE(parts[1]["name"], "proof_image");
        JCOMPARE(parts[1]["filename"], "r.png");
        JCOMPARE(parts[1]["contentType"], "image/png");
        JCOMPARE(parts[1]["size"], tinyPng().size());
        // A file part is described by its size and type, and its content is left out.
        QVERIFY(!parts[1].contains("text"));

        // Oldest first, filtered by path, and cleared on request.
        getRaw(network, url("/settings"));
        getRaw(network, url("/settings"));
        QCOMPARE(server->requests("/settings").size(), size_t(2));
        // The login from the start is still there, so the two later requests neither replaced it
        // nor were counted under its path.
        QCOMPARE(server->requests("/auth/login").size(), size_t(1));
        server->clearRequests();
        QCOMPARE(server->requests("/settings").size(), size_t(0));
        // The control surface's own requests are not logged.
        QCOMPARE(server->requests("/__test/requests").size(), size_t(0));
    }

    void faultyRequestsAreStillLogged() {
        server->addFault("/settings", 500);
        getRaw(network, url("/settings"));
        // The request is logged even though the fault replaced its answer.
        QCOMPARE(server->requests("/settings").size(), size_t(1));
    }

    void malformedControlRequestsAreRefused() {
        // Each of these has one mistake: no path, a status below 100, a count of zero, an unknown
        // kind, and a redirect without a location.
        QCOMPARE(server->call("POST", "/__test/faults", Json{{"status", 500}}).status, 400);
        QCOMPARE(server->call("POST", "/__test/faults", Json{{"path", "/x"}, {"status", 99}}).status, 400);
        QCOMPARE(server->call("POST", "/__test/faults", Json{{"path", "/x"}, {"times", 0}}).status, 400);
        QCOMPARE(server->call("POST", "/__test/faults", Json{{"path", "/x"}, {"kind", "nonsense"}}).status,
                 400);
        QCOMPARE(server->call("POST", "/__test/faults", Json{{"path", "/x"}, {"kind", "redirect"}}).status,
                 400);
        // These three are well formed but name a phone or payment that the empty server does not
        // have, hence 404 and not 400.
        QCOMPARE(server->call("GET", "/__test/last-code?phone=0700000000").status, 404);
        QCOMPARE(server->call("POST", "/__test/payments/99/approve", Json::object()).status, 404);
        QCOMPARE(server->call("POST", "/__test/devices/approve", Json{{"phone", "0700000000"}}).status, 404);
    }

    void absentWithoutTheFlag() {
        // Declared before the server so that it is destroyed after it, and the data directory
        // lasts as long as the server runs.
        QTemporaryDir dir;
        DevServer plain;
        DevServerOptions options;
        options.dataDir = dir.path();
        options.passwordIterations = 1000;
        QVERIFY(plain.start(options));
        // The base URL already ends in a slash, so mid(1) removes the one in front of each path:
        // `/__test` becomes `__test`.
        for (const char *path : {"/__test/last-code?phone=1", "/__test/requests", "/__test"}) {
            const RawReply reply =
                getRaw(network, QUrl(plain.baseUrl().toString() + QString::fromLatin1(path).mid(1)));
            QCOMPARE(reply.status, 404);
        }
        // The same body would arm a fault on a server with the control surface. Here the POST must
        // find nothing.
        QNetworkRequest request(QUrl(plain.baseUrl().toString() + "__test/faults"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QCOMPARE(
            sendAndWait(network, network.post(request, QByteArray(R"({"path":"/settings","status":500})")))
                .status,
            404);
        // An ordinary route answers, and without the 500 from the refused fault, so the 404s above
        // come from the missing surface and not from a broken server.
        QCOMPARE(getRaw(network, QUrl(plain.baseUrl().toString() + "settings")).status, 200);
    }
};

// No GUI is needed, only the event loop that the server, the network manager and the waits depend
// on.
QTEST_GUILESS_MAIN(TestControlTest)
#include "tst_test_control.moc"
