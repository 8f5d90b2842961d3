/*
 * Tests hold JSON parsing to a nesting limit and check that an answer body past it fails like a
 * malformed one. Two builders make text of a chosen depth. depthLimit feeds it to json::parse,
 * which must return an empty optional when it refuses, and deepAnswerIsABadAnswer passes such text
 * through DioConsumer::decodeBody, which must throw ServerException instead.
 */
#include "core/api/dio_consumer.h"
#include "core/errors/server_exception.h"
#include "core/json/json.h"

#include <QTest>

namespace {

QByteArray nested(int depth, char open = '[', char close = ']') {
    QByteArray text;
    text.reserve(2 * depth + 1);
    text.fill(open, depth);
    text += '0';
    text += QByteArray(depth, close);
    return text;
}

// One member nested `depth` deep, followed by another key: the shape that once overflowed the
// stack when the parsed value was copied.
QByteArray deepMemberThenKey(int depth) {
    // The inner value is `depth` objects deep and the wrapping object adds one: depth 2 gives
    // {"deep":{"a":{"a":1}},"next":2}, which is 3 levels. That is why the row at the limit passes
    // kMaxDepth - 1.
    QByteArray inner;
    inner.reserve(2 * depth + 8);
    for (int i = 0; i < depth; ++i)
        inner += "{\"a\":";
    inner += '1';
    inner += QByteArray(depth, '}');
    return "{\"deep\":" + inner + ",\"next\":2}";
}

} // namespace

class TestJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void depthLimit_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("arrays at the limit") << nested(json::kMaxDepth) << true;
        QTest::newRow("arrays one past the limit") << nested(json::kMaxDepth + 1) << false;
        QTest::newRow("objects at the limit") << deepMemberThenKey(json::kMaxDepth - 1) << true;
        QTest::newRow("objects one past the limit") << deepMemberThenKey(json::kMaxDepth) << false;
        QTest::newRow("100,000 deep member, then a key") << deepMemberThenKey(100000) << false;
        QTest::newRow("100,000 deep, never closed") << QByteArray(100000, '[') << false;
        QTest::newRow("brackets inside a string do not count")
            << "[\"" + QByteArray(5000, '[') + "\"]" << true;
        QTest::newRow("an escaped quote does not end the string")
            << "[\"\\\"" + QByteArray(5000, '{') + "\"]" << true;
        // The string holds one backslash and closes, so the arrays after it count: the outer one
        // plus kMaxDepth makes one too many. The text is otherwise well formed, so only its depth
        // can get it refused.
        QTest::newRow("an escaped backslash does end it")
            << "[\"\\\\\"," + nested(json::kMaxDepth) + "]" << false;
        QTest::newRow("shallow but malformed") << QByteArray("[1,") << false;
    }
    void depthLimit() {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const std::optional<Json> value = json::parse(text);
        QCOMPARE(value.has_value(), accepted);
        if (value) {
            // What the client does with an answer: copy it, compare it, write it out again.
            const Json copy = *value;
            QVERIFY(copy == *value);
            QVERIFY(!json::dump(copy).isEmpty());
        }
    }

    // A deep answer gets the same error as any other answer that claims JSON and is not.
    void deepAnswerIsABadAnswer() {
        HttpResult result;
        result.hasResponse = true;
        result.status = 200;
        result.contentType = "application/json";
        result.body = "{}}";
        QString malformed;
        try {
            DioConsumer::decodeBody(result);
            QFAIL("a malformed body was accepted");
        } catch (const ServerException &e) {
            malformed = e.message();
        }
        // Only the body changes; status and content type stay as they were, so a different message
        // could come only from the depth.
        result.body = deepMemberThenKey(100000);
        try {
            DioConsumer::decodeBody(result);
            QFAIL("a deep body was accepted");
        } catch (const ServerException &e) {
            QCOMPARE(e.message(), malformed);
        }
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
