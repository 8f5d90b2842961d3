#include "features/profile/models/learning_summary.h"

#include <QtMath>

LearningSummary LearningSummary::of(const QList<CourseProgress> &courses) {
    LearningSummary summary;
    if (courses.isEmpty()) return summary;
    double total = 0;
    for (const CourseProgress &course : courses) {
        total += course.ratio() * 100.0;
        if (course.isComplete()) ++summary.completedCourses;
    }
    summary.meanPercent = qRound(total / courses.size());
    return summary;
}
