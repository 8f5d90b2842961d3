/*
 * Flips a lesson's done mark in a set of ids, then gives the tick to the progress queue or, if the
 * queue declines it, straight to the courses repository.
 */
#include "features/course/lesson_ticks.h"

#include "core/di/service_locator.h"
#include "features/catalogue/repositories/courses_repository.h"

namespace LessonTicks {

bool flip(QSet<QString> &completed, qint64 lessonId) {
    const QString key = QString::number(lessonId);
    // remove() reports whether the id was there, so one call both tests and clears it.
    if (completed.remove(key)) return false;
    completed.insert(key);
    return true;
}

void send(const LessonTick &tick) {
    if (!LessonProgressQueue::instance().record(tick))
        sl().get<CoursesRepository>().updateLessonProgress(tick.completed, tick.courseId, tick.lessonId);
}

} // namespace LessonTicks
