/*
 * Checks how profile data is read from JSON and files: member, devices, learning figures, legal
 * text and pictures. Member and device records forgive odd fields and fall back to fixed texts,
 * while a broken curriculum or legal document throws DecodeError. CourseProgressReader is the one
 * part that makes requests; it gets its answers by path from a fake ApiConsumer and joins them
 * into a summary. The time zone is set once, before any device date is formatted.
 */
#include "core/api/api_consumer.h"
#include "core/errors/server_exception.h"
#include "core/task_outcome.h"
#include "core/utils/picture_check.h"
#include "features/legal/models/legal_document.h"
#include "features/profile/models/device_record.h"
#include "features/profile/models/learning_summary.h"
#include "features/profile/models/member_profile.h"
#include "features/profile/repositories/course_progress_reader.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

// Answers each path with its canned body.
class PathApi : public ApiConsumer {
public:
    QHash<QString, Json> answers;
    QStringList asked;

    // A path without an answer fails like a missing page, so a test can break one request by
    // removing its entry. The query argument is ignored.
    QCoro::Task<Json> get(QString path, Json) override {
        asked.append(path);
        if (!answers.contains(path)) throw ServerException(ErrorModel(404, QStringLiteral("missing")), 404);
        co_return answers.value(path);
    }
    QCoro::Task<Json> post(QString, RequestBody, bool) override { co_return Json(); }
    QCoro::Task<Json> patch(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

// Maps the Arabic-Indic digits U+0660 to U+0669 onto 0 to 9, so the tables hold whichever digits
// the date text uses. U+0663, for example, is 3 above the start and becomes '3'; other characters
// stay.
QString latinDigits(QString text) {
    for (QChar &c : text)
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
    return text;
}

// Labels are unique by index, as the document requires. Of forty sections, 0 to 24 are terms and
// 25 to 39 privacy, which gives 25 and 15. The spaces around the body are there to be trimmed.
Json legalSection(int i) {
    return {{"label", "label " + std::to_string(i)},
            {"title", "title"},
            {"icon", "article"},
            {"part", i < 25 ? "terms" : "privacy"},
            {"body", "  body  "}};
}

} // namespace

class TestProfileRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Device dates are shown in local time: fix the zone (no summer time) so the figures are known.
        qputenv("TZ", "<+03>-3");
        // Makes the C library take up the new TZ value. In this notation the sign is reversed: -3
        // means three hours ahead of UTC.
        tzset();
    }

    void memberFallbacks_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("university"); // "-" for none
        QTest::newRow("full")
            << QByteArray(R"({"name": "سارة", "username": "sara", "phone": "0791", "university": "اليرموك"})")
            << "سارة"
            << "0791"
            << "اليرموك";
        QTest::newRow("no name: user name") << QByteArray(R"({"username": "sara"})") << "sara"
                                            << ""
                                            << "-";
        // The name is a single space, so a blank name has to count as empty before the user name
        // takes over.
        QTest::newRow("empty name: user name") << QByteArray(R"({"name": " ", "username": "sara"})") << "sara"
                                               << ""
                                               << "-";
        QTest::newRow("neither: student") << QByteArray(R"({"phone": null})") << "طالب"
                                          << ""
                                          << "-";
        // A field of the wrong type neither throws nor gets converted: the number 791 does not
        // become the phone "791".
        QTest::newRow("wrong types count as absent")
            << QByteArray(R"({"name": 5, "username": ["x"], "phone": 791, "university": {}})") << "طالب"
            << ""
            << "-";
    }

    void memberFallbacks() {
        QFETCH(QByteArray, record);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, university);
        const MemberProfile profile = MemberProfile::fromJson(Json::parse(record.toStdString()));
        QCOMPARE(profile.displayName(), name);
        QCOMPARE(profile.phone(), phone);
        // "-" appears only for an absent university; an empty text would show as empty and fail
        // the row.
        QCOMPARE(profile.university().value_or(QStringLiteral("-")), university);
    }

    void memberEditsKeepTheRecord() {
        const MemberProfile without = MemberProfile::fromJson(Json::parse(R"({"id": 3, "name": "n"})"));
        QVERIFY(without.usernameForEdit().is_null()); // sent back as null, never invented
        const MemberProfile with = MemberProfile::fromJson(Json::parse(R"({"id": 3, "username": "u"})"));
        QVERIFY(with.usernameForEdit() == Json("u"));
        // Each with... call returns a changed profile and leaves the constant one alone, so the
        // calls can be chained. The id must survive both, since the record keeps fields that were
        // not edited.
        const MemberProfile edited =
            with.withUniversity(QStringLiteral("جامعة")).withPhoto(QStringLiteral("/uploads/a.png"));
        QCOMPARE(edited.university(), std::optional<QString>(QStringLiteral("جامعة")));
        QCOMPARE(edited.photo(), std::optional<QString>(QStringLiteral("/uploads/a.png")));
        QVERIFY(edited.record().at("id") == Json(3));
        // Leniency ends at the record itself: a body that is not an object throws, though wrong
        // fields inside an object do not.
        QVERIFY_THROWS_EXCEPTION(DecodeError, MemberProfile::fromJson(Json::array()));
    }

    void learningFigures_data() {
        // Entry i of both columns describes the same course: its lesson ids as numbers, and the
        // ticked ids as text. Both lists need the same length, as the test walks them with one
        // index.
        QTest::addColumn<QList<QList<qint64>>>("lessons");
        QTest::addColumn<QList<QStringList>>("ticks");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("mean");
        using Lessons = QList<QList<qint64>>;
        using Ticks = QList<QStringList>;
        // No courses must give zero, not a division by zero.
        QTest::newRow("no courses") << Lessons{} << Ticks{} << 0 << 0;
        // The courses stand at 100 and 0 percent, so the mean is 50 and one is completed.
        QTest::newRow("one done, one untouched")
            << Lessons{{1, 2}, {3, 4}} << Ticks{{"1", "2"}, {}} << 1 << 50;
        // Only lesson 1 belongs to the course, so 1 of 4 gives 25 percent. Counting all four ticks
        // would make it 100 and completed.
        QTest::newRow("ticks of other courses' lessons do not count")
            << Lessons{{1, 2, 3, 4}} << Ticks{{"1", "9", "10", "11"}} << 0 << 25;
        // The empty course counts as 0 percent and still takes part in the mean: (0 + 100) / 2 =
        // 50.
        QTest::newRow("a course without lessons is not completed")
            << Lessons{{}, {5}} << Ticks{{"7"}, {"5"}} << 1 << 50;
        // One of three lessons is 33.3 percent; with the untouched course the mean is 16.7, shown
        // as 17. Cutting off the fraction would give 16.
        QTest::newRow("mean is rounded") << Lessons{{1, 2, 3}, {4}} << Ticks{{"1"}, {}} << 0 << 17;
        // The ids {1, 1, 2} are two lessons, so one tick is 50 percent; dividing by the three
        // entries would give 33.
        QTest::newRow("a lesson listed twice counts once") << Lessons{{1, 1, 2}} << Ticks{{"1"}} << 0 << 50;
    }

    void learningFigures() {
        QFETCH(QList<QList<qint64>>, lessons);
        QFETCH(QList<QStringList>, ticks);
        QFETCH(int, completed);
        QFETCH(int, mean);
        QList<CourseProgress> courses;
        for (int i = 0; i < lessons.size(); ++i)
            courses.append(CourseProgress::of(lessons[i], QSet<QString>(ticks[i].cbegin(), ticks[i].cend())));
        const LearningSummary summary = LearningSummary::of(courses);
        QCOMPARE(summary.completedCourses, completed);
        QCOMPARE(summary.meanPercent, mean);
    }

    // Course 7 has lessons 70 and 71, both ticked, one as a number and one as text; 99 is not its
    // lesson and is ignored, so it stands at 100 percent. Course 8 has null units and no tick
    // list, which counts as 0. The summary is thus one completed course and a mean of 50.
    void readerReadsEveryCourse() {
        auto api = std::make_shared<PathApi>();
        api->answers["course-enrollments/my-courses"] = Json::parse(R"([{"id": 7}, {"id": 8}])");
        api->answers["courses/7/curriculum"] =
            Json::parse(R"({"units": [{"id": 1, "lessons": [{"id": 70}, {"id": 71}]}, {"id": 2}]})");
        api->answers["courses/8/curriculum"] = Json::parse(R"({"units": null})");
        api->answers["course-enrollments/check/7"] =
            Json::parse(R"({"enrolled": true, "completed_lesson_ids": [70, "71", 99]})");
        api->answers["course-enrollments/check/8"] = Json::parse(R"({"enrolled": true})");
        CourseProgressReader reader(api);
        QCOMPARE(TaskOutcome::wait(reader.summary()), (LearningSummary{1, 50}));

        // One course that cannot be read leaves the figures unknown rather than wrong.
        api->answers["courses/8/curriculum"] = Json::parse(R"({"units": [{"lessons": []}]})");
        // The unit lacks the id that the accepted units above carry. A missing lesson list was
        // fine there, a missing id is not.
        QVERIFY(TaskOutcome::isA<DecodeError>(TaskOutcome::failureOf(reader.summary())));
        api->answers.remove("courses/8/curriculum");
        // With its entry gone, PathApi answers 404, and the reader passes that exception on
        // instead of leaving the course out.
        QVERIFY(TaskOutcome::isA<ServerException>(TaskOutcome::failureOf(reader.summary())));
    }

    void deviceRecords_data() {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("registered");
        QTest::addColumn<QString>("lastUsed");
        QTest::addColumn<QString>("ip"); // "-" for no row
        // 22:30 UTC plus three hours is 01:30 on the next day, so the date has to move as well.
        // Seconds and their fraction are accepted but not shown.
        QTest::newRow("desktop, UTC to local")
            << QByteArray(R"({"id": 5, "device_name": "PC", "device_type": "desktop",
            "is_approved": true, "registered_at": "2026-01-05T22:30:00Z", "last_used_at": "2026-03-01T08:05:09.250Z",
            "ip_address": "10.0.0.2"})")
            << "PC"
            << "كمبيوتر"
            << "2026/01/06 – 01:30"
            << "2026/03/01 – 11:05"
            << "10.0.0.2";
        // 10:00 at +01:00 is 09:00 UTC and so 12:00 local. A null date becomes a dash, and a
        // missing name the fallback text.
        QTest::newRow("mobile, offset kept, no address")
            << QByteArray(
                   R"({"id": "x", "device_type": "mobile", "registered_at": "2026-01-05T10:00:00+01:00",
                "last_used_at": null})")
            << "جهاز غير معروف"
            << "هاتف محمول"
            << "2026/01/05 – 12:00"
            << "—"
            << "-";
        // A date that cannot be parsed is shown unchanged. The missing last_used_at gives the same
        // dash as the null one above.
        QTest::newRow("anything else is a computer; odd dates as they are")
            << QByteArray(
                   R"({"id": 1, "device_type": "tablet", "registered_at": "yesterday", "ip_address": null})")
            << "جهاز غير معروف"
            << "كمبيوتر"
            << "yesterday"
            << "—"
            << "-";
    }

    void deviceRecords() {
        QFETCH(QByteArray, object);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, registered);
        QFETCH(QString, lastUsed);
        QFETCH(QString, ip);
        const DeviceRecord device = DeviceRecord::fromJson(Json::parse(object.toStdString()));
        QCOMPARE(device.displayName(), name);
        QCOMPARE(device.kindText(), kind);
        QCOMPARE(latinDigits(DeviceRecord::formatDate(device.registeredAt)), registered);
        QCOMPARE(latinDigits(DeviceRecord::formatDate(device.lastUsedAt)), lastUsed);
        QCOMPARE(device.ipAddress.value_or(QStringLiteral("-")), ip);
    }

    void deviceListOnlyFromAList() {
        QCOMPARE(DeviceRecord::listFrom(Json::parse(R"({"devices": [{"id": 1}]})")).size(), 0);
        // The stray 3 is skipped without failing the list, so the second device moves up to index
        // 1. Its text id is kept as text.
        QCOMPARE(DeviceRecord::listFrom(Json::parse(R"([{"id": 1}, 3, {"id": "2"}])")).size(), 2);
        QCOMPARE(DeviceRecord::listFrom(Json::parse(R"([{"id": 1}, 3, {"id": "2"}])")).at(1).id,
                 std::optional<QString>(QStringLiteral("2")));
    }

    void pictureCheck() {
        QTemporaryDir dir;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString png = dir.filePath(QStringLiteral("a.png"));
        QVERIFY(image.save(png));
        const PictureCheck::Result ok = PictureCheck::load(png);
        QVERIFY2(ok.ok(), qPrintable(ok.error));
        QVERIFY(ok.bytes.startsWith("\x89PNG"));

        // A picture is known by its content, not its name.
        const QString renamed = dir.filePath(QStringLiteral("b.txt"));
        QVERIFY(QFile::copy(png, renamed));
        QVERIFY(PictureCheck::load(renamed).ok());
        QFile text(dir.filePath(QStringLiteral("c.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
        text.close();
        QCOMPARE(PictureCheck::load(text.fileName()).error, PictureCheck::kNotAPicture);

        // Starts with the real picture's bytes and is then stretched to one byte over the limit,
        // so it is the size that gets it refused and not its beginning.
        QFile big(dir.filePath(QStringLiteral("big.png")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QFile source(png);
        QVERIFY(source.open(QIODevice::ReadOnly));
        big.write(source.readAll());
        QVERIFY(big.resize(PictureCheck::kMaxBytes + 1));
        big.close();
        QCOMPARE(PictureCheck::load(big.fileName()).error, PictureCheck::kTooLarge);
        QCOMPARE(PictureCheck::load(dir.filePath(QStringLiteral("missing.png"))).error,
                 PictureCheck::kUnreadable);
    }

    void legalDocumentIsChecked_data() {
        QTest::addColumn<int>("sections");
        QTest::addColumn<QByteArray>("change"); // a key of section 3 replaced, as JSON {"key": value}
        QTest::addColumn<bool>("readable");
        QTest::newRow("forty") << 40 << QByteArray("{}") << true;
        // The document must have forty sections; one fewer is refused although each section is
        // sound.
        QTest::newRow("thirty-nine") << 39 << QByteArray("{}") << false;
        QTest::newRow("empty body") << 40 << QByteArray(R"({"body": "  "})") << false;
        QTest::newRow("unknown part") << 40 << QByteArray(R"({"part": "other"})") << false;
        // Section 3 takes the label that section 4 already has, so the fault lies between two
        // sections that are each valid alone.
        QTest::newRow("repeated label") << 40 << QByteArray(R"({"label": "label 4"})") << false;
    }

    void legalDocumentIsChecked() {
        QFETCH(int, sections);
        QFETCH(QByteArray, change);
        QFETCH(bool, readable);
        Json document = {{"rights", "r"}, {"sections", Json::array()}};
        for (int i = 0; i < sections; ++i)
            document["sections"].push_back(legalSection(i));
        const Json changes = Json::parse(change.toStdString());
        // `changes` is a named variable because items() refers to the object it is called on; a
        // temporary from parse() would be gone while the loop runs. An empty object leaves the
        // document untouched.
        for (const auto &[key, value] : changes.items())
            document["sections"][3][key] = value;
        if (readable) {
            const LegalDocument read = LegalDocument::fromJson(document);
            QCOMPARE(read.sections().size(), 40);
            QCOMPARE(read.sections().at(3).body, QStringLiteral("body"));
            QCOMPARE(read.sectionsOf(LegalSection::Part::Privacy).size(), 15);
        } else {
            QVERIFY_THROWS_EXCEPTION(DecodeError, LegalDocument::fromJson(document));
        }
    }
};

QTEST_GUILESS_MAIN(TestProfileRecords)
#include "tst_profile_records.moc"
