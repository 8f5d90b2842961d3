// The lesson progress queue against the stand-in server: ticks made while the server cannot be
// reached arrive exactly once each when it is back, survive a restart of the client, coalesce per
// lesson, go out only under the member who made them, and are never lost to a second writer of
// the member's file (a second queue, a second process).

#include "core/api/dio_consumer.h"
#include "core/api/http_client.h"
#include "core/cache/auth_helper.h"
#include "core/cache/local_store.h"
#include "core/services/lesson_progress_queue.h"
#include "core/test_control.h"
#include "core/test_environment.h"
#include "features/catalogue/repositories/courses_repository.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Json = TestServer::Json;

namespace {

const QString kProgressPath = QStringLiteral("/course-enrollments/lesson-progress");

// The second process of twoProcessesNeverLoseATick: signs in MEMBER and records COUNT ticks of
// course 1 from lesson FIRST on into FOLDER, with no server to send them to.
const char kWriterSwitch[] = "--queue-writer";
constexpr int kTicksPerProcess = 60;

void signInAs(const QString &id, const QByteArray &token) {
    QCoro::waitFor(AuthHelper::logout());
    AuthHelper::SignIn user;
    user.id = id;
    user.name = QStringLiteral("طالب");
    user.phone = id;
    user.role = QStringLiteral("طالب");
    user.token = QString::fromLatin1(token);
    QCoro::waitFor(AuthHelper::login(user));
}

// Records `count` ticks from lesson `first` on; false at the first one not kept.
bool recordTicks(LessonProgressQueue &queue, qint64 first, int count) {
    for (qint64 lesson = first; lesson < first + count; ++lesson)
        if (!queue.record({1, lesson, true})) return false;
    return true;
}

int runQueueWriter(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) return 2;
    TestEnvironment::init();
    signInAs(args.at(3), "writer-token");
    LessonProgressQueue queue;
    queue.setFolder(args.at(2));
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return 3;
    out.write("ready\n");
    out.flush();
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return 3;
    in.readLine(); // the parent's "go": both write at the same time
    return recordTicks(queue, args.at(4).toLongLong(), args.at(5).toInt()) ? 0 : 1;
}

struct Member {
    QString id;
    QByteArray token;
};

} // namespace

class TestLessonProgressQueue : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    std::shared_ptr<CoursesRepository> m_repository;
    Member m_student;        // the demo student: enrolled in course 1
    Member m_other;          // another student, enrolled in course 1 too
    QList<qint64> m_lessons; // course 1's lessons

    LessonProgressQueue &queue() { return LessonProgressQueue::instance(); }

    void signIn(const Member &member) { signInAs(member.id, member.token); }

    // The server cannot be reached on the progress path: the connection closes unanswered (the
    // network layer then sends the request once more by itself), or it answers 503.
    void goOffline(bool dropConnections = true) {
        TestServer::Fault fault;
        fault.path = kProgressPath;
        if (dropConnections)
            fault.drop = true;
        else
            fault.status = 503;
        m_server->addFault(fault);
    }
    // ... and is back, with a clean log of what it receives from now on.
    void goOnline() {
        m_server->clearFaults();
        m_server->clearRequests();
    }

    // Waits until the queue has tried to send at least once more.
    bool waitForAttempt() {
        bool attempted = false;
        const auto connection = connect(&queue(), &LessonProgressQueue::attemptFinished, this,
                                        [&attempted] { attempted = true; });
        const bool done = QTest::qWaitFor([&] { return attempted; }, 10000);
        disconnect(connection);
        return done;
    }

    // What the server received on the progress path: "lesson:completed" per request, in order.
    QStringList received(const QByteArray &token = {}) {
        QStringList ticks;
        for (const Json &request : m_server->requests(kProgressPath)) {
            if (!token.isEmpty()) {
                std::string authorization;
                for (const auto &[name, value] : request["headers"].items())
                    if (QString::fromStdString(name).toLower() == QLatin1String("authorization"))
                        authorization = value.get<std::string>();
                if (authorization != "Bearer " + token.toStdString()) continue;
            }
            const Json body = TestServer::bodyOf(request);
            ticks << QStringLiteral("%1:%2")
                         .arg(body["lesson_id"].get<qint64>())
                         .arg(body["completed"].get<bool>());
        }
        return ticks;
    }

    QStringList completedOnServer(const QByteArray &token) {
        QStringList ids;
        const TestServer::Reply reply =
            m_server->call("GET", QStringLiteral("course-enrollments/check/1"), Json(), token);
        for (const Json &id : reply.body["completed_lesson_ids"])
            ids << QString::number(id.get<qint64>());
        return ids;
    }

    QString tick(int lesson, bool completed) const {
        return QStringLiteral("%1:%2").arg(m_lessons.at(lesson)).arg(completed);
    }

private Q_SLOTS:
    void initTestCase() {
        TestEnvironment::init();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_repository = std::make_shared<CoursesRepository>(
            std::make_shared<DioConsumer>(std::make_shared<HttpClient>()));
        LessonProgressQueue::install(
            [this](LessonTick tick) { return m_repository->sendLessonProgress(tick); });

        m_student = {QStringLiteral("student-1"),
                     m_server->signIn(QString::fromLatin1(TestServer::studentPhone),
                                      QString::fromLatin1(TestServer::studentPassword))};
        const QString otherPhone = QStringLiteral("0791112223");
        m_server->createMember(otherPhone, QStringLiteral("Other@123"), QStringLiteral("سلمى"));
        m_other = {QStringLiteral("student-2"), m_server->signIn(otherPhone, QStringLiteral("Other@123"))};
        const QString code = m_server->createCoupon({}, 1);
        const TestServer::Reply enrolled = m_server->call("POST", QStringLiteral("course-enrollments/enroll"),
                                                          Json{{"course_id", 1},
                                                               {"coupon_code", code.toStdString()},
                                                               {"first_name", "سلمى"},
                                                               {"agree_terms", true}},
                                                          m_other.token);
        QCOMPARE(enrolled.status, 201);

        const TestServer::Reply curriculum = m_server->call("GET", QStringLiteral("courses/1/curriculum"));
        for (const Json &unit : curriculum.body["units"])
            for (const Json &lesson : unit["lessons"])
                m_lessons << lesson["id"].get<qint64>();
        QVERIFY(m_lessons.size() >= 4);
    }

    void init() {
        TestEnvironment::resetState();
        LessonProgressQueue::setFirstRetryDelay(20ms);
        m_server->clearFaults();
        m_server->clearRequests();
        // Course 1 starts with none of the lessons used below ticked for either student.
        for (const Member &member : {m_student, m_other})
            for (int lesson = 2; lesson < 4; ++lesson)
                m_server->call(
                    "POST", kProgressPath.mid(1),
                    Json{{"course_id", 1}, {"lesson_id", m_lessons.at(lesson)}, {"completed", false}},
                    member.token);
        m_server->clearRequests();
    }

    void cleanupTestCase() {
        QCoro::waitFor(AuthHelper::logout());
        m_repository.reset();
        m_server.reset();
    }

    void deliversEachTickOnceWhenTheServerIsBack() {
        signIn(m_student);
        goOffline();
        QVERIFY(queue().record({1, m_lessons.at(2), true}));
        QVERIFY(queue().record({1, m_lessons.at(3), true}));
        QVERIFY(waitForAttempt());
        QCOMPARE(queue().pendingCount(), 2);
        // Pages show the ticks before the server has them.
        QCOMPARE(queue().merged(1, {}),
                 (QSet<QString>{QString::number(m_lessons.at(2)), QString::number(m_lessons.at(3))}));

        goOnline();
        QVERIFY(QTest::qWaitFor([this] { return queue().pendingCount() == 0; }, 10000));
        QCOMPARE(received(m_student.token), (QStringList{tick(2, true), tick(3, true)}));
        const QStringList onServer = completedOnServer(m_student.token);
        QVERIFY(onServer.contains(QString::number(m_lessons.at(2))));
        QVERIFY(onServer.contains(QString::number(m_lessons.at(3))));
    }

    void survivesARestartOfTheClient() {
        signIn(m_student);
        goOffline();
        QVERIFY(queue().record({1, m_lessons.at(2), true}));
        QVERIFY(waitForAttempt());
        // On disk, and nothing in it but the tick and whose it is.
        const QStringList files = QDir(queue().folder()).entryList({QStringLiteral("*.json")});
        QCOMPARE(files.size(), 1);
        QFile file(queue().folder() + QLatin1Char('/') + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(m_student.token));

        // A new process: nothing in memory, the same folder.
        queue().setFolder(queue().folder());
        QCOMPARE(queue().pendingCount(), 0);
        goOnline();
        queue().resume();
        QVERIFY(
            QTest::qWaitFor([this] { return queue().pendingCount() == 0 && !received().isEmpty(); }, 10000));
        QCOMPARE(received(), QStringList{tick(2, true)});
    }

    void coalescesTicksOfOneLesson() {
        signIn(m_student);
        // Answered, so that no earlier state of the lesson is sent again behind the queue's back.
        goOffline(false);
        QVERIFY(queue().record({1, m_lessons.at(2), true}));
        QVERIFY(queue().record({1, m_lessons.at(2), false}));
        QVERIFY(queue().record({1, m_lessons.at(2), true}));
        QCOMPARE(queue().pendingCount(), 1);
        QCOMPARE(queue().pendingFor(1), (QHash<qint64, bool>{{m_lessons.at(2), true}}));
        // The first state was already on its way when the others came; it is refused.
        QVERIFY(waitForAttempt());
        goOnline();
        QVERIFY(QTest::qWaitFor([this] { return queue().pendingCount() == 0; }, 10000));
        QCOMPARE(received(), QStringList{tick(2, true)});
    }

    void neverSendsOneMembersTicksUnderAnother() {
        signIn(m_student);
        goOffline();
        QVERIFY(queue().record({1, m_lessons.at(3), true}));
        QVERIFY(waitForAttempt());

        signIn(m_other);
        goOnline();
        QCOMPARE(queue().pendingCount(), 0); // the other member has nothing waiting
        QVERIFY(queue().record({1, m_lessons.at(2), true}));
        QVERIFY(QTest::qWaitFor([this] { return queue().pendingCount() == 0; }, 10000));
        QCOMPARE(received(), QStringList{tick(2, true)});
        QCOMPARE(received(m_other.token), QStringList{tick(2, true)});

        // The first member's tick waited for that member and goes out with that member's token.
        signIn(m_student);
        QVERIFY(QTest::qWaitFor([this] { return received().size() == 2; }, 10000));
        QCOMPARE(received(m_student.token), QStringList{tick(3, true)});
        QCOMPARE(queue().pendingCount(), 0);
    }

    void dropsATickTheServerRefuses() {
        signIn(m_student);
        // Course 2 is not the demo student's: the server refuses (403) and always will.
        QVERIFY(queue().record({2, 999999, true}));
        QVERIFY(QTest::qWaitFor([this] { return queue().pendingCount() == 0; }, 10000));
        QCOMPARE(m_server->requests(kProgressPath).size(), size_t(1));
    }

    void keepsATickRefusedForTheSignInUntilTheNextSignIn() {
        signIn(m_student);
        m_server->addFault(kProgressPath, 401, Json{{"message", "انتهت الجلسة"}}, {}, 1);
        QVERIFY(queue().record({1, m_lessons.at(2), true}));
        QVERIFY(waitForAttempt());
        QCOMPARE(queue().pendingCount(), 1);
        QCOMPARE(m_server->requests(kProgressPath).size(), size_t(1));

        signIn(m_student);
        QVERIFY(QTest::qWaitFor([this] { return queue().pendingCount() == 0; }, 10000));
        QCOMPARE(received(), (QStringList{tick(2, true), tick(2, true)}));
    }

    // Two copies of the program tick lessons of one member while the server refuses them: the
    // file holds every tick of both, and every tick reaches the server once it is back.
    void twoQueuesOnOneFolderNeverLoseATick() {
        signIn(m_student);
        goOffline(false);
        LessonProgressQueue other; // sends nothing: only writes the file
        other.setFolder(queue().folder());
        QVERIFY(queue().record({1, m_lessons.at(0), true}));
        QVERIFY(other.record({1, m_lessons.at(2), true}));
        QVERIFY(queue().record({1, m_lessons.at(1), true}));
        QVERIFY(other.record({1, m_lessons.at(3), true}));
        QCOMPARE(other.pendingCount(), 4);
        QVERIFY(waitForAttempt());

        goOnline();
        queue().resume(); // reads the other writer's ticks too
        QCOMPARE(queue().pendingCount(), 4);
        QVERIFY(QTest::qWaitFor([this] { return queue().pendingCount() == 0; }, 10000));
        QStringList sent = received(m_student.token);
        sent.sort();
        QStringList expected{tick(0, true), tick(1, true), tick(2, true), tick(3, true)};
        expected.sort();
        QCOMPARE(sent, expected);
        other.resume();
        QCOMPARE(other.pendingCount(), 0);
    }

    // The same with two processes writing at once, many times over.
    void twoProcessesNeverLoseATick() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString member = QStringLiteral("two-writers");
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kWriterSwitch), folder.path(), member, QStringLiteral("100000"),
                      QString::number(kTicksPerProcess)});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(30000));
        QCOMPARE(writer.readLine().trimmed(), QByteArray("ready"));

        signInAs(member, "parent-token");
        LessonProgressQueue mine;
        mine.setFolder(folder.path());
        writer.write("go\n");
        QVERIFY(recordTicks(mine, 200000, kTicksPerProcess));
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);

        LessonProgressQueue reader;
        reader.setFolder(folder.path());
        reader.resume();
        QCOMPARE(reader.pendingCount(), 2 * kTicksPerProcess);
        QCOMPARE(reader.pendingFor(1).size(), 2 * kTicksPerProcess);
    }

    // A damaged file is set aside, and a second damaged file never replaces the first copy.
    void damagedFilesAreSetAsideOneByOne() {
        signIn(m_student);
        goOffline(false);
        QVERIFY(queue().record({1, m_lessons.at(2), true}));
        const QStringList files = QDir(queue().folder()).entryList({QStringLiteral("*.json")});
        QCOMPARE(files.size(), 1);
        const QString path = queue().folder() + QLatin1Char('/') + files.first();
        for (const QByteArray &damage : {QByteArray("first damage"), QByteArray("second damage")}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damage);
            file.close();
            QVERIFY(queue().record({1, m_lessons.at(3), true}));
        }
        for (int n = 1; n <= 2; ++n) {
            QFile copy(LocalStore::setAsideName(path, n));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), n == 1 ? QByteArray("first damage") : QByteArray("second damage"));
        }
        QCOMPARE(queue().pendingFor(1), (QHash<qint64, bool>{{m_lessons.at(3), true}}));
    }
};

int main(int argc, char **argv) {
    if (argc > 1 && qstrcmp(argv[1], kWriterSwitch) == 0) return runQueueWriter(argc, argv);
    QCoreApplication app(argc, argv);
    TestLessonProgressQueue test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lesson_progress_queue.moc"
