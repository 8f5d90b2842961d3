/*
 * Turns a creation time into a short Arabic age for the current local day, or a plain date for any
 * other day.
 */
#include "features/notifications/widgets/notification_date_text.h"

#include "core/localization/arabic_count.h"

QString notificationDateText(const QDateTime &createdAt, const QDateTime &now) {
    const QDateTime created = createdAt.toLocalTime();
    const QDateTime current = now.toLocalTime();
    if (created.date() == current.date()) {
        const qint64 seconds = created.secsTo(current);
        const qint64 minutes = seconds / 60; // whole minutes; a future time gives 0 or less
        if (minutes < 60)
            return minutes > 0 ? QStringLiteral("منذ ") + ArabicCount::of(minutes, ArabicCount::kMinutesAgo)
                               : QStringLiteral("الآن");
        const qint64 hours = minutes / 60;
        // Usually true within one date; a day lengthened by a clock change can hold 24 hours or
        // more, and then the date is shown.
        if (hours < 24) return QStringLiteral("منذ ") + ArabicCount::of(hours, ArabicCount::kHoursAgo);
    }
    return created.toString(QStringLiteral("yyyy/MM/dd"));
}
