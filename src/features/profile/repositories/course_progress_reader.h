#pragma once

#include "features/catalogue/repositories/courses_repository.h"
#include "features/profile/models/learning_summary.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class ApiConsumer;

// Reads what the profile's learning figures are made of: the enrolled courses, each course's
// curriculum and the student's ticks in it, through the course endpoints' repository.
class CourseProgressReader {
public:
    explicit CourseProgressReader(std::shared_ptr<ApiConsumer> api);

    // The ids of the enrolled courses ("course-enrollments/my-courses"); no list gives none.
    QCoro::Task<QList<qint64>> enrolledCourseIds();
    // The ids of the lessons of a course's curriculum, in every unit.
    QCoro::Task<QList<qint64>> lessonIds(qint64 courseId);
    // The ticked lesson ids of a course, in decimal text form; none when not enrolled.
    QCoro::Task<QSet<QString>> completedLessonIds(qint64 courseId);

    // The figures over every enrolled course. Fails when any of the answers fails or cannot be read:
    // a figure made from part of the courses would be wrong.
    QCoro::Task<LearningSummary> summary();

private:
    CoursesRepository m_courses;
};
