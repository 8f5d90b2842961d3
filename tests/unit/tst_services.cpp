/*
 * Drives the device, notification, push token and settings services over HTTP against one
 * TestServer that lives for the whole run. A typical test scripts an answer with addFault(), runs
 * the service's coroutine to its end with QCoro::waitFor(), then checks the service's state and
 * the requests the server recorded. The services are reached through static functions and a
 * singleton, so their state outlives a test, and init() puts it back before the next one. Console
 * output is recorded from initTestCase() on, and cleanupTestCase() searches it for the credentials
 * used here.
 */
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/di/core_services.h"
#include "core/services/device_service.h"
#include "core/services/fcm_service.h"
#include "core/services/notification_service.h"
#include "core/services/settings_service.h"

#include "core/test_control.h"
#include "core/test_environment.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <stdexcept>

using Opt = std::optional<QString>;

namespace {

// Every console line of the process, to show that no secret is ever written.
QStringList &consoleLines() {
    // Built on first use, so the handler can append to it however early it is called. Nothing here
    // empties it, so the search at the end covers the whole run.
    static QStringList lines;
    return lines;
}
// Set once by initTestCase(). Under QtTest this is the test library's own handler, the one that
// matches messages against QTest::ignoreMessage().
QtMessageHandler previousHandler = nullptr;
void recordConsole(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    consoleLines().append(message);
    // Passing the message on keeps QtTest's matching alive: if it stopped here, the tests that
    // announce a warning with ignoreMessage() would fail because it never arrived.
    if (previousHandler) previousHandler(type, context, message);
}

// Fixed device facts in place of the platform's. `fail` is read at the moment of the call, so a
// test that keeps its shared_ptr can make a facility already handed over start throwing.
class FakeDevice : public DeviceInfoFacility {
public:
    bool fail = false;
    QString machineId() override {
        if (fail) throw std::runtime_error("registry key missing");
        return QStringLiteral("{6F1B-42}");
    }
    QString computerName() override {
        if (fail) throw std::runtime_error("no host name");
        return QStringLiteral("STUDY-PC");
    }
};

// Has its token ready without suspending. cleanupTestCase() looks for this same text in the
// console, so the two literals must change together.
class FakePushToken : public PushTokenProvider {
public:
    QCoro::Task<std::optional<QString>> getToken() override { co_return QStringLiteral("push-secret-1"); }
};

// An absent header gives a null QString, so comparing with QString() checks that nothing was sent;
// a header with an empty value would compare equal too. The "headers" entry itself must exist,
// because at() throws otherwise. Callers pass lower-case names.
QString headerOf(const Json &request, const char *name) {
    const Json &headers = request.at("headers");
    return headers.contains(name) ? QString::fromStdString(headers.at(name).get<std::string>()) : QString();
}

// Gives an address where connecting is refused at once instead of running into a timeout: the
// system picks a free port for the probe, which then stops listening on it.
QString unavailableBaseUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), since a closed server reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for its namesake, and init() runs before each row of it, not just once per function.
class TestServices : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // Issued by the server itself in initTestCase(), so requests carrying it are accepted as
    // coming from the member with m_phone.
    QByteArray m_token;
    const QString m_phone = QStringLiteral("0791112233");

    NotificationService &service() { return NotificationService::instance(); }

    // Signs the client in without asking the server: only the local login runs. The token decides
    // which member the server sees, while `id` is the client's own idea of the user and ends up in
    // paths such as /members/7/fcm-token. The two need not agree, as long as the answer on such a
    // path is scripted.
    void signInAs(const QByteArray &token, const QString &id = QStringLiteral("1")) {
        AuthHelper::SignIn user;
        user.id = id;
        user.name = QStringLiteral("Sara");
        user.phone = m_phone;
        user.role = Roles::student;
        user.token = QString::fromLatin1(token);
        QCoro::waitFor(AuthHelper::login(user));
    }

    // A "fault" is simply a scripted answer, here a successful one. It takes the place of the
    // server's own list, so a test can fix the exact JSON the client reads.
    void serveNotifications(const Json &list) {
        m_server->addFault(QStringLiteral("/notifications"), 200, list, QStringLiteral("GET"));
    }

private Q_SLOTS:
    void initTestCase() {
        // Installed before anything else, so that what the environment and the server write while
        // starting is searched too.
        previousHandler = qInstallMessageHandler(recordConsole);
        TestEnvironment::init();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_server->createMember(m_phone, QStringLiteral("Pass@1234"), QStringLiteral("Sara"));
        m_token = m_server->signIn(m_phone, QStringLiteral("Pass@1234"));
        // An empty token would also spoil the final search, because every string contains the
        // empty one.
        QVERIFY(!m_token.isEmpty());
    }

    void init() {
        TestEnvironment::resetState();
        // Needed before each test because some of them point the client at a closed port.
        ServerConfig::setBaseUrl(m_server->baseUrl().toString());
        // Drops what registerCoreServices() added in an earlier test. A hook left behind would
        // start a notification fetch at the next sign-in and upset the tests that count requests.
        AuthHelper::clearSignedInHooks();
        m_server->clearFaults();
        // Lets a test compare request counts with absolute numbers, such as exactly one or none.
        m_server->clearRequests();
        // With no facility or token provider set, the services fall back to what the platform
        // offers, which platformIdentityIsStable() and pushTokenOnThisPlatform() rely on.
        DeviceService::setFacility(nullptr);
        FCMService::setTokenProvider(nullptr);
    }

    void cleanupTestCase() {
        // No token, push token or password in anything written to the console.
        for (const QString &line : consoleLines()) {
            QVERIFY2(!line.contains(QString::fromLatin1(m_token)), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("push-secret-1")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("Pass@1234")), qPrintable(line));
        }
        m_server.reset();
        qInstallMessageHandler(previousHandler);
    }

    // --- device identity ---

    void deviceIdentity() {
        auto fake = std::make_shared<FakeDevice>();
        DeviceService::setFacility(fake);
        // Compares the whole object, so an extra key fails as well as a wrong value.
        QVERIFY(DeviceService::getDeviceInfo().toJson() ==
                Json({{"deviceId", "{6F1B-42}"}, {"deviceType", "desktop"}, {"deviceName", "STUDY-PC"}}));

        // Both lookups now throw. Id and name each get their own fallback text and their own
        // warning, while deviceType stays "desktop" because it is not asked of the facility.
        fake->fail = true;
        // Expected messages must be announced before the call that writes them, and the test fails
        // if one does not come.
        QTest::ignoreMessage(QtWarningMsg, "DeviceService.getDeviceId error: registry key missing");
        QTest::ignoreMessage(QtWarningMsg, "DeviceService.getDeviceName error: no host name");
        QVERIFY(DeviceService::getDeviceInfo().toJson() == Json({{"deviceId", "error-device"},
                                                                 {"deviceType", "desktop"},
                                                                 {"deviceName", "Unknown Device"}}));
    }

    // The real values differ from machine to machine, so only what holds on any of them is
    // checked: the id repeats and the name is not empty.
    void platformIdentityIsStable() {
        QCOMPARE(DeviceService::getDeviceId(), DeviceService::getDeviceId());
        QVERIFY(!DeviceService::getDeviceName().isEmpty());
    }

    // --- notification records ---

    void notificationReading_data() {
        // The id may arrive as a number or as text and is kept as text: 12 becomes "12" and "a7"
        // stays as it is.
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("read");
        QTest::newRow("read as 1") << R"({"id":12,"title":"t","is_read":1})"
                                   << "12"
                                   << "t" << true;
        QTest::newRow("read as true") << R"({"id":"a7","is_read":true})"
                                      << "a7"
                                      << "" << true;
        QTest::newRow("0") << R"({"id":1,"is_read":0})"
                           << "1"
                           << "" << false;
        QTest::newRow("false") << R"({"id":1,"is_read":false})"
                               << "1"
                               << "" << false;
        // The text "1" does not count as read, although the number 1 does.
        QTest::newRow("text 1") << R"({"id":1,"is_read":"1"})"
                                << "1"
                                << "" << false;
        // A null title reads as empty text, where a title of the wrong type is refused further
        // down.
        QTest::newRow("absent") << R"({"id":1,"title":null})"
                                << "1"
                                << "" << false;
    }
    void notificationReading() {
        QFETCH(QString, element);
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(bool, read);
        const AppNotification n = AppNotification::fromJson(*json::parse(element.toUtf8()));
        QCOMPARE(n.id(), id);
        QCOMPARE(n.title(), title);
        // No row has a body, so this covers the absent field in each of them.
        QCOMPARE(n.body(), QString());
        QCOMPARE(n.isRead(), read);
    }

    void notificationDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime utc(QDate(2025, 3, 4), QTime(10, 20, 30), Qt::UTC);
        QTest::newRow("utc") << "2025-03-04T10:20:30Z" << utc;
        // Kept to the millisecond: .123456 becomes 123 ms and the remaining 456 microseconds are
        // dropped.
        QTest::newRow("microseconds") << "2025-03-04T10:20:30.123456Z" << utc.addMSecs(123);
        // 13:20:30 at three hours ahead of UTC is 10:20:30 UTC, the same moment as the first row.
        QTest::newRow("offset") << "2025-03-04T13:20:30+03:00" << utc;
        // Text without a zone is taken as local time. The expected value is built the same way, so
        // the row holds in whatever zone the machine runs.
        QTest::newRow("space, local")
            << "2025-03-04 10:20:30" << QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30), Qt::LocalTime);
        // startOfDay() rather than 00:00, because in some zones a day can begin later when the
        // clocks change.
        QTest::newRow("date only") << "2025-03-04" << QDate(2025, 3, 4).startOfDay();
    }
    void notificationDates() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // Compares moments only; the zone the parsed value is expressed in is not checked.
        QCOMPARE(parseIsoDateTime(text).toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
    }

    // The moment of reading is passed in, so the comparison can be exact instead of allowing for a
    // moving clock.
    void missingDateIsTheMomentOfReading() {
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(AppNotification::fromJson(Json{{"id", 1}}, now).createdAt(), now);
    }

    // The rows are well-formed JSON, so parsing succeeds and the DecodeError can only come from
    // fromJson(). An absent date is accepted, but one that is present and unreadable is not.
    void malformedNotificationsAreRefused_data() {
        QTest::addColumn<QString>("element");
        QTest::newRow("not an object") << "[1]";
        QTest::newRow("title as number") << R"({"id":1,"title":5})";
        QTest::newRow("bad date") << R"({"id":1,"created_at":"yesterday"})";
        QTest::newRow("date as number") << R"({"id":1,"created_at":17})";
    }
    void malformedNotificationsAreRefused() {
        QFETCH(QString, element);
        QVERIFY_THROWS_EXCEPTION(DecodeError, AppNotification::fromJson(*json::parse(element.toUtf8())));
    }

    // --- notification service ---

    void fetchAndMarkAgainstTheServer() {
        signInAs(m_token);
        const qint64 first =
            m_server->addNotification(m_phone, QStringLiteral("أهلاً"), QStringLiteral("مرحباً"));
        m_server->addNotification(m_phone, QStringLiteral("دورة جديدة"));
        m_server->addNotification(m_phone, QStringLiteral("تذكير"));
        // Marked by a direct call, not through the service, so the client can learn of it only by
        // fetching. Of three notifications, two remain unread.
        QCOMPARE(
            m_server->call("PATCH", QStringLiteral("/notifications/%1/read").arg(first), {}, m_token).status,
            200);

        QSignalSpy published(&service(), &NotificationService::notificationsChanged);
        QCoro::waitFor(service().fetchNotifications());
        QCOMPARE(published.count(), 1);
        QCOMPARE(service().notifications().size(), 3);
        QCOMPARE(service().unreadCount(), 2);

        const Json received = m_server->lastRequest(QStringLiteral("/notifications"));
        QCOMPARE(headerOf(received, "authorization"),
                 QStringLiteral("Bearer ") + QString::fromLatin1(m_token));
        QCOMPARE(headerOf(received, "accept"), QStringLiteral("application/json"));
        // A GET carries no body, so it must not announce a content type.
        QCOMPARE(headerOf(received, "content-type"), QString());

        // A failed mark-all leaves the list as it was; a 200 marks everything.
        m_server->addFault(QStringLiteral("/notifications/read-all"), 500, Json{{"message", "x"}}, {}, 1);
        QCoro::waitFor(service().markAllAsRead());
        QCOMPARE(service().unreadCount(), 2);
        QCoro::waitFor(service().markAllAsRead());
        QCOMPARE(service().unreadCount(), 0);
        // One signal for the fetch and one for the mark-all that succeeded; the failed attempt
        // announces nothing.
        QCOMPARE(published.count(), 2);
    }

    void markOneAsRead() {
        signInAs(m_token);
        serveNotifications(Json::parse(R"([{"id":4,"title":"a"},{"id":5,"title":"b"}])"));
        QCoro::waitFor(service().fetchNotifications());
        QCOMPARE(service().unreadCount(), 2);

        // The final 1 limits the failure to one answer. The mark is applied only after the server
        // agrees, so the count stays at 2.
        m_server->addFault(QStringLiteral("/notifications/5/read"), 500, Json{{"message", "x"}}, {}, 1);
        QCoro::waitFor(service().markAsRead(QStringLiteral("5")));
        QCOMPARE(service().unreadCount(), 2);

        m_server->addFault(QStringLiteral("/notifications/5/read"), 200, Json{{"message", "ok"}});
        QCoro::waitFor(service().markAsRead(QStringLiteral("5")));
        QCOMPARE(service().unreadCount(), 1);
        // Index 1 is id 5. The count going from 2 to 1 shows that id 4 was left alone.
        QVERIFY(service().notifications().at(1).isRead());
        QCOMPARE(QString::fromStdString(m_server->lastRequest(QStringLiteral("/notifications/5/read"))
                                            .at("method")
                                            .get<std::string>()),
                 QStringLiteral("PATCH"));

        // An id from the server cannot reach another path.
        QCoro::waitFor(service().markAsRead(QStringLiteral("../../members/1")));
        // Placed unescaped in /notifications/<id>/read, the id would climb two levels and the path
        // would resolve to /members/1/read.
        QVERIFY(m_server->requests(QStringLiteral("/members/1/read")).empty());
    }

    // A server that pages: the first page only, the unread count of the whole list from its
    // headers, further pages appended on demand (each notification once), and a refetch that
    // starts over.
    void notificationsReadInPages() {
        // A member of its own, because the notifications other tests gave to m_phone would shift
        // the totals.
        const QString phone = QStringLiteral("0791112299");
        m_server->createMember(phone, QStringLiteral("Pass@1234"), QStringLiteral("Huda"));
        const QByteArray token = m_server->signIn(phone, QStringLiteral("Pass@1234"));
        signInAs(token, QStringLiteral("2"));
        constexpr int kPage = NotificationService::kPageSize;
        // Two full pages and a third of seven, so the end is recognised on a page that is not
        // full.
        const int total = 2 * kPage + 7;
        QList<qint64> ids;
        for (int i = 0; i < total; ++i)
            ids.append(m_server->addNotification(phone, QStringLiteral("إشعار %1").arg(i)));
        for (int i = 0; i < 10; ++i) // the oldest ten, on the later pages
            QCOMPARE(m_server->call("PATCH", QStringLiteral("/notifications/%1/read").arg(ids[i]), {}, token)
                         .status,
                     200);

        QCoro::waitFor(service().fetchNotifications());
        QCOMPARE(service().notifications().size(), kPage);
        QVERIFY(service().hasMore());
        // The server lists the newest first, so the ten read ones are the seven on page three and
        // the last three of page two. The first page holds unread ones only: counting just the
        // loaded items would give kPage instead.
        QCOMPARE(service().unreadCount(), total - 10);
        QCOMPARE(QString::fromStdString(m_server->lastRequest(QStringLiteral("/notifications")).at("query")),
                 QStringLiteral("page=1&limit=%1").arg(kPage));

        QSignalSpy published(&service(), &NotificationService::notificationsChanged);
        QCoro::waitFor(service().fetchMore());
        QCoro::waitFor(service().fetchMore());
        QCOMPARE(published.count(), 2);
        // The list grows from kPage to 2 * kPage and then by the last seven, with one signal per
        // page.
        QCOMPARE(service().notifications().size(), total);
        QVERIFY(!service().hasMore());
        QCOMPARE(service().unreadCount(), total - 10);
        QSet<QString> unique;
        for (const AppNotification &n : service().notifications())
            unique.insert(n.id());
        QCOMPARE(unique.size(), total);
        // The last entry is the notification added first, which confirms the newest-first order
        // across the joined pages.
        QCOMPARE(service().notifications().constLast().id(), QString::number(ids.first()));
        QCoro::waitFor(service().fetchMore()); // nothing more to ask for
        // One fetch and two further pages; the last fetchMore() sent nothing. The PATCH calls
        // above went to other paths and are not counted here.
        QCOMPARE(m_server->requests(QStringLiteral("/notifications")).size(), size_t(3));

        // A refetch starts over from the first page; marking all read counts the pages not read too.
        QCoro::waitFor(service().fetchNotifications());
        QCOMPARE(service().notifications().size(), kPage);
        QCOMPARE(service().unreadCount(), total - 10);
        // The first entry is the newest and still unread, so marking it takes one from the total.
        QCoro::waitFor(service().markAsRead(service().notifications().first().id()));
        QCOMPARE(service().unreadCount(), total - 11);
        QCoro::waitFor(service().markAllAsRead());
        QCOMPARE(service().unreadCount(), 0);
    }

    // A server that does not page answers with the whole list, however long: all of it is read
    // and there is nothing more to ask for.
    void unpagedServerGivesTheWholeList_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("short") << 3;
        QTest::newRow("long") << 3000;
    }
    void unpagedServerGivesTheWholeList() {
        QFETCH(int, count);
        signInAs(m_token);
        Json list = Json::array();
        // Even ids are read, odd ones unread, so the unread number is count / 2 rounded down: of
        // 0, 1, 2 only 1 is unread, and 3 / 2 gives 1.
        for (int i = 0; i < count; ++i)
            list.push_back({{"id", i}, {"title", "عنوان"}, {"body", "نص الإشعار"}, {"is_read", i % 2 == 0}});
        serveNotifications(list);
        QCoro::waitFor(service().fetchNotifications());
        QCOMPARE(service().notifications().size(), count);
        QCOMPARE(service().notifications().constLast().id(), QString::number(count - 1));
        QVERIFY(!service().hasMore());
        QCOMPARE(service().unreadCount(), count / 2);
        QCoro::waitFor(service().fetchMore());
        // Still the single request of the fetch: with hasMore() false, fetchMore() returns without
        // asking.
        QCOMPARE(m_server->requests(QStringLiteral("/notifications")).size(), size_t(1));
    }

    void badFetchKeepsTheList_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // The warning to expect; left empty where the test announces none.
        QTest::addColumn<QString>("line");
        QTest::newRow("object in place of a list")
            << 200 << R"({"items":[]})"
            << "Error fetching notifications: the answer is not a list";
        QTest::newRow("malformed element")
            << 200 << R"([{"id":1,"title":7}])"
            << "Error fetching notifications: Notification: \"title\" is not text";
        QTest::newRow("server error") << 500 << R"({"message":"x"})"
                                      << "";
    }
    void badFetchKeepsTheList() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, line);
        signInAs(m_token);
        serveNotifications(Json::parse(R"([{"id":1},{"id":2,"is_read":true}])"));
        QCoro::waitFor(service().fetchNotifications());
        // Removes the good list, so the next fetch meets the bad answer.
        m_server->clearFaults();

        m_server->addFault(QStringLiteral("/notifications"), status, *json::parse(body.toUtf8()));
        if (!line.isEmpty()) QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        QCoro::waitFor(service().fetchNotifications());
        // The old list is replaced only once the whole answer has been decoded. Taking over the
        // malformed one, even in part, would leave fewer than two entries.
        QCOMPARE(service().notifications().size(), 2);
        QCOMPARE(service().unreadCount(), 1);
    }

    void unreachableServerIsWrittenToTheConsole() {
        signInAs(m_token);
        // Changed after signing in; init() puts the address back for the next test.
        ServerConfig::setBaseUrl(unavailableBaseUrl());
        QTest::ignoreMessage(QtWarningMsg, "Error fetching notifications: Connection refused");
        QTest::ignoreMessage(QtWarningMsg, "Error marking notification as read: Connection refused");
        QTest::ignoreMessage(QtWarningMsg, "Error marking all notifications as read: Connection refused");
        QCoro::waitFor(service().fetchNotifications());
        QCoro::waitFor(service().markAsRead(QStringLiteral("1")));
        QCoro::waitFor(service().markAllAsRead());
    }

    // Nobody signs in here, so this rests on resetState() in init() having left no session behind.
    void signedOutSendsNothing() {
        QCoro::waitFor(service().fetchNotifications());
        QCoro::waitFor(service().markAsRead(QStringLiteral("1")));
        QCoro::waitFor(service().markAllAsRead());
        QVERIFY(m_server->requests(QStringLiteral("/notifications")).empty());
        QVERIFY(m_server->requests(QStringLiteral("/notifications/1/read")).empty());
        QVERIFY(m_server->requests(QStringLiteral("/notifications/read-all")).empty());
    }

    void signingInStartsAFetch() {
        // Must come before signInAs(), since the hook it registers is what the login runs.
        registerCoreServices();
        serveNotifications(Json::parse(R"([{"id":1},{"id":2}])"));
        signInAs(m_token);
        // Polled because signInAs() waits for the login, not for the fetch it sets off. Neither
        // element has is_read, so both count as unread.
        QTRY_COMPARE_WITH_TIMEOUT(service().unreadCount(), 2, 10000);
    }

    // --- push token ---

    void pushTokenOnThisPlatform() {
        // With the hooks registered, signing in also fetches notifications; the check below
        // therefore looks only at the token's own path.
        registerCoreServices();
        signInAs(m_token, QStringLiteral("7"));
        QTest::ignoreMessage(QtInfoMsg, "FCM: Notifications skipped on this platform.");
        QCoro::waitFor(FCMService::init());
        QTest::ignoreMessage(QtWarningMsg,
                             "Error updating FCM Token: push messaging is not supported on this platform");
        // Lacking a provider, the update ends in a warning before a request is made, and waitFor()
        // returns normally.
        QCoro::waitFor(FCMService::updateToken());
        QVERIFY(m_server->requests(QStringLiteral("/members/7/fcm-token")).empty());
    }

    void pushTokenReported() {
        registerCoreServices();
        signInAs(m_token, QStringLiteral("7"));
        FCMService::setTokenProvider(std::make_shared<FakePushToken>());
        m_server->addFault(QStringLiteral("/members/7/fcm-token"), 200, Json::object());
        QTest::ignoreMessage(QtInfoMsg, "FCM Token updated on backend successfully");
        QCoro::waitFor(FCMService::updateToken());
        const Json received = m_server->lastRequest(QStringLiteral("/members/7/fcm-token"));
        QCOMPARE(QString::fromStdString(received.at("method").get<std::string>()), QStringLiteral("PATCH"));
        // Compared after parsing, so spacing in the body does not matter, but an additional field
        // would fail.
        QVERIFY(Json::parse(received.at("body").get<std::string>()) ==
                Json({{"fcm_token", "push-secret-1"}}));

        // A refused report is written, never thrown.
        m_server->clearFaults();
        m_server->addFault(QStringLiteral("/members/7/fcm-token"), 500, Json{{"message", "لا"}});
        // The text after the colon is the "message" of the server's answer.
        QTest::ignoreMessage(QtWarningMsg, "Error updating FCM Token: لا");
        QCoro::waitFor(FCMService::updateToken());
    }

    // --- site settings ---

    void settingsFromTheServerAreKept() {
        const SiteSettings first = QCoro::waitFor(SettingsService::getSettings());
        QVERIFY(first.contains(QStringLiteral("email")));
        QVERIFY(SettingsService::cached());
        QCOMPARE(QCoro::waitFor(SettingsService::getSettings()), first);
        QCOMPARE(QCoro::waitFor(SettingsService::getSettings()), first);
        // Three calls, one request: the second and third were answered from what the first one
        // kept.
        QCOMPARE(m_server->requests(QStringLiteral("/settings")).size(), size_t(1));
    }

    // Callers that overlap one request (a page's header and footer) share it, success or failure.
    void overlappingCallersShareOneRequest_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("answered") << false;
        QTest::newRow("refused") << true;
    }
    void overlappingCallersShareOneRequest() {
        QFETCH(bool, fails);
        // Fails one answer only. Had the second caller sent its own request, it would have
        // received the real settings and differed from the first.
        if (fails) m_server->addFault(QStringLiteral("/settings"), 500, Json(), {}, 1);
        auto both = []() -> QCoro::Task<std::pair<SiteSettings, SiteSettings>> {
            // A QCoro task starts running when it is called, so both are under way before either
            // is awaited. Awaiting the first before creating the second would test the kept copy
            // instead of the sharing.
            auto first = SettingsService::getSettings();
            auto second = SettingsService::getSettings();
            const SiteSettings a = co_await std::move(first);
            const SiteSettings b = co_await std::move(second);
            co_return std::make_pair(a, b);
        };
        const auto [first, second] = QCoro::waitFor(both());
        QCOMPARE(m_server->requests(QStringLiteral("/settings")).size(), size_t(1));
        QCOMPARE(second, first);
        // Works in both directions: a refusal gives the defaults, and an answer must differ from
        // them, so the success row cannot pass on defaults.
        QCOMPARE(first == SettingsService::defaultSettings(), fails);
    }

    void invalidSettingsGiveDefaultsUncached_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // One value of the wrong type rejects the whole answer; the valid "youtube" text is not
        // picked out of it.
        QTest::newRow("a number among the texts") << 200 << R"({"youtube":"https://y.test","phone":962})";
        QTest::newRow("a list") << 200 << R"(["a"])";
        QTest::newRow("server error") << 500 << R"({"email":"x@y.test"})";
        // Status 0 is this table's own mark for a server that cannot be reached; the body is then
        // unused.
        QTest::newRow("unreachable") << 0 << "";
    }
    void invalidSettingsGiveDefaultsUncached() {
        QFETCH(int, status);
        QFETCH(QString, body);
        if (status == 0)
            ServerConfig::setBaseUrl(unavailableBaseUrl());
        else
            m_server->addFault(QStringLiteral("/settings"), status, *json::parse(body.toUtf8()), {}, 1);
        QCOMPARE(QCoro::waitFor(SettingsService::getSettings()), SettingsService::defaultSettings());
        // Defaults given after a failure are not kept. If they were, the next call would return
        // them without asking the server again.
        QVERIFY(!SettingsService::cached());

        ServerConfig::setBaseUrl(m_server->baseUrl().toString());
        const SiteSettings next = QCoro::waitFor(SettingsService::getSettings());
        QVERIFY(SettingsService::cached());
        QCOMPARE(next, *SettingsService::cached());
    }

    void settingsAnswerMissingAKeyIsStillKept() {
        m_server->addFault(QStringLiteral("/settings"), 200,
                           Json{{"youtube", "https://y.test"}, {"instagram", ""}});
        const SiteSettings settings = QCoro::waitFor(SettingsService::getSettings());
        QCOMPARE(settings.value(QStringLiteral("instagram")), QString());
        // An absent key stays absent instead of being filled from the defaults. contains() is
        // needed to see this, since value() gives an empty text for absent and empty alike.
        QVERIFY(!settings.contains(QStringLiteral("facebook")));
        QVERIFY(SettingsService::cached());
    }
};

// Runs with a QCoreApplication, which supplies the event loop that networking needs without
// requiring a display.
QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
