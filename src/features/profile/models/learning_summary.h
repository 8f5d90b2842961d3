#pragma once

#include "features/catalogue/models/course_progress.h"

#include <QList>
#include <QSet>
#include <QString>

// The figures of the profile's header band, from every enrolled course.
struct LearningSummary {
    int completedCourses = 0;
    int meanPercent = 0; // the mean of the courses' percentages, rounded; 0 without courses

    static LearningSummary of(const QList<CourseProgress> &courses);
    bool operator==(const LearningSummary &) const = default;
};
