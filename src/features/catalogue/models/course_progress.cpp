/*
 * Counts how many lessons of a curriculum are ticked, and composes the Arabic text and subject for
 * sharing a course. Both counting overloads end in the same set-based count, and the share text
 * takes its title from the subject function, so the two agree.
 */
#include "features/catalogue/models/course_progress.h"

#include "features/catalogue/models/course_catalogue.h"

CourseProgress CourseProgress::of(const QList<qint64> &lessonIds, const QSet<QString> &completed) {
    CourseProgress progress;
    // A lesson listed twice is still one lesson.
    const QSet<qint64> lessons(lessonIds.cbegin(), lessonIds.cend());
    progress.total = int(lessons.size());
    // Walking the lessons rather than the ticks keeps done at or below total. Lessons 4, 4 and 7
    // with ticks "4" and "9" give total 2 and done 1.
    for (const qint64 id : lessons)
        if (completed.contains(QString::number(id))) ++progress.done;
    return progress;
}

// Flattens the units first, so a lesson that appears in two units also counts once.
CourseProgress CourseProgress::of(const QList<CourseUnitModel> &curriculum, const QSet<QString> &completed) {
    QList<qint64> lessonIds;
    for (const CourseUnitModel &unit : curriculum)
        for (const CourseLessonModel &lesson : unit.lessons())
            lessonIds.append(lesson.id());
    return of(lessonIds, completed);
}

namespace CourseTexts {

QString shareSubject(const std::optional<CourseModel> &course) {
    return course ? course->title() : kDefaultShareTitle;
}

QString shareText(const std::optional<CourseModel> &course, std::optional<qint64> courseId,
                  const QString &coursePage) {
    const QString teacher = course && course->teacherName() ? *course->teacherName() : kDefaultTeacher;
    // The order matters: once isFree() is false the price is present, so the last branch can
    // dereference it. A price that is not an amount is replaced by the unknown-price wording.
    // Without a course the free wording is used.
    const QString price = !course || course->isFree() ? kFreeNow
                          : !course->isPriceKnown()
                              ? CourseCatalogue::kUnknownPrice
                              : QStringLiteral("بسعر ") + *course->price() + QStringLiteral(" د.أ");
    const QString link = courseId ? coursePage + QString::number(*courseId) : QString();
    return QStringLiteral("🎓 تعرف على: *") + shareSubject(course) + QStringLiteral("*\n") +
           QStringLiteral("👨🏫 بواسطة: ") + teacher + QLatin1Char('\n') + QStringLiteral("💰 ") + price +
           QStringLiteral("\n\n") + QStringLiteral("🔗 شاهد تفاصيل الكورس هنا: ") + link;
}

} // namespace CourseTexts
