/*
 * Fills a database with thousands of generated rows, varied by taking the loop index modulo small
 * numbers, so that names, prices and pictures come out the same on each fill. large() works once
 * per database: a row in meta marks it as done, and that row is written in the same transaction as
 * the data. Its last data step is addNotifications(), which has no such marker and adds new rows
 * whenever it is called.
 */
#include "seed.h"

#include "auth.h"

#include <QDateTime>

namespace devserver::Seed {

namespace {

constexpr int kExtraUniversities = 5000;
constexpr int kLibraryNodes = 5000;
constexpr int kCourses = 5000;

// UTF-8 bytes, decoded with QString::fromUtf8 where they are used. The loops pick an entry by
// index modulo std::size, so the list may grow or shrink as long as one entry is left.
const char *const kSubjects[] = {"التفاضل والتكامل",    "الفيزياء العامة",  "الكيمياء العضوية",
                                 "البرمجة بلغة بايثون", "هياكل البيانات",   "الاقتصاد الجزئي",
                                 "مبادئ المحاسبة",      "الإحصاء التطبيقي", "الدارات الرقمية",
                                 "علم الأحياء الخلوي",  "Linear Algebra",   "Operating Systems"};
const char *const kTeacherNames[] = {"أحمد المدرب", "د. خالد العمري", "م. ليلى حداد", "د. سامر الخطيب"};

} // namespace

void addNotifications(ServerContext &ctx, int count) {
    // The student with the lowest id is the one served; without a student, or with a count of zero
    // or less, nothing is written.
    const auto student = ctx.db.one(
        QStringLiteral("SELECT id FROM members WHERE role = ? ORDER BY id LIMIT 1"), {roles::student});
    if (!student || count <= 0) return;
    const qint64 memberId = student->value(0).toLongLong();
    // Read once, so the spacing between rows is exact. This is the real clock, not ctx.now(), so
    // an offset set by test control does not move these dates.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        const QString subject = QString::fromUtf8(kSubjects[i % std::size(kSubjects)]);
        // Bodies of one and of two lines, a few long enough to be cut; one in three unread.
        QString body = QStringLiteral("تمت إضافة درس جديد إلى دورة %1.").arg(subject);
        if (i % 3 == 1)
            body += QStringLiteral(" شاهد الدرس الآن وأكمل التمارين المرفقة به قبل موعد الاختبار القادم.");
        // Both conditions can hold: for i = 16 (16 % 3 = 1, 16 % 7 = 2) the two-sentence text is
        // repeated four times, while i = 2 repeats just the short sentence.
        if (i % 7 == 2) body = body.repeated(4);
        // Higher numbers are older: i = 6 becomes number 7, dated one hour before start and unread
        // because 6 % 3 = 0. The index is widened to qint64 before the multiplication, so a very
        // large count cannot overflow int.
        ctx.db.exec(QStringLiteral("INSERT INTO notifications (member_id, title, body, is_read, created_at) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {memberId, QStringLiteral("إشعار رقم %1").arg(i + 1), body, i % 3 == 0 ? 0 : 1,
                     start.addSecs(-qint64(i) * 600).toString(Qt::ISODate)});
    }
}

void large(ServerContext &ctx) {
    if (ctx.db.one(QStringLiteral("SELECT value FROM meta WHERE key = 'large'")).has_value()) return;
    Database &db = ctx.db;
    Transaction transaction(db);
    const QString now = ctx.nowText();

    for (int i = 0; i < kExtraUniversities; ++i)
        db.insert(QStringLiteral("INSERT INTO universities (name, image, position) VALUES (?, ?, ?)"),
                  {QStringLiteral("جامعة رقم %1").arg(i + 1),
                   QStringLiteral("/uploads/seed/university-%1.jpg").arg(i % 4 + 1), 100 + i});

    // The rows added above start at position 100, so a university with a lower position wins here;
    // with equal positions the lower id does.
    const auto first = db.one(QStringLiteral("SELECT id FROM universities ORDER BY position, id LIMIT 1"));
    const qint64 universityId = first ? first->value(0).toLongLong() : 0;
    const qint64 collegeId = db.insert(
        QStringLiteral("INSERT INTO colleges (university_id, name, image, position) VALUES (?, ?, ?, ?)"),
        {universityId, QStringLiteral("قسم الاختبار الشامل"), QStringLiteral("/uploads/seed/college-1.jpg"),
         1000});

    // Every fifth subject comes in two versions; one in seven is free; one teacher in five has no picture.
    for (int i = 0; i < kCourses; ++i) {
        const QString subject = QString::fromUtf8(kSubjects[i % std::size(kSubjects)]);
        const int number = i / 2 + 1;
        const QString title = i % 5 < 2
                                  ? QStringLiteral("%1 %2 (%3)").arg(subject).arg(number).arg(2024 - i % 5)
                                  : QStringLiteral("%1 %2").arg(subject).arg(i + 1);
        const QString teacher = QString::fromUtf8(kTeacherNames[i % std::size(kTeacherNames)]);
        // Prices are text: "0" for free, otherwise 5 to 14, so i = 13 costs 5 + 3 = 8. The rows
        // share one created_at, which leaves position to tell their order.
        db.insert(QStringLiteral(
                      "INSERT INTO courses (title, description, featured_image, price, university_id, "
                      "college_id, teacher_name, teacher_image, position, created_at) VALUES (?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?)"),
                  {title, QVariant(), QStringLiteral("/uploads/seed/course-%1.jpg").arg(i % 8 + 1),
                   i % 7 == 0 ? QStringLiteral("0") : QString::number(5 + i % 10), universityId, collegeId,
                   teacher,
                   i % 5 == 4 ? QVariant()
                              : QVariant(QStringLiteral("/uploads/seed/teacher-%1.png").arg(i % 3 + 1)),
                   i, now});
    }

    // One library folder holding 5,000 entries: every tenth a folder, the rest files.
    const QVariant libraryTop = db.insert(
        QStringLiteral("INSERT INTO library_nodes (parent_id, title, type, url, position) VALUES (NULL, ?, "
                       "'folder', NULL, 1000)"),
        {QStringLiteral("مكتبة الاختبار الشامل")});
    // Indexes 0, 10, 20 and so on become folders, 500 in all; they have no url and get no children
    // here.
    for (int i = 0; i < kLibraryNodes; ++i) {
        const bool folder = i % 10 == 0;
        db.insert(
            QStringLiteral(
                "INSERT INTO library_nodes (parent_id, title, type, url, position) VALUES (?, ?, ?, ?, ?)"),
            {libraryTop,
             QStringLiteral("%1 %2").arg(QString::fromUtf8(kSubjects[i % std::size(kSubjects)])).arg(i + 1),
             folder ? QStringLiteral("folder") : QStringLiteral("file"),
             folder ? QVariant() : QVariant(QStringLiteral("/uploads/seed/summary.pdf")), i});
    }

    addNotifications(ctx, ctx.options.largeNotifications);
    // Written last and before the commit, so the marker and the data reach the database together.
    db.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('large', '1')"));
    transaction.commit();
}

} // namespace devserver::Seed
