/*
 * Checks which requests HomeRepository sends and what it makes of the answers, without a network:
 * FakeApi logs each call and returns a preset Json. A fresh fake and repository are built before
 * each test function and each data row, so no calls or settings carry over. A test sets the answer
 * or the failure first, runs the repository's task to its end with wait, and then reads the logged
 * calls. The category tests at the end bypass the repository and hand JSON straight to
 * CategoryModel::fromJson.
 */
#include "core/api/api_consumer.h"
#include "core/errors/server_exception.h"
#include "core/task_outcome.h"
#include "features/home/models/category_model.h"
#include "features/home/repositories/home_repository.h"

#include <QCoroTask>
#include <QTest>

namespace {

// Records what the repository asks for and answers with a canned body (or a failure).
class FakeApi : public ApiConsumer {
public:
    // One logged request; get and delete_ leave body as a default Json.
    struct Call {
        QString verb;
        QString path;
        Json body;
    };
    std::vector<Call> calls;
    // Every call gets a copy, so one setting serves several requests in a test. The default is an
    // empty list.
    Json answer = Json::array();
    bool fail = false;

    // The second argument is dropped, so tests cannot check it. Nothing is awaited here and a
    // QCoro::Task starts at once, so the call is already logged when the task is returned.
    QCoro::Task<Json> get(QString path, Json) override { co_return respond(QStringLiteral("GET"), path, {}); }
    QCoro::Task<Json> post(QString path, RequestBody body, bool) override {
        // A body that carries no JSON is logged as a default Json instead of being dereferenced.
        co_return respond(QStringLiteral("POST"), path, body.json() ? *body.json() : Json());
    }
    QCoro::Task<Json> patch(QString path, Json body) override {
        co_return respond(QStringLiteral("PATCH"), path, body);
    }
    QCoro::Task<Json> delete_(QString path) override {
        co_return respond(QStringLiteral("DELETE"), path, {});
    }

private:
    Json respond(const QString &verb, const QString &path, const Json &body) {
        // Logged before the failure check, so a failed request appears in calls too.
        calls.push_back({verb, path, body});
        // Thrown inside the calling coroutine, so the task holds the exception until it is
        // awaited.
        if (fail) throw ServerException(ErrorModel(500, QStringLiteral("boom")), 500);
        return answer;
    }
};

using TaskOutcome::wait;

} // namespace

class TestHomeRepository : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeApi> api;
    // Built on the same FakeApi that api points to, which is how a test can change the answer and
    // read the calls from outside.
    std::unique_ptr<HomeRepository> repo;

private Q_SLOTS:
    void init() {
        api = std::make_shared<FakeApi>();
        repo = std::make_unique<HomeRepository>(api);
    }

    void listsCallTheirPaths() {
        // The same two records answer all three requests, comments included.
        api->answer = Json::parse(R"([{"id": 1, "name": "a"}, {"id": 2, "name": "b"}])");
        const auto universities = wait(repo->getUniversities());
        QCOMPARE(universities.size(), size_t(2));
        QCOMPARE(universities[1].name(), QStringLiteral("b")); // server order
        wait(repo->getColleges(12));
        wait(repo->getComments());
        QCOMPARE(api->calls.size(), size_t(3));
        QCOMPARE(api->calls[0].path, QStringLiteral("universities"));
        // The id given to getColleges goes in the middle of the path: 12 gives
        // "universities/12/colleges".
        QCOMPARE(api->calls[1].path, QStringLiteral("universities/12/colleges"));
        QCOMPARE(api->calls[2].path, QStringLiteral("comments"));
        for (const auto &call : api->calls)
            QCOMPARE(call.verb, QStringLiteral("GET"));
    }

    void answerThatIsNotAnArrayIsAnEmptyList_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("object") << QByteArray(R"({"data": [{"id": 1}]})");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("text") << QByteArray(R"("ok")");
    }
    // Each row is tried on all three getters, since each must turn a non-array into an empty list
    // without throwing.
    void answerThatIsNotAnArrayIsAnEmptyList() {
        QFETCH(QByteArray, body);
        api->answer = Json::parse(body.toStdString());
        QVERIFY(wait(repo->getUniversities()).empty());
        QVERIFY(wait(repo->getColleges(3)).empty());
        QVERIFY(wait(repo->getComments()).empty());
    }

    void elementThatIsNotAnObjectFails() {
        // The valid first element does not save the list: the 7 after it makes the whole request
        // fail.
        api->answer = Json::parse(R"([{"id": 1, "name": "a"}, 7])");
        QVERIFY_THROWS_EXCEPTION(DecodeError, wait(repo->getUniversities()));
    }

    void failuresReachTheCaller() {
        api->fail = true;
        // wait has to be inside the macro, because awaiting the task is what rethrows the stored
        // exception.
        QVERIFY_THROWS_EXCEPTION(ServerException, wait(repo->getComments()));
        QVERIFY_THROWS_EXCEPTION(ServerException,
                                 wait(repo->submitComment(QStringLiteral("m"), QStringLiteral("n"))));
    }

    void submittedCommentCarriesFixedDescriptionAndSource() {
        api->answer = Json::object();
        // The message comes first and the name second, as the expected body below confirms.
        wait(repo->submitComment(QStringLiteral("منصة رائعة"), QStringLiteral("سارة")));
        QCOMPARE(api->calls.size(), size_t(1));
        const auto &call = api->calls[0];
        QCOMPARE(call.verb, QStringLiteral("POST"));
        QCOMPARE(call.path, QStringLiteral("comments"));
        const Json expected = Json::parse(R"({"name": "سارة", "description": "زائر / طالب",
                                              "message": "منصة رائعة", "source": "website"})");
        // Comparing the whole dump means that an added field fails the test just as a missing or
        // changed one does.
        QCOMPARE(QByteArray::fromStdString(call.body.dump()), QByteArray::fromStdString(expected.dump()));
    }

    void categoryDecodes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("image"); // "-" for none
        QTest::newRow("full") << QByteArray(R"({"id": 3, "name": "الهندسة", "image": "/uploads/x.png"})")
                              << qint64(3) << QStringLiteral("الهندسة") << QStringLiteral("/uploads/x.png");
        QTest::newRow("no image") << QByteArray(R"({"id": 4, "name": "a"})") << qint64(4)
                                  << QStringLiteral("a") << QStringLiteral("-");
        QTest::newRow("null image") << QByteArray(R"({"id": 5, "name": "b", "image": null, "extra": 1})")
                                    << qint64(5) << QStringLiteral("b") << QStringLiteral("-");
    }
    void categoryDecodes() {
        QFETCH(QByteArray, json);
        const CategoryModel model = CategoryModel::fromJson(Json::parse(json.toStdString()));
        QTEST(model.id(), "id");
        QTEST(model.name(), "name");
        // Turns a missing image into "-" so that it can be compared with the plain text column.
        QTEST(model.image().value_or(QStringLiteral("-")), "image");
    }

    void categoryRefuses_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no id") << QByteArray(R"({"name": "a"})");
        QTest::newRow("id as text") << QByteArray(R"({"id": "12", "name": "a"})");
        // A fraction is refused, not cut down to 1.
        QTest::newRow("id real") << QByteArray(R"({"id": 1.5, "name": "a"})");
        QTest::newRow("id null") << QByteArray(R"({"id": null, "name": "a"})");
        // This is 2^64 - 1, above the qint64 maximum of 9223372036854775807; a plain conversion
        // would wrap it to -1.
        QTest::newRow("id too large") << QByteArray(R"({"id": 18446744073709551615, "name": "a"})");
        QTest::newRow("no name") << QByteArray(R"({"id": 1})");
        // An image may be missing or null, but one of the wrong type is an error, whereas a
        // comment's odd fields read as absent.
        QTest::newRow("numeric image") << QByteArray(R"({"id": 1, "name": "a", "image": 2})");
        // One valid record wrapped in an array is refused as well: fromJson takes the object
        // itself.
        QTest::newRow("array") << QByteArray(R"([{"id": 1, "name": "a"}])");
    }
    void categoryRefuses() {
        QFETCH(QByteArray, json);
        // Every row is well-formed JSON, so the DecodeError comes from fromJson and not from
        // parsing.
        QVERIFY_THROWS_EXCEPTION(DecodeError, CategoryModel::fromJson(Json::parse(json.toStdString())));
    }
};

QTEST_GUILESS_MAIN(TestHomeRepository)
#include "tst_home_repository.moc"
