// The lesson progress queue against the stand-in server: ticks made while the server cannot be
// reached arrive exactly once each when it is back, survive a restart of the client, coalesce per
// lesson, and go out only under the member who made them.

#include "core/api/dio_consumer.h"
#include "core/api/http_client.h"
#include "core/cache/auth_helper.h"
#include "core/services/lesson_progress_queue.h"
#include "core/test_control.h"
#include "core/test_environment.h"
#include "features/catalogue/repositories/courses_repository.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace std::chrono_literals;
using Json = TestServer::Json;

namespace {

const QString kProgressPath = QStringLiteral("/course-enrollments/lesson-progress");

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

    void signIn(const Member &member) {
        QCoro::waitFor(AuthHelper::logout());
        AuthHelper::SignIn user;
        user.id = member.id;
        user.name = QStringLiteral("طالب");
        user.phone = member.id;
        user.role = QStringLiteral("طالب");
        user.token = QString::fromLatin1(member.token);
        QCoro::waitFor(AuthHelper::login(user));
    }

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
};

QTEST_GUILESS_MAIN(TestLessonProgressQueue)
#include "tst_lesson_progress_queue.moc"
