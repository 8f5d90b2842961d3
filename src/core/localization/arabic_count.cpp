/*
 * Holds the noun tables and picks the form that fits a count, and rounds ratios to whole percent.
 * The entries of a noun follow the field order one, two, few, many, other.
 */
#include "core/localization/arabic_count.h"

#include <algorithm>
#include <cmath>

namespace ArabicCount {

const Noun kMinutesAgo{
    QStringLiteral("دقيقة"), QStringLiteral("دقيقتين"), QStringLiteral("دقائق"), {}, QStringLiteral("دقيقة")};
const Noun kHoursAgo{
    QStringLiteral("ساعة"), QStringLiteral("ساعتين"), QStringLiteral("ساعات"), {}, QStringLiteral("ساعة")};
const Noun kDaysAgo{QStringLiteral("يوم"), QStringLiteral("يومين"), QStringLiteral("أيام"),
                    QStringLiteral("يوماً"), QStringLiteral("يوم")};
const Noun kStudents{QStringLiteral("طالب واحد"), QStringLiteral("طالبان"), QStringLiteral("طلاب"),
                     QStringLiteral("طالباً"), QStringLiteral("طالب")};
const Noun kLessons{QStringLiteral("درس واحد"), QStringLiteral("درسان"), QStringLiteral("دروس"),
                    QStringLiteral("درساً"), QStringLiteral("درس")};
const Noun kCourses{QStringLiteral("دورة واحدة"),
                    QStringLiteral("دورتان"),
                    QStringLiteral("دورات"),
                    {},
                    QStringLiteral("دورة")};

QString of(qint64 n, const Noun &noun) {
    if (n == 1) return noun.one;
    if (n == 2) return noun.two;
    // The absolute value lets a negative count choose its form by size: -3 takes `few`.
    const qint64 lastTwo = std::abs(n) % 100;
    const QString number = QString::number(n);
    if (n != 0 && lastTwo >= 3 && lastTwo <= 10) return number + u' ' + noun.few;
    // 111 leaves 11 and takes `many`, or `other` for a noun such as kCourses that has none.
    if (n != 0 && lastTwo >= 11) return number + u' ' + (noun.many.isEmpty() ? noun.other : noun.many);
    // Reached when the last two digits are 00, 01 or 02, as in 0, 100 and 102.
    return number + u' ' + noun.other;
}

int percent(double ratio) {
    // Written as a negation so that NaN also gives 0.
    if (!(ratio > 0.0)) return 0;
    if (ratio >= 1.0) return 100;
    // The tiny addend lifts a product that lands just under a half: 28.4999999999 still gives 29.
    const int rounded = int(std::floor(ratio * 100.0 + 0.5 + 1e-9));
    // 0.001 rounds to 0 and becomes 1; 0.999 rounds to 100 and becomes 99.
    return std::clamp(rounded, 1, 99);
}

} // namespace ArabicCount
