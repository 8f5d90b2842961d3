/*
 * Turns passwords and bearer tokens into checkable hashes, and a request into the member behind
 * it. A handler calls requireInstructor or requireMember; these build on one another down to
 * optionalMember, which hashes the token of the Authorization header and looks it up among the
 * sessions that createSession stored. Phone lookups go through normalisedPhone, so accounts must
 * be stored in the form it returns. Refusals leave as ApiError exceptions, while a lookup or
 * password check that fails gives a plain empty or false result.
 */
#include "auth.h"

#include "json_util.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace devserver {

namespace {

// The differences of all byte pairs are gathered before the answer is given, so the running time
// does not tell where the first mismatch lies. Different lengths return at once.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

Member memberFrom(const QSqlRecord &record) {
    Member m;
    m.id = record.value(QStringLiteral("id")).toLongLong();
    m.username = record.value(QStringLiteral("username")).toString();
    m.name = record.value(QStringLiteral("name")).toString();
    m.phone = record.value(QStringLiteral("phone")).toString();
    m.role = record.value(QStringLiteral("role")).toString();
    m.status = record.value(QStringLiteral("status")).toString();
    m.banned = record.value(QStringLiteral("banned")).toInt() != 0;
    m.record = record;
    return m;
}

// The scheme is matched in any letter case; another scheme, or one with no token after it, gives
// an empty array.
QByteArray bearerToken(const HttpRequest &request) {
    const QByteArray header = request.header("authorization").trimmed();
    if (header.size() > 7 && header.left(7).toLower() == "bearer ") return header.mid(7).trimmed();
    return {};
}

} // namespace

// The text is twice as long as the byte count. Whole 32-bit words are filled first, then the
// remaining one to three bytes singly: 10 bytes take two words and two single draws.
QString randomHex(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    for (int i = (bytes / 4) * 4; i < bytes; ++i)
        data[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

QString randomDigits(int count) {
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return digits;
}

QString sha256Hex(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The salt enters the derivation as its 32 hex characters, not as the 16 bytes they stand for.
// verifyPassword does the same; changing one side alone would make stored passwords fail.
QString hashPassword(const QString &password, int iterations) {
    const QString salt = randomHex(16);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt.toLatin1(), iterations, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(salt, QString::fromLatin1(key.toHex()));
}

// Iterations and key length come from the stored text, so hashes made with another iteration count
// still verify. A text without four parts, such as lockedPasswordHash, is refused before any
// derivation.
bool verifyPassword(const QString &password, const QString &stored) {
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256") return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1) return false;
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), parts[2].toLatin1(), iterations, expected.size());
    return !expected.isEmpty() && constantTimeEquals(key, expected);
}

std::optional<Member> memberById(Database &db, qint64 id) {
    auto record = db.one(QStringLiteral("SELECT * FROM members WHERE id = ?"), {id});
    if (!record) return std::nullopt;
    return memberFrom(*record);
}

// For example "+962790000000" loses its prefix and gains a 0, giving "0790000000", and "790000000"
// ends up the same. A space or dash inside the number stops the conversion.
QString normalisedPhone(const QString &phone) {
    const QString sent = phone.trimmed();
    QString digits;
    for (const QChar c : sent) {
        if (c.isDigit() && c.digitValue() >= 0)
            digits += QChar(u'0' + c.digitValue());
        else if (c == u'+' && digits.isEmpty())
            digits += c;
        else
            return sent;
    }
    for (const char *country : {"+962", "00962", "962"}) {
        const QString prefix = QString::fromLatin1(country);
        if (digits.startsWith(prefix) && digits.size() > prefix.size()) {
            digits = u'0' + digits.mid(prefix.size());
            break;
        }
    }
    if (digits.size() == 9 && digits.startsWith(u'7')) digits.prepend(u'0');
    if (digits.size() == 10 && digits.startsWith(QStringLiteral("07"))) return digits;
    return sent;
}

std::optional<Member> memberByPhone(Database &db, const QString &phone) {
    auto record = db.one(QStringLiteral("SELECT * FROM members WHERE phone = ?"), {normalisedPhone(phone)});
    if (!record) return std::nullopt;
    return memberFrom(*record);
}

// The returned token is 64 hex characters and cannot be recovered from the row, so the caller must
// pass it on.
QString createSession(ServerContext &ctx, qint64 memberId) {
    const QString token = randomHex(32);
    ctx.db.exec(QStringLiteral("INSERT INTO sessions (token_hash, member_id, created_at) VALUES (?, ?, ?)"),
                {sha256Hex(token), memberId, ctx.nowText()});
    return token;
}

// A banned member comes back like any other, so callers that must keep such accounts out have to
// check banned or use requireMember.
std::optional<Member> optionalMember(ServerContext &ctx, const HttpRequest &request) {
    const QByteArray token = bearerToken(request);
    if (token.isEmpty() || token.size() > 256) return std::nullopt;
    auto record = ctx.db.one(QStringLiteral("SELECT m.* FROM sessions s JOIN members m ON m.id = s.member_id "
                                            "WHERE s.token_hash = ?"),
                             {sha256Hex(QString::fromLatin1(token))});
    if (!record) return std::nullopt;
    return memberFrom(*record);
}

void refuseBanned() {
    throw ApiError(403, QStringLiteral("تم حظر حسابك، يرجى التواصل مع الإدارة"), "ACCOUNT_BANNED",
                   Json{{"is_banned", true}});
}

Member requireMember(ServerContext &ctx, const HttpRequest &request) {
    auto member = optionalMember(ctx, request);
    if (!member) throw ApiError(401, QStringLiteral("يرجى تسجيل الدخول للمتابعة"), "UNAUTHORIZED");
    if (member->banned) refuseBanned();
    return *member;
}

Member requireInstructor(ServerContext &ctx, const HttpRequest &request) {
    Member member = requireMember(ctx, request);
    if (!member.isInstructor())
        throw ApiError(403, QStringLiteral("هذه الصفحة متاحة للمعلمين فقط"), "FORBIDDEN");
    return member;
}

Json textOrNull(const QVariant &value) {
    if (value.isNull()) return nullptr;
    return toStd(value.toString());
}

// Only the columns named here reach the client, though the record holds the whole row, so a new
// column stays out until it is added. The name is read from the record because Member::name has
// already turned NULL into an empty string.
Json memberJson(const Member &member) {
    const QSqlRecord &r = member.record;
    Json json = Json::object();
    json["id"] = member.id;
    json["username"] = toStd(member.username);
    json["name"] = textOrNull(r.value(QStringLiteral("name")));
    json["phone"] = toStd(member.phone);
    json["role"] = toStd(member.role);
    json["status"] = toStd(member.status);
    for (const char *key : {"photo", "banner", "bio", "email", "specialty", "university", "governorate"})
        json[key] = textOrNull(r.value(QString::fromLatin1(key)));
    json["created_at"] = toStd(r.value(QStringLiteral("created_at")).toString());
    return json;
}

} // namespace devserver
