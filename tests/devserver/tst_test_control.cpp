// The /__test/ surface: every kind of fault, the request log, and its absence without the flag.

#include "http_test_util.h"

#include <QElapsedTimer>

class TestControlTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    QNetworkAccessManager network;

    QUrl url(const QString &path) const { return QUrl(server->origin() + path); }

private Q_SLOTS:
    void init() {
        server = std::make_unique<TestServer>(TestServer::Options{DevServerOptions::Seed::Empty});
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
        network.clearConnectionCache();
    }
    void cleanup() { server.reset(); }

    void faultReplacesTheAnswer_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("status only") << QByteArray(R"({"path":"/settings","status":503})") << 503
                                     << QByteArray("application/json") << QByteArray("INJECTED_FAULT");
        QTest::newRow("json body") << QByteArray(
                                          R"({"path":"/settings","status":403,"body":{"is_banned":true}})")
                                   << 403 << QByteArray("application/json")
                                   << QByteArray(R"({"is_banned":true})");
        QTest::newRow("success with odd body")
            << QByteArray(R"({"path":"/settings","status":200,"body":[1,"x"]})") << 200
            << QByteArray("application/json") << QByteArray(R"([1,"x"])");
        QTest::newRow("body without status")
            << QByteArray(R"({"path":"/settings","body":{"message":"m"}})") << 500
            << QByteArray("application/json") << QByteArray(R"({"message":"m"})");
        QTest::newRow("html")
            << QByteArray(R"({"path":"/settings","status":502,"rawBody":"<html>bad gateway</html>"})") << 502
            << QByteArray("text/html") << QByteArray("<html>bad gateway</html>");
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
        QVERIFY2(reply.header("content-type").startsWith(contentType), reply.header("content-type"));
        QVERIFY2(reply.body.contains(body), reply.body);

        server->clearFaults();
        QCOMPARE(getRaw(network, url("/settings")).status, 200);
    }

    void faultMatchesMethodAndCountsTimes() {
        TestServer::Fault fault;
        fault.path = "/contact";
        fault.method = "POST";
        fault.status = 500;
        fault.times = 2;
        server->addFault(fault);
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
        fault.delayMs = 600;
        server->addFault(fault);
        QNetworkReply *reply = network.get(QNetworkRequest(url("/settings")));
        // Not answered at once...
        QTest::qWait(200);
        QVERIFY(!reply->isFinished());
        // ...but answered with the real settings afterwards.
        const RawReply answer = sendAndWait(network, reply);
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.json().contains("youtube"));
    }

    void delayedFaultAnswer() {
        TestServer::Fault fault;
        fault.path = "/universities";
        fault.status = 500;
        fault.delayMs = 300;
        server->addFault(fault);
        QNetworkReply *reply = network.get(QNetworkRequest(url("/universities")));
        QTest::qWait(100);
        QVERIFY(!reply->isFinished());
        QCOMPARE(sendAndWait(network, reply).status, 500);
    }

    void dropClosesWithoutAnswer() {
        TestServer::Fault fault;
        fault.path = "/settings";
        fault.drop = true;
        server->addFault(fault);
        const RawReply reply = getRaw(network, url("/settings"));
        QCOMPARE(reply.status, 0);
        QVERIFY(reply.error != QNetworkReply::NoError);
        QVERIFY(reply.body.isEmpty());
        // The server is fine afterwards.
        server->clearFaults();
        QCOMPARE(getRaw(network, url("/settings")).status, 200);
    }

    void delayedDrop() {
        TestServer::Fault fault;
        fault.path = "/settings";
        fault.drop = true;
        fault.delayMs = 300;
        server->addFault(fault);
        QNetworkReply *reply = network.get(QNetworkRequest(url("/settings")));
        QTest::qWait(100);
        QVERIFY(!reply->isFinished());
        const RawReply answer = sendAndWait(network, reply);
        QCOMPARE(answer.status, 0);
        QVERIFY(answer.error != QNetworkReply::NoError);
    }

    void clientGivingUpDuringADelayLeavesTheServerWorking() {
        TestServer::Fault fault;
        fault.path = "/settings";
        fault.delayMs = 300;
        fault.times = 1;
        server->addFault(fault);
        QNetworkReply *reply = network.get(QNetworkRequest(url("/settings")));
        QTest::qWait(50);
        reply->abort();
        reply->deleteLater();
        QTest::qWait(400); // the delayed answer finds its connection gone
        QCOMPARE(getRaw(network, url("/settings")).status, 200);
    }

    void requestLogShowsWhatTheServerReceived() {
        server->clearRequests();
        QNetworkRequest request(url("/auth/login?x=1&y=%D8%A8"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer abc");
        request.setRawHeader("X-Custom", "Value");
        sendAndWait(network, network.post(request, QByteArray(R"({"identity":"0790000001"})")));

        const Json log = server->requests("/auth/login");
        QCOMPARE(log.size(), size_t(1));
        const Json entry = log[0];
        JCOMPARE(entry["method"], "POST");
        JCOMPARE(entry["path"], "/auth/login");
        JCOMPARE(entry["query"], "x=1&y=%D8%A8");
        JCOMPARE(entry["headers"]["authorization"], "Bearer abc");
        JCOMPARE(entry["headers"]["x-custom"], "Value");
        JCOMPARE(entry["headers"]["content-type"], "application/json");
        JCOMPARE(entry["body"], R"({"identity":"0790000001"})");

        // Multipart bodies are listed part by part.
        postForm(network, url("/payments"),
                 {{"sender_name", "أحمد علي", {}, {}}, {"proof_image", tinyPng(), "r.png", "image/png"}});
        const Json parts = server->lastRequest("/payments")["body"];
        QVERIFY(parts.is_array());
        QCOMPARE(parts.size(), size_t(2));
        JCOMPARE(parts[0]["name"], "sender_name");
        JCOMPARE(parts[0]["text"], "أحمد علي");
        JCOMPARE(parts[0]["filename"], nullptr);
        JCOMPARE(parts[1]["name"], "proof_image");
        JCOMPARE(parts[1]["filename"], "r.png");
        JCOMPARE(parts[1]["contentType"], "image/png");
        JCOMPARE(parts[1]["size"], tinyPng().size());
        QVERIFY(!parts[1].contains("text"));

        // Oldest first, filtered by path, and cleared on request.
        getRaw(network, url("/settings"));
        getRaw(network, url("/settings"));
        QCOMPARE(server->requests("/settings").size(), size_t(2));
        QCOMPARE(server->requests("/auth/login").size(), size_t(1));
        server->clearRequests();
        QCOMPARE(server->requests("/settings").size(), size_t(0));
        // The control surface's own requests are not logged.
        QCOMPARE(server->requests("/__test/requests").size(), size_t(0));
    }

    void faultyRequestsAreStillLogged() {
        server->addFault("/settings", 500);
        getRaw(network, url("/settings"));
        QCOMPARE(server->requests("/settings").size(), size_t(1));
    }

    void malformedControlRequestsAreRefused() {
        QCOMPARE(server->call("POST", "/__test/faults", Json{{"status", 500}}).status, 400);
        QCOMPARE(server->call("POST", "/__test/faults", Json{{"path", "/x"}, {"status", 99}}).status, 400);
        QCOMPARE(server->call("POST", "/__test/faults", Json{{"path", "/x"}, {"times", 0}}).status, 400);
        QCOMPARE(server->call("GET", "/__test/last-code?phone=0700000000").status, 404);
        QCOMPARE(server->call("POST", "/__test/payments/99/approve", Json::object()).status, 404);
        QCOMPARE(server->call("POST", "/__test/devices/approve", Json{{"phone", "0700000000"}}).status, 404);
    }

    void absentWithoutTheFlag() {
        QTemporaryDir dir;
        DevServer plain;
        DevServerOptions options;
        options.dataDir = dir.path();
        options.passwordIterations = 1000;
        QVERIFY(plain.start(options));
        for (const char *path : {"/__test/last-code?phone=1", "/__test/requests", "/__test"}) {
            const RawReply reply =
                getRaw(network, QUrl(plain.baseUrl().toString() + QString::fromLatin1(path).mid(1)));
            QCOMPARE(reply.status, 404);
        }
        QNetworkRequest request(QUrl(plain.baseUrl().toString() + "__test/faults"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QCOMPARE(
            sendAndWait(network, network.post(request, QByteArray(R"({"path":"/settings","status":500})")))
                .status,
            404);
        QCOMPARE(getRaw(network, QUrl(plain.baseUrl().toString() + "settings")).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestControlTest)
#include "tst_test_control.moc"
