#include "features/profile/models/learning_summary.h"

#include <QtMath>

CourseProgress CourseProgress::of(const QList<qint64> &lessonIds, const QSet<QString> &completedIds) {
    CourseProgress progress;
    // A lesson listed twice is still one lesson.
    const QSet<qint64> lessons(lessonIds.cbegin(), lessonIds.cend());
    progress.lessons = int(lessons.size());
    for (const qint64 id : lessons)
        if (completedIds.contains(QString::number(id))) ++progress.ticked;
    return progress;
}

LearningSummary LearningSummary::of(const QList<CourseProgress> &courses) {
    LearningSummary summary;
    if (courses.isEmpty()) return summary;
    double total = 0;
    for (const CourseProgress &course : courses) {
        total += course.percent();
        if (course.isComplete()) ++summary.completedCourses;
    }
    summary.meanPercent = qRound(total / courses.size());
    return summary;
}
