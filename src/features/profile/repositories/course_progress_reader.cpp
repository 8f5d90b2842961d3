#include "features/profile/repositories/course_progress_reader.h"

#include "core/api/api_consumer.h"
#include "core/json/json.h"

namespace {

qint64 requiredId(const Json &object, const char *what) {
    if (!object.is_object())
        throw DecodeError(QStringLiteral("%1: expected an object").arg(QLatin1String(what)));
    const std::optional<qint64> id = json::optInt(object, "id");
    if (!id) throw DecodeError(QStringLiteral("%1: \"id\" is not an integer").arg(QLatin1String(what)));
    return *id;
}

QString coursePath(const char *prefix, qint64 courseId, const char *tail = "") {
    return QLatin1String(prefix) + QString::number(courseId) + QLatin1String(tail);
}

} // namespace

CourseProgressReader::CourseProgressReader(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<QList<qint64>> CourseProgressReader::enrolledCourseIds() {
    const Json answer = co_await m_api->get(QStringLiteral("course-enrollments/my-courses"));
    QList<qint64> ids;
    if (!answer.is_array()) co_return ids;
    for (const Json &course : answer) {
        const qint64 id = requiredId(course, "course");
        if (!ids.contains(id)) ids.append(id);
    }
    co_return ids;
}

QCoro::Task<QList<qint64>> CourseProgressReader::lessonIds(qint64 courseId) {
    const Json answer = co_await m_api->get(coursePath("courses/", courseId, "/curriculum"));
    QList<qint64> ids;
    if (!answer.is_object()) throw DecodeError(QStringLiteral("curriculum: expected an object"));
    const auto units = answer.find("units");
    if (units == answer.end() || units->is_null()) co_return ids;
    if (!units->is_array()) throw DecodeError(QStringLiteral("curriculum: \"units\" is not a list"));
    for (const Json &unit : *units) {
        requiredId(unit, "unit");
        const auto lessons = unit.find("lessons");
        if (lessons == unit.end() || lessons->is_null()) continue;
        if (!lessons->is_array()) throw DecodeError(QStringLiteral("unit: \"lessons\" is not a list"));
        for (const Json &lesson : *lessons)
            ids.append(requiredId(lesson, "lesson"));
    }
    co_return ids;
}

QCoro::Task<QSet<QString>> CourseProgressReader::completedLessonIds(qint64 courseId) {
    const Json answer = co_await m_api->get(coursePath("course-enrollments/check/", courseId));
    QSet<QString> ids;
    if (!answer.is_object()) co_return ids;
    const auto enrolled = answer.find("enrolled");
    if (enrolled == answer.end() || !enrolled->is_boolean() || !enrolled->get<bool>()) co_return ids;
    const auto completed = answer.find("completed_lesson_ids");
    if (completed == answer.end() || !completed->is_array()) co_return ids;
    for (const Json &id : *completed)
        if (id.is_number_integer() || id.is_string()) ids.insert(json::textOf(id));
    co_return ids;
}

QCoro::Task<LearningSummary> CourseProgressReader::summary() {
    QList<CourseProgress> courses;
    const QList<qint64> ids = co_await enrolledCourseIds();
    for (const qint64 id : ids) {
        const QList<qint64> lessons = co_await lessonIds(id);
        const QSet<QString> ticked = co_await completedLessonIds(id);
        courses.append(CourseProgress::of(lessons, ticked));
    }
    co_return LearningSummary::of(courses);
}
