// Server-origin resources: notifications, settings, the version feed with its download, contact.

#include "http_test_util.h"

#include <QCryptographicHash>

// Checks the server's notifications, settings, version feed and contact form over real HTTP. Qt
// Test runs init() before each test function and each data row, so every run starts with a new
// server that has an empty seed. Tests put their data in through helpers on the server object,
// sign in where a member is needed, and pass the token on to call(). Requests that need reply
// headers, raw bytes or a malformed body go through the network manager instead.
class SiteTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;
    // Outlives the server, which is replaced for each test, so request URLs are built from the
    // current server's origin() and not kept.
    QNetworkAccessManager network;

private Q_SLOTS:
    void init() {
        // A failed check in init() makes Qt Test skip the test function, so the tests can use the
        // server without checking it again.
        server = std::make_unique<TestServer>(TestServer::Options{DevServerOptions::Seed::Empty});
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
    }
    void cleanup() { server.reset(); }

    void notificationsPerMember() {
        server->createMember("0794000000", "secret1", "A");
        server->createMember("0794000001", "secret1", "B");
        const QByteArray a = server->signIn("0794000000", "secret1");
        const QByteArray b = server->signIn("0794000001", "secret1");
        // The second notification is sent without a body, and the loop below still requires a text
        // in `body` for it.
        const qint64 first = server->addNotification("0794000000", "أول", "نص");
        server->addNotification("0794000000", "ثاني");
        server->addNotification("0794000001", "لغيرك");

        Json list = server->call("GET", "/notifications", Json(), a).body;
        // Three notifications exist by now. Two belong to A, so a size of 3 would mean that B's
        // leaked into A's list.
        QCOMPARE(list.size(), size_t(2));
        for (const Json &n : list) {
            QVERIFY(n["id"].is_number_integer());
            QVERIFY(n["title"].is_string());
            QVERIFY(n["body"].is_string());
            QVERIFY(n["created_at"].is_string());
            JCOMPARE(n["is_read"], false);
        }

        QCOMPARE(server->call("PATCH", QStringLiteral("/notifications/%1/read").arg(first), Json(), a).status,
                 200);
        // Someone else's notification is not theirs to mark.
        QCOMPARE(server->call("PATCH", QStringLiteral("/notifications/%1/read").arg(first), Json(), b).status,
                 404);
        // An id that does not exist gets the same 404 as one owned by another member.
        QCOMPARE(server->call("PATCH", "/notifications/99999/read", Json(), a).status, 404);
        list = server->call("GET", "/notifications", Json(), a).body;
        // The right side is true for `first` and false for the other, so the loop checks both that
        // the mark was kept and that it did not spread.
        for (const Json &n : list)
            JCOMPARE(n["is_read"], n["id"] == Json(first));

        QCOMPARE(server->call("POST", "/notifications/read-all", Json(), a).status, 200);
        for (const Json &n : server->call("GET", "/notifications", Json(), a).body)
            JCOMPARE(n["is_read"], true);
        // B's single notification is still unread after B's refused PATCH and A's read-all, so
        // both stayed within their member.
        JCOMPARE(server->call("GET", "/notifications", Json(), b).body[0]["is_read"], false);
    }

    // With page and limit the list comes a slice at a time, the totals in headers; without them
    // the whole list, without those headers.
    void notificationsInPages() {
        server->createMember("0794000000", "secret1", "A");
        const QByteArray token = server->signIn("0794000000", "secret1");
        QList<qint64> ids;
        // Seven entries with a limit of 3 give pages of 3, 3 and 1, so the last page is a partial
        // one.
        for (int i = 0; i < 7; ++i)
            ids.append(server->addNotification("0794000000", QStringLiteral("رقم %1").arg(i)));
        // One of the seven is read, which makes the unread count 6 and keeps it distinguishable
        // from the total of 7.
        QCOMPARE(
            server->call("PATCH", QStringLiteral("/notifications/%1/read").arg(ids[6]), Json(), token).status,
            200);
        const auto get = [&](const QString &query) {
            return getRaw(network, QUrl(server->origin() + QStringLiteral("/notifications") + query),
                          {{"Authorization", "Bearer " + token}});
        };

        const RawReply whole = get({});
        QCOMPARE(whole.json().size(), size_t(7));
        QVERIFY(whole.header("X-Total-Count").isNull());

        QStringList seen;
        for (int page = 1; page <= 3; ++page) {
            const RawReply reply = get(QStringLiteral("?page=%1&limit=3").arg(page));
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.header("X-Total-Count"), QByteArray("7"));
            QCOMPARE(reply.header("X-Unread-Count"), QByteArray("6"));
            QCOMPARE(reply.json().size(), size_t(page < 3 ? 3 : 1));
            for (const Json &n : reply.json())
                seen.append(QString::number(n["id"].get<qint64>()));
        }
        // Newest first, every one once, in the order of the whole list.
        QStringList wholeIds;
        for (const Json &n : whole.json())
            wholeIds.append(QString::number(n["id"].get<qint64>()));
        QCOMPARE(seen, wholeIds);
        // Page 9 would start after 24 entries, far past the seven. That is an empty list and not
        // an error.
        QCOMPARE(get(QStringLiteral("?page=9&limit=3")).json().size(), size_t(0));
        QCOMPARE(get(QStringLiteral("?page=1")).json().size(), size_t(7)); // the default page holds 50

        // Zero, a negative number and a non-number are refused, not replaced by a default.
        for (const QString &bad :
             {QStringLiteral("?page=0"), QStringLiteral("?limit=-1"), QStringLiteral("?page=x")}) {
            const RawReply refused = get(bad);
            QCOMPARE(refused.status, 400);
            JCOMPARE(refused.json()["errorCode"], "INVALID_FIELD");
        }
    }

    void settingsAreAllTexts() {
        const auto reply = server->call("GET", "/settings");
        QCOMPARE(reply.status, 200);
        for (const char *key :
             {"youtube", "facebook", "whatsapp", "instagram", "email", "phone", "twitter", "logo_url"}) {
            // Presence is checked first, so a missing key fails with its name and is never indexed
            // on the const reply.
            QVERIFY2(reply.body.contains(key), key);
            QVERIFY(reply.body[key].is_string());
        }
    }

    void versionFeedAndItsDownload() {
        Json desktop = server->call("GET", "/app-versions").body["desktop"];
        JCOMPARE(desktop["min"], "1.0.0");
        JCOMPARE(desktop["latest"], "1.0.0");
        const std::string url = desktop["update_url"];
        // The default address is a path on the server itself, which is why the origin is put in
        // front of it below.
        QVERIFY(url.starts_with("/downloads/"));
        const RawReply file = getRaw(network, QUrl(server->origin() + QString::fromStdString(url)));
        QCOMPARE(file.status, 200);
        QVERIFY(file.body.size() > 1000);
        // toHex() gives lower-case digits and the comparison is case-sensitive, so the feed must
        // publish the hash in lower case.
        QCOMPARE(
            QString::fromStdString(desktop["sha256"]),
            QString::fromLatin1(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256).toHex()));

        // Only the two versions are passed here, and the download address has to stay as it was.
        server->setAppVersions("1.2.0", "2.0.0");
        desktop = server->call("GET", "/app-versions").body["desktop"];
        JCOMPARE(desktop["min"], "1.2.0");
        JCOMPARE(desktop["latest"], "2.0.0");
        JCOMPARE(desktop["update_url"], url);

        // An absolute address and a hash given by the caller appear in the feed unchanged, even
        // though "abc" is no real digest.
        server->setAppVersions("1.0.0", "3.0.0", "https://example.org/setup.exe", "abc");
        desktop = server->call("GET", "/app-versions").body["desktop"];
        JCOMPARE(desktop["update_url"], "https://example.org/setup.exe");
        JCOMPARE(desktop["sha256"], "abc");

        // Cleared values are left out of the feed.
        server->call("POST", "/__test/app-versions", {{"update_url", nullptr}, {"min_version", nullptr}});
        // The control request names the field `min_version`, while the feed calls it `min`.
        desktop = server->call("GET", "/app-versions").body["desktop"];
        QVERIFY(!desktop.contains("update_url"));
        QVERIFY(!desktop.contains("min"));
    }

    void contactAnswersCreated() {
        auto reply =
            server->call("POST", "/contact",
                         {{"name", "أحمد"}, {"phone", "079"}, {"subject", "سؤال"}, {"message", "مرحبا"}});
        QCOMPARE(reply.status, 201);
        QVERIFY(reply.body["message"].is_string());
        // A subject of one space counts as missing.
        reply = server->call("POST", "/contact",
                             {{"name", "أحمد"}, {"phone", "079"}, {"subject", " "}, {"message", "مرحبا"}});
        QCOMPARE(reply.status, 400);
        JCOMPARE(reply.body["errorCode"], "MISSING_FIELD");
    }

    void oddBodiesNeverBreakTheServer_data() {
        QTest::addColumn<QByteArray>("body");
        // The brackets are never closed, so this body is both very deep and incomplete.
        QTest::newRow("deep nesting") << QByteArray(100000, '[');
        // The structure is valid JSON, but the bytes FF and FE cannot occur in UTF-8.
        QTest::newRow("invalid utf8")
            << QByteArray("{\"name\":\"\xff\xfe\",\"phone\":\"1\",\"subject\":\"s\",\"message\":\"m\"}");
        QTest::newRow("huge number") << QByteArray(
            R"({"name":1e999999,"phone":"1","subject":"s","message":"m"})");
        // The explicit length of 14 keeps the bytes after the NUL. Without it the array would end
        // after `a`, at 10 bytes.
        QTest::newRow("nul bytes") << QByteArray("{\"name\":\"a\0b\"}", 14);
        QTest::newRow("binary") << QByteArray::fromHex("00ff10ab9c");
    }

    void oddBodiesNeverBreakTheServer() {
        QFETCH(QByteArray, body);
        QNetworkRequest request(QUrl(server->origin() + "/contact"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The body is posted as raw bytes because most of these rows could not be expressed as a
        // Json value for call().
        const RawReply reply = sendAndWait(network, network.post(request, body));
        // Either a refusal or an acceptance will do. A 5xx, or no status at all, fails the row.
        QVERIFY2(reply.status == 400 || reply.status == 201, qPrintable(QString::number(reply.status)));
        if (reply.status == 400) QVERIFY(reply.json()["message"].is_string());
        // A second request shows that the server still answers after the odd body.
        QCOMPARE(server->call("GET", "/settings").status, 200);
    }
};

QTEST_GUILESS_MAIN(SiteTest)
#include "tst_site.moc"
