#pragma once

#include "http_types.h"
#include "server_context.h"

#include <QSqlRecord>
#include <QString>

#include <optional>

namespace devserver {

namespace roles {
inline const QString student = QStringLiteral("طالب");
inline const QString captain = QStringLiteral("كابتن");
inline const QString teacher = QStringLiteral("معلم");
} // namespace roles

namespace statuses {
inline const QString pending = QStringLiteral("معلق");
inline const QString active = QStringLiteral("نشط");
} // namespace statuses

struct Member {
    qint64 id = 0;
    QString username;
    QString name;
    QString phone;
    QString role;
    QString status;
    bool banned = false;
    QSqlRecord record; // every column, for the member object

    bool isInstructor() const { return role == roles::captain || role == roles::teacher; }
    bool isPending() const { return status == statuses::pending; }
    QString displayName() const { return name.isEmpty() ? username : name; }
};

// Salted PBKDF2-SHA256, stored as "pbkdf2-sha256$iterations$salt$hash".
QString hashPassword(const QString &password, int iterations);
bool verifyPassword(const QString &password, const QString &stored);
// Stored in place of a hash for accounts that cannot sign in (seeded sample students).
inline const QString lockedPasswordHash = QStringLiteral("!locked");

QString randomHex(int bytes);
QString randomDigits(int count);
QString sha256Hex(const QString &text);

std::optional<Member> memberById(Database &db, qint64 id);
// A Jordanian mobile number in the one form accounts are kept under ("07" and eight digits), from
// what a client may send: Arabic-Indic digits, "+962", "00962" or "962" for the 0, or the nine
// digits without it. Anything else comes back trimmed, as sent.
QString normalisedPhone(const QString &phone);
// The member with that number, in any of the forms above.
std::optional<Member> memberByPhone(Database &db, const QString &phone);

// A new bearer token for the member; only its hash is stored.
QString createSession(ServerContext &ctx, qint64 memberId);

// The member behind the request's bearer token.
// 401 UNAUTHORIZED without a known token; 403 {"is_banned": true} for a banned member.
Member requireMember(ServerContext &ctx, const HttpRequest &request);
std::optional<Member> optionalMember(ServerContext &ctx, const HttpRequest &request);
Member requireInstructor(ServerContext &ctx, const HttpRequest &request);
[[noreturn]] void refuseBanned();

// The member object of every answer that carries one.
Json memberJson(const Member &member);

// A text column as JSON: a string, or null when NULL.
Json textOrNull(const QVariant &value);

} // namespace devserver
