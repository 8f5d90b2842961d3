/*
 * Computes and prints the countdown of the review window: a request sent 100 seconds ago has 900 -
 * 100 = 800 left, shown as "13:20".
 */
#include "features/purchase/models/review_window.h"

#include <algorithm>

namespace ReviewWindow {

int remainingAt(const QDateTime &submittedAt, const QDateTime &now) {
    // Without two usable times the full window is given.
    if (!submittedAt.isValid() || !now.isValid()) return kSeconds;
    const qint64 elapsed = std::max<qint64>(0, submittedAt.secsTo(now));
    return int(std::max<qint64>(0, kSeconds - elapsed));
}

QString format(int remainingSeconds) {
    const int seconds = std::max(0, remainingSeconds);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace ReviewWindow
