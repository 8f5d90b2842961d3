/*
 * Decodes a curriculum unit and its nested lessons from JSON. The unit decoder hands each list
 * entry to the lesson decoder, and an exception from there passes straight through, so one bad
 * lesson rejects the whole unit.
 */
#include "features/catalogue/models/course_unit_model.h"

#include "core/json/record_fields.h"

CourseLessonModel::CourseLessonModel(qint64 id, QString title, QString content)
    : m_id(id)
    , m_title(std::move(title))
    , m_content(std::move(content)) {}

CourseLessonModel CourseLessonModel::fromJson(const Json &object) {
    const QString what = QStringLiteral("lesson");
    json::requireObject(object, what);
    json::optionalInt(object, "order_index", what); // orders nothing here, but must be an integer
    return CourseLessonModel(json::requireInt(object, "id", what),
                             json::optionalText(object, "title", what).value_or(QString()),
                             json::optionalText(object, "content", what).value_or(QString()));
}

CourseUnitModel::CourseUnitModel(QString title, QList<CourseLessonModel> lessons)
    : m_title(std::move(title))
    , m_lessons(std::move(lessons)) {}

CourseUnitModel CourseUnitModel::fromJson(const Json &object) {
    const QString what = QStringLiteral("unit");
    json::requireObject(object, what);
    // The id is checked and then dropped: a unit must carry an integer id, but the record has no
    // place for it.
    json::requireInt(object, "id", what);
    json::optionalInt(object, "order_index", what);
    QList<CourseLessonModel> lessons;
    // A missing or null list gives a unit without lessons; any other value that is not an array is
    // an error.
    if (const auto it = object.find("lessons"); it != object.end() && !it->is_null()) {
        if (!it->is_array()) throw DecodeError(what + QStringLiteral(": \"lessons\" must be a list"));
        lessons.reserve(qsizetype(it->size()));
        for (const Json &lesson : *it)
            lessons.append(CourseLessonModel::fromJson(lesson));
    }
    // A missing title becomes an empty string, so the title accessor needs no optional.
    return CourseUnitModel(json::optionalText(object, "title", what).value_or(QString()), std::move(lessons));
}
