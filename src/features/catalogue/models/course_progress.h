#pragma once

#include "core/localization/arabic_count.h"
#include "features/catalogue/models/course_model.h"
#include "features/catalogue/models/course_unit_model.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// How far a student is in a course: the ticked lessons of its curriculum against all of them.
// Only ids of this curriculum's lessons count, each once; a ticked id that belongs to no lesson
// here (a lesson since removed) is kept by the caller but never pushes the figure past 100 %.
struct CourseProgress {
    int done = 0;
    int total = 0;

    // `completed` holds lesson ids in their decimal text form.
    static CourseProgress of(const QList<qint64> &lessonIds, const QSet<QString> &completed);
    static CourseProgress of(const QList<CourseUnitModel> &curriculum, const QSet<QString> &completed);

    double ratio() const { return total > 0 ? double(done) / double(total) : 0.0; }
    // The ratio in whole percent, as every page rounds it (ArabicCount::percent): 1 of 6 -> 17.
    int percent() const { return ArabicCount::percent(ratio()); }
    // Every lesson ticked. A course without lessons has nothing to complete.
    bool isComplete() const { return total > 0 && done == total; }
};

// The texts the course page hands on about a course.
namespace CourseTexts {

inline const QString kDefaultTeacher = QStringLiteral("تيلفارا التعليمي");
inline const QString kDefaultShareTitle = QStringLiteral("كورس مميز");
inline const QString kFreeNow = QStringLiteral("مجاني الآن!");

// The five lines shared about a course; `coursePage` is the public address of course pages (ending
// in "courses/"), followed by the id when there is one.
QString shareText(const std::optional<CourseModel> &course, std::optional<qint64> courseId,
                  const QString &coursePage);
// The subject that goes with it: the title, or "كورس مميز".
QString shareSubject(const std::optional<CourseModel> &course);

} // namespace CourseTexts
