/*
 * Checks how LibraryRepository turns the backend's answer into library sections. A fake
 * ApiConsumer hands out one prepared body or throws, the repository awaits it, and TaskOutcome
 * brings the finished task back as a value or an exception. Each table row expects one of three
 * ends: sections, an answer that is not a list, or a decoding fault. The remaining tests look at
 * the text of a decoding fault and at a failed request.
 */
#include "core/api/api_consumer.h"
#include "core/errors/server_exception.h"
#include "core/task_outcome.h"
#include "features/library/repositories/library_repository.h"

#include <QCoroTask>
#include <QTest>

namespace {

// Answers every GET with a canned body, or fails like the backend client does.
class FakeApi : public ApiConsumer {
public:
    QStringList paths;
    Json answer = Json::array();
    bool fail = false;

    // The path is recorded before the throw, so a failing request is counted too. As this is a
    // coroutine, the exception is kept in the task and surfaces when the caller awaits it.
    QCoro::Task<Json> get(QString path, Json) override {
        paths << path;
        if (fail) throw ServerException(ErrorModel(500, QStringLiteral("boom")), 500);
        Json body = answer; // the canned answer stays for the next call
        co_return body;
    }
    QCoro::Task<Json> post(QString, RequestBody, bool) override { co_return Json(); }
    QCoro::Task<Json> patch(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

enum class Outcome { sections, notAList, decodeError };

QStringList titles(const QList<LibraryNode> &nodes) {
    QStringList out;
    for (const LibraryNode &node : nodes)
        out << node.title();
    return out;
}

} // namespace

// Lets the enum travel through a QTest data column; the macro has to stand at global scope,
// outside the namespace above.
Q_DECLARE_METATYPE(Outcome)

class TestLibraryRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesTheAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("titles");

        QTest::newRow("empty list") << QByteArray("[]") << Outcome::sections << QStringList();
        // ب stands before أ, against the alphabet, so sorting would show. A null title becomes the
        // fallback text, and the child "x" is absent because titles() reads the top level only.
        QTest::newRow("sections in server order")
            << QByteArray(
                   R"([{"title": "ب", "children": [{"title": "x"}]}, {"title": null}, {"title": "أ"}])")
            << Outcome::sections << QStringList{"ب", "بدون عنوان", "أ"};
        QTest::newRow("one object") << QByteArray(R"({"title": "A", "children": []})") << Outcome::notAList
                                    << QStringList();
        QTest::newRow("null") << QByteArray("null") << Outcome::notAList << QStringList();
        QTest::newRow("text") << QByteArray(R"("library")") << Outcome::notAList << QStringList();
        QTest::newRow("number") << QByteArray("3") << Outcome::notAList << QStringList();
        // One bad element fails the whole answer: the good section "A" before it is not returned
        // alone.
        QTest::newRow("element not an object")
            << QByteArray(R"([{"title": "A"}, 3])") << Outcome::decodeError << QStringList();
        QTest::newRow("numeric title deep down")
            << QByteArray(R"([{"title": "A", "children": [{"title": 7}]}])") << Outcome::decodeError
            << QStringList();
        QTest::newRow("numeric url") << QByteArray(R"([{"title": "A", "url": 1}])") << Outcome::decodeError
                                     << QStringList();
    }
    void decodesTheAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(Outcome, outcome);
        auto api = std::make_shared<FakeApi>();
        api->answer = Json::parse(body.toStdString());
        LibraryRepository repository(api);

        QList<LibraryNode> sections;
        std::exception_ptr failure;
        try {
            sections = TaskOutcome::wait(repository.getLibraryNodes());
        } catch (...) {
            failure = std::current_exception();
        }
        // Comparing the whole list proves exactly one request, also in rows whose answer cannot be
        // decoded.
        QCOMPARE(api->paths, QStringList{QStringLiteral("library")});
        switch (outcome) {
        case Outcome::sections:
            QVERIFY(!failure);
            QTEST(titles(sections), "titles");
            break;
        case Outcome::notAList:
            QVERIFY(TaskOutcome::isA<LibraryAnswerNotAList>(failure));
            break;
        case Outcome::decodeError:
            // A fault the page reports, not the silent "not a list".
            QVERIFY(TaskOutcome::isA<DecodeError>(failure));
            QVERIFY(!TaskOutcome::isA<LibraryAnswerNotAList>(failure));
            break;
        }
    }

    // The fault sits in the second section's first child, so the message must carry both "[1]" and
    // "children[0]". The sound first section keeps the expected index from being zero.
    void faultNamesTheSection() {
        try {
            LibraryRepository::decodeNodes(Json::parse(R"([{"title": "a"}, {"children": [{"title": 1}]}])"));
            QFAIL("decoded a numeric title");
        } catch (const DecodeError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("[1]")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("children[0]")), qPrintable(e.message()));
        }
    }

    void requestFailuresReachTheCaller() {
        auto api = std::make_shared<FakeApi>();
        api->fail = true;
        LibraryRepository repository(api);
        QVERIFY(TaskOutcome::isA<ServerException>(TaskOutcome::failureOf(repository.getLibraryNodes())));
    }
};

QTEST_GUILESS_MAIN(TestLibraryRepository)
#include "tst_library_repository.moc"
