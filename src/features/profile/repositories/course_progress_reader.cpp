/*
 * Collects each enrolled course's lesson ids and ticks, one course after another, and leaves the
 * arithmetic to CourseProgress and LearningSummary.
 */
#include "features/profile/repositories/course_progress_reader.h"

CourseProgressReader::CourseProgressReader(std::shared_ptr<ApiConsumer> api)
    : m_courses(std::move(api)) {}

QCoro::Task<QList<qint64>> CourseProgressReader::enrolledCourseIds() {
    QList<qint64> ids;
    for (const CourseModel &course : co_await m_courses.getMyCourses()) {
        // Keeps the first appearance only: a course listed twice would otherwise weigh twice in
        // the figures.
        if (!ids.contains(course.id())) ids.append(course.id());
    }
    co_return ids;
}

QCoro::Task<QList<qint64>> CourseProgressReader::lessonIds(qint64 courseId) {
    QList<qint64> ids;
    for (const CourseUnitModel &unit : co_await m_courses.getCourseCurriculum(courseId)) {
        for (const CourseLessonModel &lesson : unit.lessons())
            ids.append(lesson.id());
    }
    co_return ids;
}

QCoro::Task<QSet<QString>> CourseProgressReader::completedLessonIds(qint64 courseId) {
    const EnrollmentState state = co_await m_courses.readEnrollment(courseId);
    // Not enrolled and enrolled without a tick list both end as an empty set, so the caller cannot
    // tell them apart.
    if (!state.enrolled) co_return QSet<QString>();
    co_return state.completedLessonIds.value_or(QSet<QString>());
}

QCoro::Task<LearningSummary> CourseProgressReader::summary() {
    QList<CourseProgress> courses;
    const QList<qint64> ids = co_await enrolledCourseIds();
    // An exception from either await leaves the coroutine here, before the figures are made from
    // the courses read so far.
    for (const qint64 id : ids) {
        const QList<qint64> lessons = co_await lessonIds(id);
        const QSet<QString> ticked = co_await completedLessonIds(id);
        courses.append(CourseProgress::of(lessons, ticked));
    }
    co_return LearningSummary::of(courses);
}
