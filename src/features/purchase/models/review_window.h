#pragma once

#include <QDateTime>
#include <QString>

// The time the platform's staff are given to review a receipt, counted down on the verification
// page from the moment the request was sent.
namespace ReviewWindow {

inline constexpr int kSeconds = 15 * 60;

// Seconds left of the window at `now` for a request sent at `submittedAt` (0 .. kSeconds; a
// submission time in the future, a clock set back, counts as just sent).
int remainingAt(const QDateTime &submittedAt, const QDateTime &now);

// "MM:SS", each part two digits: 900 -> "15:00", 61 -> "01:01". Negative counts as 0.
QString format(int remainingSeconds);

} // namespace ReviewWindow
