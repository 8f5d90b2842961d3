/*
 * Ties the catalogue's route names to factories that build their pages, and packs and unpacks the
 * arguments those routes take. A caller builds a map with departments(), courses() or
 * courseParts(); when the route opens, its factory reads the map under the same keys and passes
 * plain values to the page.
 */
#include "features/catalogue/catalogue_routes.h"

#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/catalogue/pages/category_screen.h"
#include "features/catalogue/pages/contact_screen.h"
#include "features/catalogue/pages/course_parts_screen.h"
#include "features/catalogue/pages/courses_screen.h"

void registerCatalogueRoutes(RouteRegistry &registry) {
    registry.add(Routes::universities, [](const QVariantMap &) -> Page * { return new UniversitiesScreen; });
    registry.add(Routes::departments, [](const QVariantMap &args) -> Page * {
        // Only the id is read here; the name that departments() also packs is not used.
        return new DepartmentsScreen(RouteArguments::optInt(args, CatalogueRoute::kUniversityId));
    });
    registry.add(Routes::courses, [](const QVariantMap &args) -> Page * {
        return new CoursesScreen(CatalogueRoute::readCourses(args));
    });
    registry.add(Routes::courseParts, [](const QVariantMap &args) -> Page * {
        return new CoursePartsScreen(
            RouteArguments::textOr(args, CatalogueRoute::kTitle, CoursePartsScreen::kDefaultTitle));
    });
    registry.add(Routes::contactUs, [](const QVariantMap &) -> Page * { return new ContactScreen; });
}

namespace CatalogueRoute {

QVariantMap departments(qint64 universityId, const QString &universityName) {
    return {{kUniversityId, universityId}, {kTitle, universityName}};
}

// Both ids are qint64, so the compiler will not notice them swapped: university first, then
// college.
QVariantMap courses(const QString &title, qint64 universityId, qint64 collegeId) {
    return {{kTitle, title}, {kUniversityId, universityId}, {kCollegeId, collegeId}};
}

QVariantMap courseParts(const QString &title) {
    return {{kTitle, title}};
}

CoursesArguments readCourses(const QVariantMap &arguments) {
    // Filled by position, so the order must follow the fields of CoursesArguments.
    return {RouteArguments::textOr(arguments, kTitle, QString()),
            RouteArguments::optInt(arguments, kUniversityId), RouteArguments::optInt(arguments, kCollegeId)};
}

} // namespace CatalogueRoute
