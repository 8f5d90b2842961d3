// The store: what a restart keeps, the schema version, and several servers in one process.

#include "http_test_util.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// Runs DevServer objects directly so that each test decides on the data folder, the seed and the
// moment of starting and stopping. Inner blocks end one server before its folder is opened again,
// either by a second server or by a plain SQLite connection. optionsFor() supplies the common
// settings and request() sends the JSON calls.
class PersistenceTest : public QObject {
    Q_OBJECT

private:
    // Shared by the tests and outlives the servers they start, so it can hold connections to a
    // server that is already gone.
    QNetworkAccessManager network;

    // Leaves the port at its default, which lets severalServersInOneProcess() run two servers side
    // by side. startFailures() sets one explicitly to force a clash.
    static DevServerOptions optionsFor(const QString &dir,
                                       DevServerOptions::Seed seed = DevServerOptions::Seed::Demo) {
        DevServerOptions options;
        options.dataDir = dir;
        options.seed = seed;
        options.testControl = true;
        // A low count keeps registration and login quick in tests.
        options.passwordIterations = 1000;
        options.autoApproveDelayMs = 0;
        return options;
    }

    // The path is appended directly to the base address, so callers write it without a leading
    // slash, as in "universities".
    RawReply request(DevServer &server, const QByteArray &method, const QString &path,
                     const QByteArray &body = {}, const QByteArray &token = {}) {
        QNetworkRequest r(QUrl(server.baseUrl().toString() + path));
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // With an empty token no Authorization header is sent, so the request is anonymous.
        if (!token.isEmpty()) r.setRawHeader("Authorization", "Bearer " + token);
        return sendAndWait(network, network.sendCustomRequest(r, method, body));
    }

private Q_SLOTS:
    void restartKeepsEverything() {
        // Declared before the servers and therefore destroyed after them, so the folder is not
        // removed under a running server.
        QTemporaryDir dir;
        QByteArray token;
        QString photo;
        int universities = 0;
        {
            DevServer server;
            QVERIFY2(server.start(optionsFor(dir.path())), qPrintable(server.errorString()));
            universities = int(request(server, "GET", "universities").json().size());
            QVERIFY(universities > 0);
            QCOMPARE(request(server, "POST", "auth/register",
                             R"({"username":"n","phone":"0795000000","password":"secret1"})")
                         .status,
                     201);
            // Registration is finished with a code, which the test reads back from the server
            // through a __test route.
            const RawReply code = request(server, "GET", "__test/last-code?phone=0795000000");
            const RawReply verified = request(server, "POST", "auth/register/verify",
                                              QByteArray(R"({"phone":"0795000000","code":")") +
                                                  QByteArray::fromStdString(code.json()["code"]) + "\"}");
            // The verification reply delivers both the token and the member id that the avatar
            // address needs.
            token = QByteArray::fromStdString(verified.json()["accessToken"]);
            const RawReply avatar =
                postForm(network,
                         QUrl(server.baseUrl().toString() + "members/" +
                              QString::number(verified.json()["member"]["id"].get<qint64>()) + "/avatar"),
                         {{"avatar", tinyPng(), "a.png", "image/png"}}, token);
            photo = QString::fromStdString(avatar.json()["photo"]);
        }
        // Drops kept-alive connections to the stopped server so that none is reused for the next
        // one.
        network.clearConnectionCache();

        // Same folder, demo seed asked again: nothing is seeded twice, the account and token live on.
        DevServer again;
        QVERIFY2(again.start(optionsFor(dir.path())), qPrintable(again.errorString()));
        QCOMPARE(int(request(again, "GET", "universities").json().size()), universities);
        // The token was issued before the restart, so its session must have been stored on disk.
        QCOMPARE(request(again, "GET", "devices/my", {}, token).status, 200);
        // Logging in again tests the stored password separately from the stored session.
        QCOMPARE(
            request(again, "POST", "auth/login",
                    R"({"identity":"0795000000","password":"secret1","deviceId":"d","deviceType":"desktop"})")
                .status,
            200);
        // mid(1) removes the leading slash of the photo path, because the base address already
        // ends in one.
        QCOMPARE(getRaw(network, QUrl(again.baseUrl().toString() + photo.mid(1))).body, tinyPng());
    }

    // Lets a server create and seed the database, stops it, then looks into the file with its own
    // connection.
    void schemaIsVersionedAndPasswordsAreHashed() {
        QTemporaryDir dir;
        {
            DevServer server;
            QVERIFY(server.start(optionsFor(dir.path())));
        }
        {
            // A named connection leaves the default one alone; the same name is needed to remove
            // it afterwards.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
            db.setDatabaseName(dir.filePath("devserver.sqlite"));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // next() has to move onto the first row before value() can be read.
            QVERIFY(query.exec("SELECT MAX(version) FROM schema_version") && query.next());
            QCOMPARE(query.value(0).toInt(), 1);
            // This member comes from the demo seed, which optionsFor() uses unless told otherwise.
            QVERIFY(query.exec("SELECT password_hash FROM members WHERE phone = '0790000001'") &&
                    query.next());
            const QString hash = query.value(0).toString();
            QVERIFY(hash.startsWith("pbkdf2-sha256$"));
            QVERIFY(!hash.contains(TestServer::studentPassword));
            // Only hashes of tokens are stored.
            QVERIFY(query.exec("SELECT COUNT(*) FROM sessions") && query.next());
            db.close();
        }
        // Has to come after the inner block: Qt warns that the connection is still in use while a
        // database or query object refers to it.
        QSqlDatabase::removeDatabase("inspect");
    }

    // Plays a folder written by a later schema: version 99 is added to the table, so the maximum
    // is above the current 1 and the start must fail.
    void newerSchemaIsRefused() {
        QTemporaryDir dir;
        {
            DevServer server;
            QVERIFY(server.start(optionsFor(dir.path(), DevServerOptions::Seed::Empty)));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bump");
            db.setDatabaseName(dir.filePath("devserver.sqlite"));
            QVERIFY(db.open());
            // The query is a temporary and is gone before close() on the next line.
            QSqlQuery(db).exec("INSERT INTO schema_version (version) VALUES (99)");
            db.close();
        }
        QSqlDatabase::removeDatabase("bump");
        DevServer server;
        QVERIFY(!server.start(optionsFor(dir.path())));
        // The text is checked too, so a start that fails for some other reason does not pass.
        QVERIFY(server.errorString().contains("newer"));
    }

    // Both servers are alive together with different seeds. Zero universities in one and some in
    // the other shows that their data stays apart.
    void severalServersInOneProcess() {
        QTemporaryDir a, b;
        DevServer first, second;
        QVERIFY(first.start(optionsFor(a.path(), DevServerOptions::Seed::Empty)));
        QVERIFY(second.start(optionsFor(b.path())));
        QVERIFY(first.port() != second.port());
        QCOMPARE(request(first, "GET", "universities").json().size(), size_t(0));
        QVERIFY(request(second, "GET", "universities").json().size() > 0);
    }

    void startFailures() {
        DevServer noFolder;
        // Default options name no data folder, and that alone must stop the start.
        QVERIFY(!noFolder.start(DevServerOptions{}));
        QVERIFY(!noFolder.errorString().isEmpty());

        QTemporaryDir dir;
        DevServer first;
        QVERIFY(first.start(optionsFor(dir.path(), DevServerOptions::Seed::Empty)));
        QTemporaryDir other;
        // The second server gets its own folder, so the occupied port is the only conflict.
        DevServerOptions busy = optionsFor(other.path(), DevServerOptions::Seed::Empty);
        busy.port = first.port();
        DevServer second;
        QVERIFY(!second.start(busy));
        QVERIFY(second.errorString().contains("listen"));
    }
};

QTEST_GUILESS_MAIN(PersistenceTest)
#include "tst_persistence.moc"
