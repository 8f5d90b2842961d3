/*
 * Pure calculations on milliseconds, speeds and volume levels, with no player or widget involved.
 * The speed list is the one source for stepping, and only Volume carries state between calls.
 */
#include "features/course/player/playback_math.h"

#include <algorithm>
#include <cmath>

namespace PlaybackMath {

// A duration of 0 or less means unknown, and then only the start limits the jump.
qint64 jumpTarget(qint64 position, qint64 duration, qint64 delta) {
    const qint64 target = position + delta;
    if (target < 0) return 0;
    if (duration > 0 && target > duration) return duration;
    return target;
}

// Part seconds are dropped and negative times read as zero: 187,900 ms gives 187 s, shown as
// "03:07".
QString clockText(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString timeText(qint64 position, qint64 duration) {
    return clockText(position) + QStringLiteral(" / ") + clockText(duration);
}

const QList<double> &speeds() {
    static const QList<double> list{0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
    return list;
}

QString speedLabel(double speed) {
    // The shortest decimal form, keeping one decimal place for whole numbers ("2.0x").
    QString number = QString::number(speed, 'g', 6);
    if (!number.contains(QLatin1Char('.'))) number += QStringLiteral(".0");
    const QString label = number + QLatin1Char('x');
    if (qFuzzyCompare(speed, 1.0)) return QStringLiteral("عادي (") + label + QLatin1Char(')');
    return label;
}

// Only the sign of step matters. The small margin keeps a listed speed from matching itself: from
// 1.0 up gives 1.25, and from 1.1 down gives 1.0.
double stepSpeed(double current, int step) {
    const QList<double> &list = speeds();
    if (step > 0) {
        for (double speed : list)
            if (speed > current + 1e-9) return speed;
        return list.last();
    }
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (*it < current - 1e-9) return *it;
    return list.first();
}

void Volume::toggleMute() {
    if (level > 0.0) {
        remembered = level;
        level = 0.0;
    } else {
        level = remembered;
    }
}

void Volume::slide(double value) {
    level = std::clamp(value, 0.0, 1.0);
    // Sliding to 0 keeps the earlier level, so unmuting can restore it.
    if (level > 0.0) remembered = level;
}

bool resumes(qint64 saved, qint64 duration) {
    if (duration <= 0) return false;
    // Both limits are included: a 60 s lesson resumes from 10 s to 50 s, and one under 20 s never
    // does.
    return saved >= kResumeMarginMs && saved <= duration - kResumeMarginMs;
}

} // namespace PlaybackMath
