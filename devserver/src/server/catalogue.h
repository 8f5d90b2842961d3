#pragma once

#include "auth.h"
#include "http_types.h"
#include "server_context.h"

#include <QSqlRecord>

namespace devserver {

// The course object of every list and of GET courses/ID.
Json courseJson(const QSqlRecord &course);
QSqlRecord requireCourse(ServerContext &ctx, qint64 courseId);

// A price as stored: the JSON literal the course was given (5, 7.5, 10.0, "0.00" ...).
Json priceJson(const QString &stored);
// Whole cents of a stored price or amount; 0 when it does not read as a number.
qint64 centsOf(const QString &stored);
QString moneyText(qint64 cents); // "12.50"

bool isEnrolled(ServerContext &ctx, qint64 memberId, qint64 courseId);

} // namespace devserver
