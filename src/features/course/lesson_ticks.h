#pragma once

#include "core/services/lesson_progress_queue.h"

#include <QSet>
#include <QString>

// A student ticking a lesson on a course page.
namespace LessonTicks {

// Flips the lesson in `completed` (ids as decimal text); true when it is now done.
bool flip(QSet<QString> &completed, qint64 lessonId);

// Hands the tick to the progress queue, which keeps it until the server has it; without a
// signed-in member there is no queue to keep it in, and it is sent once, as it stands, without
// waiting for the answer.
void send(const LessonTick &tick);

} // namespace LessonTicks
