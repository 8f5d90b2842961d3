/*
 * Fills the server's database with its starting rows, in two independent steps that each leave a
 * marker in the meta table. ensureBasics() writes the default settings and the desktop version row
 * once, then on each call brings the update address, checksum and version overrides in line with
 * the options. demo() runs once and builds a linked sample world of members, courses, enrolments,
 * library and payments from the constant tables below. Those tables refer to one another by array
 * index, and demo() turns the indexes into row ids as it inserts, so parents must be inserted
 * before their children.
 */
#include "seed.h"

#include "auth.h"
#include "file_store.h"

namespace devserver::Seed {

namespace {

// Shared by demoAccounts() and demo(), so the accounts reported to the caller carry the same
// phones as the member rows.
const char *const kDemoStudentPhone = "0790000001";
const char *const kDemoCaptainPhone = "0790000002";

// Keys are read as Latin-1 and must stay ASCII; values are read as UTF-8. The row order becomes
// the position column.
struct SettingRow {
    const char *key;
    const char *value;
};

// The platform's public addresses as the footer and contact page show them.
const SettingRow kDefaultSettings[] = {
    {"youtube", "https://www.youtube.com/@tilvara"},
    {"facebook", "https://www.facebook.com/tilvara"},
    {"whatsapp", "https://wa.me/962790000000"},
    {"instagram", "https://www.instagram.com/tilvara"},
    {"email", "support@tilvara.example"},
    {"phone", "0790000000"},
    {"twitter", "https://x.com/tilvara"},
    {"logo_url", "/uploads/seed/logo.png"},
};

// Only the presence of the marker row counts; its value is not looked at. Deleting the row makes
// the matching step run again.
bool alreadySeeded(ServerContext &ctx, const QString &key) {
    return ctx.db.one(QStringLiteral("SELECT value FROM meta WHERE key = ?"), {key}).has_value();
}

} // namespace

// Reads the passwords from the options, the same two fields demo() hashes into the member rows.
// Nothing is looked up in the database, so the list comes back whether or not demo() has run.
QList<DevServer::DemoAccount> demoAccounts(const DevServerOptions &options) {
    return {{roles::student, QString::fromLatin1(kDemoStudentPhone), options.demoStudentPassword},
            {roles::captain, QString::fromLatin1(kDemoCaptainPhone), options.demoCaptainPassword}};
}

void ensureBasics(ServerContext &ctx) {
    if (!alreadySeeded(ctx, QStringLiteral("basics"))) {
        // The rows and the marker share one transaction, so the marker is committed together with
        // the data it vouches for.
        Transaction transaction(ctx.db);
        int position = 0;
        // OR IGNORE keeps a setting that is already stored under the same key. position still
        // advances past it, so the numbers follow the table: youtube is 0 and logo_url is 7.
        for (const SettingRow &row : kDefaultSettings)
            ctx.db.exec(
                QStringLiteral("INSERT OR IGNORE INTO settings (key, value, position) VALUES (?, ?, ?)"),
                {QString::fromLatin1(row.key), QString::fromUtf8(row.value), position++});
        ctx.db.exec(QStringLiteral(
            "INSERT OR IGNORE INTO app_versions (platform, min_version, latest_version) VALUES "
            "('desktop', '1.0.0', '1.0.0')"));
        ctx.db.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('basics', '1')"));
        transaction.commit();
    }

    // The sample installer and its checksum, unless the feed points elsewhere.
    const QString installer = FileStore::ensureSampleInstaller(ctx);
    // Also serves below as the test for whether the feed still points at the local sample
    // installer.
    const QString ownUrl = QStringLiteral("/downloads/") + installer;
    // Fills only an unset address, so one stored by an earlier call, own or external, is kept.
    ctx.db.exec(
        QStringLiteral(
            "UPDATE app_versions SET update_url = ? WHERE platform = 'desktop' AND update_url IS NULL"),
        {ownUrl});
    // Runs on each call so the checksum follows the installer file as it is now. The update_url
    // condition keeps the sample's checksum away from a row that points to some other download.
    ctx.db.exec(
        QStringLiteral("UPDATE app_versions SET sha256 = ? WHERE platform = 'desktop' AND update_url = ?"),
        {FileStore::sha256OfDownload(ctx, installer), ownUrl});

    // An empty option means "leave the stored value". A column name cannot be a bound parameter,
    // so it is pasted into the SQL text; pass only literal names here. The value itself is bound.
    const auto override = [&](const char *column, const QString &value) {
        if (!value.isEmpty())
            ctx.db.exec(QStringLiteral("UPDATE app_versions SET %1 = ? WHERE platform = 'desktop'")
                            .arg(QString::fromLatin1(column)),
                        {value});
    };
    override("min_version", ctx.options.minVersion);
    override("latest_version", ctx.options.latestVersion);
    // The stored checksum describes the sample installer and would not fit a file at another
    // address, so it is cleared. This has to come after the checksum update above, which may just
    // have written it while the row still held the own address.
    if (!ctx.options.updateUrl.isEmpty() && ctx.options.updateUrl != ownUrl) {
        override("update_url", ctx.options.updateUrl);
        ctx.db.exec(QStringLiteral("UPDATE app_versions SET sha256 = NULL WHERE platform = 'desktop'"));
    }
}

namespace {

// One row of the course table. The price is kept as a string so that its spelling survives, as in
// "10" and "10.0". A null description is stored as NULL.
struct CourseSeed {
    const char *title;
    const char *price; // the JSON literal answered for the course
    int college;       // index into the colleges created below (0-based)
    int teacher;       // 0: the demo instructor, 1 and 2: sample teachers, -1: no teacher record, -2: no name
                       // either
    const char *description;
};

// CollegeSeed::university is an index into this array, so changing the order here moves colleges
// to another university.
const char *const kUniversities[] = {"الجامعة الأردنية", "جامعة العلوم والتكنولوجيا", "جامعة اليرموك",
                                     "الجامعة الهاشمية"};

// The name alone does not identify a college, since several universities share one; the position
// in kColleges does, and CourseSeed::college relies on it.
struct CollegeSeed {
    int university;
    const char *name;
};

// Add new rows at the end: inserting one in the middle would shift the colleges of the courses
// that follow. Each university index must be valid in kUniversities.
const CollegeSeed kColleges[] = {
    {0, "كلية الهندسة"},
    {0, "كلية العلوم"},
    {0, "كلية الطب"},
    {0, "كلية تكنولوجيا المعلومات"},
    {1, "كلية الهندسة"},
    {1, "كلية الصيدلة"},
    {1, "كلية الحاسوب"},
    {2, "كلية الآداب"},
    {2, "كلية الاقتصاد والعلوم الإدارية"},
    {2, "كلية العلوم"},
    {3, "كلية الهندسة"},
    {3, "كلية العلوم"},
};

// Order matters beyond display. demo() uses entry 0 for the broken lessons, the progress rows and
// an announcement, and entries 0 and 2 for the demo student's enrolments. Titles may repeat, as
// "Calculus (2024)" does at entries 0 and 28, so refer to courses by index.
const CourseSeed kCourses[] = {
    {"Calculus (2024)", "7.5", 0, 0, "شرح كامل لمادة التفاضل والتكامل مع حل أسئلة السنوات السابقة."},
    {"Calculus (2023)", "5", 0, 0, "النسخة السابقة من دورة التفاضل والتكامل."},
    {"Physics", "10", 0, 1, "الفيزياء العامة 1: الحركة والقوى والطاقة."},
    {"الرسم الهندسي", "0", 0, 2, "مقدمة مجانية في الرسم الهندسي."},
    {"الكيمياء العامة (الميد)", "5", 1, 1, "تحضير شامل لامتحان منتصف الفصل."},
    {"الكيمياء العامة (الفاينل)", "5", 1, 1, "تحضير شامل للامتحان النهائي."},
    {"الأحياء الخلوية", "6", 1, 2, nullptr},
    {"Linear Algebra", "8", 1, 0, "المصفوفات والفضاءات المتجهة والقيم الذاتية."},
    {"علم التشريح", "12", 2, 1, "أساسيات علم التشريح لطلاب السنة الأولى."},
    {"علم وظائف الأعضاء", "12", 2, 2, nullptr},
    {"Programming 1 (C++)", "10.0", 3, 0, "البرمجة بلغة C++ من الصفر."},
    {"Data Structures (2024)", "9", 3, 0, "هياكل البيانات والخوارزميات."},
    {"Data Structures (2022)", "6", 3, 0, "النسخة السابقة من هياكل البيانات."},
    {"قواعد البيانات", "0", 3, -1, "مقدمة مجانية في قواعد البيانات العلائقية."},
    {"الدارات الكهربائية", "8", 4, 1, nullptr},
    {"الإحصاء الهندسي", "6", 4, 2, "الاحتمالات والإحصاء للمهندسين."},
    {"الكيمياء الصيدلانية", "11", 5, 1, nullptr},
    {"علم الأدوية (الميد)", "7", 5, 2, nullptr},
    {"علم الأدوية (الفاينل)", "7", 5, 2, nullptr},
    {"Discrete Mathematics", "7.5", 6, 0, "المنطق والمجموعات والعلاقات والرسوم البيانية."},
    {"نظم التشغيل", "9", 6, 1, nullptr},
    {"اللغة العربية 101", "0", 7, 2, "مهارات اللغة العربية الجامعية."},
    {"مهارات الاتصال باللغة الإنجليزية", "4", 7, 1, nullptr},
    {"مبادئ المحاسبة 1", "6", 8, 2, "القيود والدفاتر والقوائم المالية."},
    {"مبادئ الاقتصاد الجزئي", "6", 8, 1, nullptr},
    {"Calculus 2 (2024)", "7.5", 9, 0, "التكامل بالأجزاء والمتسلسلات."},
    {"الفيزياء الحديثة", "9", 9, 1, nullptr},
    {"الميكانيك الهندسي", "8", 10, 2, nullptr},
    {"Calculus (2024)", "6", 11, 0, "التفاضل والتكامل لطلاب كلية العلوم."},
    {"الكيمياء التحليلية", "7", 11, 1, nullptr},
    {"مقدمة في الإحصاء", "0", 0, -2, "درس تمهيدي مجاني بلا اسم مدرّس."},
};

// Name and image are used twice: in the member row, and copied into the courses the teacher gives.
struct TeacherSeed {
    const char *name;
    const char *image;
};

// The demo instructor first; the other two are teachers who do not sign in.
const TeacherSeed kTeachers[] = {
    {"أحمد المدرب", "/uploads/seed/teacher-1.png"},
    {"د. خالد العمري", "/uploads/seed/teacher-2.png"},
    {"م. ليلى حداد", "/uploads/seed/teacher-3.png"},
};

// The index of a name decides its username, phone, enrolment courses and dates in demo(), so
// reordering reshuffles that data.
const char *const kSampleStudents[] = {"محمد علي",  "نور الهدى",  "يوسف خالد",   "ريم سعيد",
                                       "عمر حسن",   "دانا محمود", "زيد إبراهيم", "سلمى يوسف",
                                       "حمزة أحمد", "لين فارس",   "طارق نبيل",   "هبة سليمان"};

// A null name or description is stored as NULL, giving clients a comment with a missing author or
// subtitle to handle. The message must be set.
struct CommentSeed {
    const char *name;
    const char *description;
    const char *message;
};

const CommentSeed kComments[] = {
    {"محمد علي", "طالب هندسة - الجامعة الأردنية", "شرح ممتاز ومنظم، ساعدني كثيراً في مادة التفاضل والتكامل."},
    {"نور الهدى", "طالبة صيدلة", "أفضل منصة للتحضير للامتحانات، المحتوى واضح والأسئلة شاملة."},
    {"يوسف خالد", "طالب تكنولوجيا معلومات", "دورة البرمجة رائعة وفهمت فيها أساسيات C++ بسهولة."},
    {"ريم سعيد", nullptr, "خدمة الدعم سريعة والبطاقات تصل بسرعة."},
    {nullptr, "زائر / طالب", "تجربة جميلة، أتمنى إضافة مواد أكثر لكلية الآداب."},
};

// Folders and files share this shape; folders have a null url, stored as NULL.
struct LibrarySeed {
    int parent; // index of the parent entry, -1 for the top level
    const char *title;
    const char *type;
    const char *url;
};

// A parent must stand above its children, because demo() looks up the parent's row id while
// inserting the child. Entry 4, for example, names parent 3, whose id is already known by then.
// The trailing numbers are the indexes to use as parent.
const LibrarySeed kLibrary[] = {
    {-1, "الملخصات", "folder", nullptr},                                      // 0
    {0, "الفيزياء", "folder", nullptr},                                       // 1
    {1, "ملخص الفيزياء العامة", "file", "/uploads/seed/summary.pdf"},         // 2
    {0, "الرياضيات", "folder", nullptr},                                      // 3
    {3, "ملخص التفاضل والتكامل", "file", "/uploads/seed/worksheet.pdf"},      // 4
    {-1, "أوراق العمل", "folder", nullptr},                                   // 5
    {5, "ورقة عمل: التفاضل", "file", "/uploads/seed/worksheet.pdf"},          // 6
    {5, "ورقة عمل: قوانين نيوتن", "file", "/uploads/seed/summary.pdf"},       // 7
    {-1, "أسئلة السنوات السابقة", "folder", nullptr},                         // 8
    {8, "2023", "folder", nullptr},                                           // 9
    {9, "امتحان الفيزياء النهائي 2023", "file", "/uploads/seed/summary.pdf"}, // 10
    {8, "2024", "folder", nullptr},                                           // 11
    {-1, "الدوسيات", "folder", nullptr},                                      // 12
    {12, "كلية الهندسة", "folder", nullptr},                                  // 13
    {13, "السنة الأولى", "folder", nullptr},                                  // 14
    {14, "دوسية الرسم الهندسي", "file", "/uploads/seed/worksheet.pdf"},       // 15
    {-1, "دليل الطالب", "file", "/uploads/seed/summary.pdf"},                 // 16
};

// demo() makes at most 3 units per course and 4 lessons per unit, which is exactly what the two
// title arrays hold. Raising either count needs more titles, or the index runs past the end.
const char *const kUnitTitles[] = {"الوحدة الأولى: المقدمة", "الوحدة الثانية: الأساسيات",
                                   "الوحدة الثالثة: التطبيقات"};
const char *const kLessonTitles[] = {"تعريف المفاهيم", "أمثلة محلولة", "تمارين", "مراجعة سريعة"};
// Lesson videos of 20, 45 and 75 seconds, in turn; one lesson of the first course points to a
// video that is not there, to show the player's error.
const char *const kLessonVideos[] = {"/uploads/seed/lesson-1.mp4", "/uploads/seed/lesson-2.mp4",
                                     "/uploads/seed/lesson-3.mp4"};
// Parallel to kLessonVideos: the same index picks a video and its length.
const int kLessonSeconds[] = {20, 45, 75};
const char *const kMissingVideo = "/uploads/seed/lesson-missing.mp4";

} // namespace

// Creates the sample data once. The marker is checked before the transaction opens and written as
// its last statement, so a later call returns at once instead of inserting the members and courses
// again.
void demo(ServerContext &ctx) {
    if (alreadySeeded(ctx, QStringLiteral("demo"))) return;
    Database &db = ctx.db;
    Transaction transaction(db);
    // One reading of the clock serves the whole run, so the distances between the seeded dates are
    // exact.
    const QDateTime now = ctx.now();
    const QString nowText = ServerContext::isoText(now);
    // Counts back from now in days plus optional minutes: daysAgo(0, 40) is forty minutes ago and
    // daysAgo(3) is three full days.
    const auto daysAgo = [&](int days, int minutes = 0) {
        return ServerContext::isoText(now.addDays(-days).addSecs(-60 * minutes));
    };
    const int rounds = ctx.options.passwordIterations;

    const qint64 studentId = db.insert(
        QStringLiteral("INSERT INTO members (username, name, phone, password_hash, role, status, university, "
                       "governorate, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("student"), QStringLiteral("سارة الطالبة"), QString::fromLatin1(kDemoStudentPhone),
         hashPassword(ctx.options.demoStudentPassword, rounds), roles::student, statuses::active,
         QStringLiteral("الجامعة الأردنية"), QStringLiteral("عمان"), daysAgo(200)});
    // Kept in the order of kTeachers, with the demo instructor at 0, because CourseSeed::teacher
    // indexes both lists.
    QList<qint64> teacherIds;
    teacherIds.append(db.insert(
        QStringLiteral(
            "INSERT INTO members (username, name, phone, password_hash, role, status, photo, specialty, bio, "
            "university, governorate, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("captain"), QString::fromUtf8(kTeachers[0].name),
         QString::fromLatin1(kDemoCaptainPhone), hashPassword(ctx.options.demoCaptainPassword, rounds),
         roles::captain, statuses::active, QString::fromLatin1(kTeachers[0].image),
         QStringLiteral("الرياضيات"), QStringLiteral("مدرس رياضيات بخبرة عشر سنوات في تدريس طلاب الجامعات."),
         QStringLiteral("الجامعة الأردنية"), QStringLiteral("عمان"), daysAgo(400)}));
    // Starts at 1 because entry 0 was inserted above with its fuller profile. The bound is written
    // out, so another row in kTeachers also needs it raised. Usernames and phones take the index:
    // teacher1 gets 0799000001.
    for (int i = 1; i < 3; ++i) {
        teacherIds.append(db.insert(
            QStringLiteral(
                "INSERT INTO members (username, name, phone, password_hash, role, status, photo, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("teacher%1").arg(i), QString::fromUtf8(kTeachers[i].name),
             QStringLiteral("079900000%1").arg(i), lockedPasswordHash, roles::teacher, statuses::active,
             QString::fromLatin1(kTeachers[i].image), daysAgo(400)}));
    }

    QList<qint64> universityIds;
    for (int i = 0; i < int(std::size(kUniversities)); ++i)
        universityIds.append(
            db.insert(QStringLiteral("INSERT INTO universities (name, image, position) VALUES (?, ?, ?)"),
                      {QString::fromUtf8(kUniversities[i]),
                       QStringLiteral("/uploads/seed/university-%1.jpg").arg(i + 1), i}));
    // Twelve colleges share six pictures through i % 6 + 1, so college 7 shows college-2.jpg.
    // Positions run on across universities instead of restarting in each.
    QList<qint64> collegeIds;
    for (int i = 0; i < int(std::size(kColleges)); ++i)
        collegeIds.append(db.insert(
            QStringLiteral("INSERT INTO colleges (university_id, name, image, position) VALUES (?, ?, ?, ?)"),
            {universityIds[kColleges[i].university], QString::fromUtf8(kColleges[i].name),
             QStringLiteral("/uploads/seed/college-%1.jpg").arg(i % 6 + 1), i}));

    QList<qint64> courseIds;
    // Lesson ids per course, in unit and lesson order and parallel to courseIds; the progress rows
    // below pick from it.
    QList<QList<qint64>> courseLessons;
    for (int i = 0; i < int(std::size(kCourses)); ++i) {
        const CourseSeed &c = kCourses[i];
        // Guards the lookups in teacherIds and kTeachers, which a negative index would break. Both
        // negative codes leave teacher_id and teacher_image NULL; -1 still gets the team's name,
        // as course 13 does, while -2 has no name, as course 30.
        const bool hasTeacher = c.teacher >= 0;
        // The university is taken from the course's college, so the two columns cannot disagree.
        // Some gaps are deliberate variety: courses 8, 17 and 26 have no featured image, and 6, 20
        // and 27 have a teacher but no teacher image. Dates run from 300 days ago for course 0 to
        // 270 for course 30, so later entries are newer.
        const qint64 id = db.insert(
            QStringLiteral(
                "INSERT INTO courses (title, description, featured_image, price, university_id, college_id, "
                "teacher_id, teacher_name, teacher_image, position, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, "
                "?, "
                "?, ?, ?)"),
            {QString::fromUtf8(c.title),
             c.description ? QVariant(QString::fromUtf8(c.description)) : QVariant(),
             i % 9 == 8 ? QVariant() : QVariant(QStringLiteral("/uploads/seed/course-%1.jpg").arg(i % 8 + 1)),
             QString::fromLatin1(c.price), universityIds[kColleges[c.college].university],
             collegeIds[c.college], hasTeacher ? QVariant(teacherIds[c.teacher]) : QVariant(),
             hasTeacher        ? QVariant(QString::fromUtf8(kTeachers[c.teacher].name))
             : c.teacher == -2 ? QVariant() // a course whose teacher has no name at all
                               : QVariant(QStringLiteral("فريق تيلفارا")),
             hasTeacher && i % 7 != 6 ? QVariant(QString::fromLatin1(kTeachers[c.teacher].image))
                                      : QVariant(),
             i, daysAgo(300 - i)});
        courseIds.append(id);
        QList<qint64> lessons;
        // Even-numbered courses get 2 units, odd-numbered ones 3.
        const int units = 2 + i % 2;
        for (int u = 0; u < units; ++u) {
            const qint64 unitId = db.insert(
                QStringLiteral("INSERT INTO units (course_id, title, order_index) VALUES (?, ?, ?)"),
                {id, QString::fromUtf8(kUnitTitles[u]), u + 1});
            // Gives 2 to 4 lessons. Course 0 gets 2 in its first unit and 3 in its second, 5 in
            // total; the two special cases below need that third lesson to exist.
            const int count = 2 + (i + u) % 3;
            for (int l = 0; l < count; ++l) {
                // One lesson without a video: the player falls back to its placeholder.
                const bool noVideo = i == 0 && u == 1 && l == 1;
                // Only the address is replaced; the lesson keeps the ordinary length for its
                // place, here (1 + 2) % 3 = 0, so 20 seconds.
                const bool missing = i == 0 && u == 1 && l == 2;
                const QString video = noVideo   ? QString()
                                      : missing ? QString::fromLatin1(kMissingVideo)
                                                : QString::fromLatin1(kLessonVideos[(u + l) % 3]);
                // The video address goes into the content column. The same (u + l) % 3 picks video
                // and duration, so the stored length fits the file; the lesson without a video
                // gets 10 seconds.
                lessons.append(db.insert(
                    QStringLiteral(
                        "INSERT INTO lessons (unit_id, title, content, order_index, duration_seconds) VALUES "
                        "(?, ?, ?, ?, ?)"),
                    {unitId, QString::fromUtf8(kLessonTitles[l]), video, l + 1,
                     noVideo ? 10 : kLessonSeconds[(u + l) % 3]}));
            }
        }
        courseLessons.append(lessons);
    }

    // Enrolments: the demo student in two courses (one of the demo instructor's), and sample
    // students in the instructor's courses over the past months for the dashboard.
    const auto enroll = [&](qint64 memberId, int course, const QString &at) {
        // Takes an index into kCourses, not a row id, and copies the course's price into the
        // enrolment. OR IGNORE drops a row that would break a uniqueness rule instead of failing
        // the whole seed.
        db.exec(
            QStringLiteral(
                "INSERT OR IGNORE INTO enrollments (member_id, course_id, coupon_code, price, enrolled_at) "
                "VALUES (?, ?, NULL, ?, ?)"),
            {memberId, courseIds[course], QString::fromLatin1(kCourses[course].price), at});
    };
    enroll(studentId, 0, daysAgo(20));
    enroll(studentId, 2, daysAgo(45));
    // Marks the first 3 of course 0's 5 lessons as done, 10, 9 and 8 days ago, which is after the
    // enrolment 20 days ago. The third one is the opening lesson of the second unit.
    for (int l = 0; l < 3; ++l)
        db.exec(
            QStringLiteral(
                "INSERT INTO lesson_progress (member_id, course_id, lesson_id, completed_at) VALUES (?, ?, "
                "?, ?)"),
            {studentId, courseIds[0], courseLessons[0][l], daysAgo(10 - l)});

    // Holds indexes into kCourses, as enroll() expects. Nine courses have teacher 0; the list must
    // not be empty, since its size is the divisor below.
    QList<int> captainCourses;
    for (int i = 0; i < int(std::size(kCourses)); ++i) {
        if (kCourses[i].teacher == 0) captainCourses.append(i);
    }
    // Phones use s + 10 to keep the suffix at two digits, from 0798000010 to 0798000021. The
    // accounts are dated 250 days back, before the earliest enrolment given to them.
    for (int s = 0; s < int(std::size(kSampleStudents)); ++s) {
        const qint64 id = db.insert(
            QStringLiteral(
                "INSERT INTO members (username, name, phone, password_hash, role, status, created_at) VALUES "
                "(?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("sample%1").arg(s + 1), QString::fromUtf8(kSampleStudents[s]),
             QStringLiteral("07980000%1").arg(s + 10), lockedPasswordHash, roles::student, statuses::active,
             daysAgo(250)});
        // Two enrolments each, spread over the last eight months, several in the last 30 days.
        enroll(id, captainCourses[s % captainCourses.size()], daysAgo((s * 19) % 240 + 1, s * 37));
        // The offset of 3 in a list of nine always gives a course other than the first one. The
        // days cycle through 1, 8, 15 and 22, so these fall within the last 30 days, while the
        // first enrolments reach back to 210 days for s = 11.
        enroll(id, captainCourses[(s + 3) % captainCourses.size()], daysAgo((s * 7) % 28 + 1, s * 11));
    }

    // The seeded enrolments leave coupon_code NULL, so none of them refers to these codes.
    const char *const kCoupons[] = {"TLV-DEMO-0001", "TLV-DEMO-0002", "TLV-DEMO-0003"};
    for (const char *code : kCoupons)
        db.exec(
            QStringLiteral("INSERT INTO coupons (code, coupon_type, amount, created_at) VALUES (?, ?, ?, ?)"),
            {QString::fromLatin1(code), QStringLiteral("بطاقة 10 دنانير"), QStringLiteral("10"), nowText});

    // active is text and is stored as written, so the table holds "1", "true" and "0" side by
    // side. A null icon becomes NULL.
    struct MethodSeed {
        const char *name;
        const char *details;
        const char *icon;
        const char *active;
    };
    const MethodSeed methods[] = {
        // Icons of every kind a client meets: a server path, a full address (the server's own,
        // written in when answered), none at all; and one method that is not offered.
        {"كليك (CliQ)", "TILVARA.EDU", "/uploads/seed/payment-1.png", "1"},
        {"زين كاش", "0790000000", "{origin}/uploads/seed/payment-2.png", "true"},
        {"إي فواتيركم", "TILVARA-EDU-001", nullptr, "1"},
        {"أورنج موني", "0770000000", "/uploads/seed/payment-3.png", "0"},
    };
    for (int i = 0; i < int(std::size(methods)); ++i)
        db.exec(QStringLiteral(
                    "INSERT INTO payment_methods (name, details, icon, is_active, position) VALUES (?, ?, ?, "
                    "?, ?)"),
                {QString::fromUtf8(methods[i].name), QString::fromLatin1(methods[i].details),
                 methods[i].icon ? QVariant(QString::fromLatin1(methods[i].icon)) : QVariant(),
                 QString::fromLatin1(methods[i].active), i});

    // Dates go from 30 days ago for the first comment to 26 for the last, so later entries are
    // newer.
    for (int i = 0; i < int(std::size(kComments)); ++i) {
        const CommentSeed &c = kComments[i];
        db.exec(QStringLiteral(
                    "INSERT INTO comments (name, description, message, source, created_at) VALUES (?, ?, ?, "
                    "'website', ?)"),
                {c.name ? QVariant(QString::fromUtf8(c.name)) : QVariant(),
                 c.description ? QVariant(QString::fromUtf8(c.description)) : QVariant(),
                 QString::fromUtf8(c.message), daysAgo(30 - i)});
    }

    // Grows in step with the loop, so libraryIds[n] is the row id of kLibrary[n] for each entry
    // already inserted. Top-level entries, with parent -1, get a NULL parent_id.
    QList<qint64> libraryIds;
    for (int i = 0; i < int(std::size(kLibrary)); ++i) {
        const LibrarySeed &node = kLibrary[i];
        libraryIds.append(db.insert(
            QStringLiteral(
                "INSERT INTO library_nodes (parent_id, title, type, url, position) VALUES (?, ?, ?, ?, ?)"),
            {node.parent < 0 ? QVariant() : QVariant(libraryIds[node.parent]), QString::fromUtf8(node.title),
             QString::fromLatin1(node.type), node.url ? QVariant(QString::fromLatin1(node.url)) : QVariant(),
             i}));
    }

    // Titles and bodies hold Arabic text and must be read as UTF-8; Latin-1 would turn each byte
    // into a character of its own.
    const auto notify = [&](qint64 member, const char *title, const char *body, bool read,
                            const QString &at) {
        db.exec(
            QStringLiteral(
                "INSERT INTO notifications (member_id, title, body, is_read, created_at) VALUES (?, ?, ?, ?, "
                "?)"),
            {member, QString::fromUtf8(title), QString::fromUtf8(body), read ? 1 : 0, at});
    };
    notify(studentId, "مرحباً بك في تيلفارا", "ابدأ رحلتك التعليمية بتصفح الجامعات والأقسام.", true,
           daysAgo(30));
    notify(studentId, "درس جديد", "تمت إضافة درس جديد إلى دورة Calculus (2024).", false, daysAgo(1));
    notify(studentId, "تذكير", "لا تنسَ إكمال دروسك لهذا الأسبوع.", false, daysAgo(0, 40));
    // The texts agree with other seeded rows: Linear Algebra is one of this instructor's courses,
    // and the transfer notice is dated 40 days ago like the completed withdrawal below. Change
    // them together.
    notify(teacherIds[0], "مشترك جديد", "اشترك طالب جديد في دورة Linear Algebra.", false, daysAgo(2));
    notify(teacherIds[0], "تم تحويل الأرباح", "تم تحويل طلب السحب الخاص بك بنجاح.", true, daysAgo(40));

    db.exec(
        QStringLiteral(
            "INSERT INTO announcements (teacher_id, course_id, title, content, created_at) VALUES (?, ?, ?, "
            "?, ?)"),
        {teacherIds[0], courseIds[0], QStringLiteral("موعد المراجعة النهائية"),
         QStringLiteral("جلسة مراجعة مباشرة يوم الخميس القادم الساعة الثامنة مساءً."), daysAgo(3)});
    // A NULL course_id makes this announcement belong to the teacher without being tied to a
    // course, unlike the one above.
    db.exec(
        QStringLiteral(
            "INSERT INTO announcements (teacher_id, course_id, title, content, created_at) VALUES (?, NULL, "
            "?, ?, ?)"),
        {teacherIds[0], QStringLiteral("أهلاً بكم"), QStringLiteral("أهلاً بجميع الطلاب في الفصل الجديد!"),
         daysAgo(60)});

    // Amounts are whole cents, so 2000 stands for 20.00. The three calls below give the demo
    // instructor one withdrawal in each of three states.
    const auto withdrawal = [&](qint64 cents, const char *method, const char *status, int days) {
        db.exec(QStringLiteral(
                    "INSERT INTO withdrawals (teacher_id, amount_cents, method, account_details, status, "
                    "created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                {teacherIds[0], cents, QString::fromUtf8(method), QStringLiteral("JO00 0000 0000 0000"),
                 QString::fromLatin1(status), daysAgo(days)});
    };
    withdrawal(2000, "تحويل بنكي", "completed", 40);
    withdrawal(1500, "زين كاش", "rejected", 25);
    withdrawal(500, "كليك (CliQ)", "pending", 5);

    // Has to stay inside the transaction: committed apart from the data, the marker could exist
    // without the rows, or the rows without it.
    db.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('demo', '1')"));
    transaction.commit();
}

} // namespace devserver::Seed
