/*
 * Sums the courses' ratios and turns their mean into a percentage once, at the end; an empty list
 * returns early, before the division.
 */
#include "features/profile/models/learning_summary.h"

#include "core/localization/arabic_count.h"

LearningSummary LearningSummary::of(const QList<CourseProgress> &courses) {
    LearningSummary summary;
    if (courses.isEmpty()) return summary;
    double total = 0;
    for (const CourseProgress &course : courses) {
        total += course.ratio();
        if (course.isComplete()) ++summary.completedCourses;
    }
    summary.meanPercent = ArabicCount::percent(total / courses.size());
    return summary;
}
