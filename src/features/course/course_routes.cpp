/*
 * Registers the three course pages and converts their arguments to and from the plain variant maps
 * that routes carry. Callers build a map with details(), purchasedDetails() or learning(); the
 * factory registered for the route reads it back into a struct and hands that to a new page. The
 * two directions share their key constants, so a key changed for one changes for the other.
 * Reading is lenient: missing values become defaults or stay unset, and curriculum entries that
 * cannot be used are skipped.
 */
#include "features/course/course_routes.h"

#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/course/pages/course_details_screen.h"
#include "features/course/pages/course_learning_screen.h"
#include "features/course/pages/my_courses_screen.h"

#include <QVariantList>

#include <algorithm>

void registerCourseRoutes(RouteRegistry &registry) {
    registry.add(Routes::courseDetails, [](const QVariantMap &args) -> Page * {
        return new CourseDetailsScreen(CourseRoute::readDetails(args));
    });
    registry.add(Routes::courseLearning, [](const QVariantMap &args) -> Page * {
        return new CourseLearningScreen(CourseRoute::readLearning(args));
    });
    registry.add(Routes::myCourses, [](const QVariantMap &) -> Page * { return new MyCoursesScreen; });
}

namespace CourseRoute {

namespace {

const QString kTitle = QStringLiteral("title");
const QString kCurriculum = QStringLiteral("curriculum");
const QString kInitialCompleted = QStringLiteral("initialCompletedLessons");
const QString kTeacherName = QStringLiteral("teacherName");
const QString kTeacherImage = QStringLiteral("teacherImage");

// Reduces a unit to nested maps and lists of simple values. The key texts must match those in
// unitFromMap(), as they are written out in both places.
QVariantMap unitToMap(const CourseUnitModel &unit) {
    QVariantList lessons;
    for (const CourseLessonModel &lesson : unit.lessons())
        lessons.append(QVariantMap{{QStringLiteral("id"), lesson.id()},
                                   {QStringLiteral("title"), lesson.title()},
                                   {QStringLiteral("content"), lesson.content()}});
    return {{QStringLiteral("title"), unit.title()}, {QStringLiteral("lessons"), lessons}};
}

// Returns nothing for a value that is not a map, so the caller drops that unit. A lesson without a
// readable id is skipped on its own: of three lessons with one lacking an id, the unit keeps two.
// A unit without lessons is still returned, with an empty list.
std::optional<CourseUnitModel> unitFromMap(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    QList<CourseLessonModel> lessons;
    for (const QVariant &item : map.value(QStringLiteral("lessons")).toList()) {
        const QVariantMap lesson = item.toMap();
        const std::optional<qint64> id = RouteArguments::optInt(lesson, QStringLiteral("id"));
        if (!id) continue;
        lessons.append(CourseLessonModel(*id, RouteArguments::textOr(lesson, QStringLiteral("title"), {}),
                                         RouteArguments::textOr(lesson, QStringLiteral("content"), {})));
    }
    return CourseUnitModel(RouteArguments::textOr(map, QStringLiteral("title"), {}), std::move(lessons));
}

} // namespace

DetailsArguments readDetails(const QVariantMap &arguments) {
    DetailsArguments read;
    read.courseId = RouteArguments::optInt(arguments, kId);
    // kId wins when both keys are present; kCourseId is tried only if the first gives no number. A
    // map holding just kCourseId with 7 therefore opens course 7.
    if (!read.courseId) read.courseId = RouteArguments::optInt(arguments, kCourseId);
    read.isPurchased = RouteArguments::optBool(arguments, kIsPurchased);
    read.isCaptainMode = RouteArguments::boolOr(arguments, kIsCaptainMode, false);
    return read;
}

QVariantMap details(qint64 courseId) {
    return {{kId, courseId}};
}

QVariantMap purchasedDetails(qint64 courseId) {
    return {{kIsPurchased, true}, {kId, courseId}};
}

// Writes the form that readLearning() understands. Units and lessons keep their order, and the
// optional fields are left out when unset, so that they are read back as unset and not as zero or
// empty text.
QVariantMap learning(const LearningArguments &arguments) {
    QVariantList curriculum;
    for (const CourseUnitModel &unit : arguments.curriculum)
        curriculum.append(unitToMap(unit));
    QStringList completed(arguments.initialCompletedLessons.cbegin(),
                          arguments.initialCompletedLessons.cend());
    // Sorting gives equal sets of completed lessons the same list, whatever order the container
    // yields them in.
    std::sort(completed.begin(), completed.end());
    QVariantMap map{{kTitle, arguments.title}, {kCurriculum, curriculum}, {kInitialCompleted, completed}};
    if (arguments.courseId) map.insert(kCourseId, *arguments.courseId);
    if (arguments.teacherName) map.insert(kTeacherName, *arguments.teacherName);
    if (arguments.teacherImage) map.insert(kTeacherImage, *arguments.teacherImage);
    return map;
}

// The reverse of learning(). A missing curriculum or list of completed lessons converts to an
// empty list, so the loops do nothing, and a missing title is replaced by a general one.
LearningArguments readLearning(const QVariantMap &arguments) {
    LearningArguments read;
    read.title = RouteArguments::textOr(arguments, kTitle, QStringLiteral("تفاصيل الدورة"));
    for (const QVariant &unit : arguments.value(kCurriculum).toList())
        if (std::optional<CourseUnitModel> model = unitFromMap(unit)) read.curriculum.append(*model);
    read.courseId = RouteArguments::optInt(arguments, kCourseId);
    // Completed ids are kept as text, unlike a lesson's own id, which is a number; toString() lets
    // a numeric entry such as 12 be read as "12".
    for (const QVariant &id : arguments.value(kInitialCompleted).toList())
        read.initialCompletedLessons.insert(id.toString());
    read.teacherName = RouteArguments::optText(arguments, kTeacherName);
    read.teacherImage = RouteArguments::optText(arguments, kTeacherImage);
    return read;
}

} // namespace CourseRoute
