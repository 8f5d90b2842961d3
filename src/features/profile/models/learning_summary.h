#pragma once

#include <QList>
#include <QSet>
#include <QString>

// How far the student is in one enrolled course: its own lessons and how many of them are ticked.
// Ticks of lessons that are not (or no longer) in the course's curriculum do not count.
struct CourseProgress {
    int lessons = 0;
    int ticked = 0;

    // `lessonIds` are the curriculum's lesson ids; `completedIds` the ticks, in decimal text form.
    static CourseProgress of(const QList<qint64> &lessonIds, const QSet<QString> &completedIds);

    // 0 to 100; a course without lessons is at 0.
    double percent() const { return lessons > 0 ? 100.0 * ticked / lessons : 0.0; }
    // Every lesson ticked. A course without lessons has nothing to complete and is not counted.
    bool isComplete() const { return lessons > 0 && ticked == lessons; }
};

// The figures of the profile's header band, from every enrolled course.
struct LearningSummary {
    int completedCourses = 0;
    int meanPercent = 0; // the mean of the courses' percentages, rounded; 0 without courses

    static LearningSummary of(const QList<CourseProgress> &courses);
    bool operator==(const LearningSummary &) const = default;
};
