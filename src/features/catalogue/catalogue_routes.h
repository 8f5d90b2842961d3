#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class RouteRegistry;

// Registers the catalogue: universities, departments, courses, course parts and contact.
void registerCatalogueRoutes(RouteRegistry &registry);

// The catalogue routes' arguments, all JSON-like. A missing or wrongly typed key is written to
// the log and read as absent; the page then shows what it shows without it (an empty grid, the
// default title), never fails.
namespace CatalogueRoute {

inline const QString kUniversityId = QStringLiteral("universityId");
inline const QString kCollegeId = QStringLiteral("collegeId");
inline const QString kTitle = QStringLiteral("title");

// "/departments": the university's id and name (the name is not shown).
QVariantMap departments(qint64 universityId, const QString &universityName);
// "/courses": the department's name (the banner's title) and the two ids that select its courses.
QVariantMap courses(const QString &title, qint64 universityId, qint64 collegeId);
// "/course-parts": the track's title.
QVariantMap courseParts(const QString &title);

struct CoursesArguments {
    QString title;
    std::optional<qint64> universityId;
    std::optional<qint64> collegeId;
};
CoursesArguments readCourses(const QVariantMap &arguments);

} // namespace CatalogueRoute
