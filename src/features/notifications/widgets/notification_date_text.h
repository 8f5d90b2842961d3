#pragma once

#include <QDateTime>
#include <QString>

// How old a notification is, as the panel shows it: "الآن", "منذ 5 دقيقة", "منذ 3 ساعة" on the
// day it was created, and its date ("2024/05/01") on any other day. Both moments are compared
// on the user's local calendar, so a time sent in UTC counts from the user's own midnight.
QString notificationDateText(const QDateTime &createdAt, const QDateTime &now);
