#pragma once

#include "features/catalogue/models/course_unit_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

class RouteRegistry;

// Registers the course page ("/course-details"), its lessons ("/course-learning") and the student's
// courses ("/my-courses").
void registerCourseRoutes(RouteRegistry &registry);

// The course routes' arguments, all JSON-like; a missing or wrongly typed key reads as absent.
namespace CourseRoute {

inline const QString kId = QStringLiteral("id");
inline const QString kCourseId = QStringLiteral("courseId");
inline const QString kIsPurchased = QStringLiteral("isPurchased");
inline const QString kIsCaptainMode = QStringLiteral("isCaptainMode");

struct DetailsArguments {
    std::optional<qint64> courseId;  // "id", else "courseId"
    std::optional<bool> isPurchased; // when given, fixes the purchased state
    bool isCaptainMode = false;      // no page header and footer
};
DetailsArguments readDetails(const QVariantMap &arguments);

// "/course-details" for a course, as the catalogue opens it.
QVariantMap details(qint64 courseId);
// ... and as the student's own courses open it: already purchased.
QVariantMap purchasedDetails(qint64 courseId);

// "/course-learning": everything the lesson player needs, handed over by the course page.
struct LearningArguments {
    QString title;
    QList<CourseUnitModel> curriculum;
    std::optional<qint64> courseId;
    QSet<QString> initialCompletedLessons;
    std::optional<QString> teacherName;
    std::optional<QString> teacherImage;
};
QVariantMap learning(const LearningArguments &arguments);
LearningArguments readLearning(const QVariantMap &arguments);

} // namespace CourseRoute
