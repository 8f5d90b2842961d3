#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

// One lesson of a curriculum: its title and the address of its video.
class CourseLessonModel {
public:
    CourseLessonModel(qint64 id, QString title, QString content);

    // Throws DecodeError without an integer "id", or when "title", "content" or "order_index"
    // hold a type the record cannot take.
    static CourseLessonModel fromJson(const Json &object);

    qint64 id() const { return m_id; }
    // The id as the enrolment state lists completed lessons.
    QString idText() const { return QString::number(m_id); }
    const QString &title() const { return m_title; }
    const QString &content() const { return m_content; }

    bool operator==(const CourseLessonModel &) const = default;

private:
    qint64 m_id;
    QString m_title;
    QString m_content;
};

// One unit (section) of a curriculum, its lessons in the order the server sent them.
class CourseUnitModel {
public:
    CourseUnitModel(QString title, QList<CourseLessonModel> lessons);

    static CourseUnitModel fromJson(const Json &object);

    const QString &title() const { return m_title; }
    const QList<CourseLessonModel> &lessons() const { return m_lessons; }

    bool operator==(const CourseUnitModel &) const = default;

private:
    QString m_title;
    QList<CourseLessonModel> m_lessons;
};
