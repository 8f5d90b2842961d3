// The home page's records as the repository reads them from list answers: categories
// (universities, departments) and comments.
#include "core/json/record_list.h"
#include "features/home/models/category_model.h"
#include "features/home/models/comment_model.h"

#include <QStringList>
#include <QTest>

namespace {

// An empty string that is present stays empty; only a missing one becomes "-", so the two differ
// in the expected lines.
QString orNone(const std::optional<QString> &text) {
    return text.value_or(QStringLiteral("-"));
}

// The records in one line each ("id|name|image", "author|description|message"), "-" for none;
// or "error: " and the decode error's message.
template <typename Record, typename Describe>
QStringList describeList(const QByteArray &body, const QString &what, Describe describe) {
    // The try surrounds the whole loop, so one refused element discards the lines already gathered
    // and the result is the error line alone. Exceptions other than DecodeError pass through to Qt
    // Test.
    try {
        QStringList lines;
        // The parsed Json is a temporary that, before C++23, is gone once the loop's range is set
        // up, so the records must own their text.
        for (const Record &record : recordsFrom<Record>(Json::parse(body.toStdString()), what))
            lines << describe(record);
        return lines;
    } catch (const DecodeError &e) {
        return {QStringLiteral("error: ") + e.message()};
    }
}

} // namespace

// Qt Test runs categories() and comments() once for each row of the slot with the same name plus
// "_data"; renaming one of a pair breaks that link.
class TestHomeRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categories_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // Id 3 stays ahead of id 1, so nothing sorts the list. A relative image path is kept as it
        // came, and the unknown "extra" key is ignored.
        QTest::newRow("complete, in server order")
            << QByteArray(R"([{"id": 3, "name": "الهندسة", "image": "/uploads/x.png"}, )"
                          "{\"id\": 1, \"name\": \"الطب\", \"image\": \"https://cdn.example/m.png\", "
                          "\"extra\": true}]")
            << QStringList{"3|الهندسة|/uploads/x.png", "1|الطب|https://cdn.example/m.png"};
        QTest::newRow("missing or null image") << QByteArray(R"([{"id": 4, "name": "a"}, )"
                                                             R"({"id": 5, "name": "b", "image": null}])")
                                               << QStringList{"4|a|-", "5|b|-"};
        QTest::newRow("empty list") << QByteArray("[]") << QStringList{};
        // The array inside "data" is not unwrapped: the result is an empty list, not an error,
        // although a valid record is in there.
        QTest::newRow("not a list: object")
            << QByteArray(R"({"data": [{"id": 1, "name": "a"}]})") << QStringList{};
        QTest::newRow("not a list: null") << QByteArray("null") << QStringList{};
        QTest::newRow("not a list: text") << QByteArray(R"("ok")") << QStringList{};
        // Numeric text is not converted to a number. The message narrows from the list's name to
        // the element's index, counted from 0, then the record and the field.
        QTest::newRow("id as text") << QByteArray(R"([{"id": "12", "name": "a"}])")
                                    << QStringList{"error: universities: element 0: category: \"id\" must be "
                                                   "an integer"};
        QTest::newRow("name as number")
            << QByteArray(R"([{"id": 1, "name": 7}])")
            << QStringList{"error: universities: element 0: category: \"name\" must "
                           "be text"};
        // Element 0 is valid, yet the whole list is refused, not just element 1.
        QTest::newRow("one element without id")
            << QByteArray(R"([{"id": 1, "name": "a"}, {"name": "b"}])")
            << QStringList{"error: universities: element 1: category: \"id\" must be an integer"};
        QTest::newRow("one element not an object")
            << QByteArray(R"([{"id": 1, "name": "a"}, 7])")
            << QStringList{"error: universities: element 1: category: expected an object"};
    }
    void categories() {
        QFETCH(QByteArray, body);
        const QStringList lines =
            describeList<CategoryModel>(body, QStringLiteral("universities"), [](const CategoryModel &c) {
                // The id fills %1 first; the two-string arg() then fills %2 and %3 in one pass, so
                // a "%3" inside a name is not replaced.
                return QStringLiteral("%1|%2|%3").arg(c.id()).arg(c.name(), orNone(c.image()));
            });
        QTEST(lines, "expected");
    }

    void comments_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        // "name" wins over "member_username" when both are there. The \n in the raw literal is a
        // JSON escape, and decoding turns it into the real line break of the expected text.
        QTest::newRow("complete, in server order")
            << QByteArray(R"([{"name": "سارة", "member_username": "sara", "description": "طالبة", )"
                          R"("message": "منصة رائعة"}, )"
                          R"({"name": "ليث", "description": "خريج", "message": "سطر\nثانٍ"}])")
            << QStringList{"سارة|طالبة|منصة رائعة", "ليث|خريج|سطر\nثانٍ"};
        // A missing message reads as empty text, not as "-", hence "omar|-|" with nothing after
        // the last bar.
        QTest::newRow("user name when there is no name")
            << QByteArray(R"([{"member_username": "sara", "message": "m"}, )"
                          R"({"name": null, "member_username": "omar"}])")
            << QStringList{"sara|-|m", "omar|-|"};
        // An object with no usable field still counts as a comment and keeps its place in the
        // list.
        QTest::newRow("nothing at all") << QByteArray(R"([{}, {"name": null, "member_username": null, )"
                                                      R"("description": null, "message": null}])")
                                        << QStringList{"-|-|", "-|-|"};
        // One odd field never hides the opinion: it reads as absent.
        QTest::newRow("wrong types read as absent")
            << QByteArray(R"([{"name": 5, "member_username": "sara", "description": ["x"], )"
                          R"("message": {"text": "m"}}])")
            << QStringList{"sara|-|"};
        QTest::newRow("not a list: object")
            << QByteArray(R"({"comments": [{"name": "a"}]})") << QStringList{};
        QTest::newRow("not a list: number") << QByteArray("12") << QStringList{};
        // Tolerance covers the fields only: an element that is not an object fails the whole list.
        QTest::newRow("one element not an object")
            << QByteArray(R"([{"name": "a"}, "text"])")
            << QStringList{"error: comments: element 1: comment: expected an object"};
        // A null element is refused, unlike {} or an object whose fields are all null.
        QTest::newRow("one element null") << QByteArray(R"([null, {"name": "a"}])")
                                          << QStringList{"error: comments: element 0: comment: expected an "
                                                         "object"};
    }
    void comments() {
        QFETCH(QByteArray, body);
        const QStringList lines =
            describeList<CommentModel>(body, QStringLiteral("comments"), [](const CommentModel &c) {
                return QStringLiteral("%1|%2|%3")
                    .arg(orNone(c.author()), orNone(c.description()), c.message());
            });
        QTEST(lines, "expected");
    }
};

QTEST_GUILESS_MAIN(TestHomeRecords)
#include "tst_home_records.moc"
