/*
 * Turns the server's notification answer into AppNotification values. listFromBody parses the body
 * and passes each element to fromJson, which checks the fields one by one and hands the date to
 * parseIsoDateTime. A DecodeError from one element ends the whole read, so callers get a full list
 * or none.
 */
#include "core/services/app_notification.h"

#include <QRegularExpression>

AppNotification::AppNotification(QString id, QString title, QString body, QDateTime createdAt, bool isRead)
    : m_id(std::move(id))
    , m_title(std::move(title))
    , m_body(std::move(body))
    , m_createdAt(std::move(createdAt))
    , m_isRead(isRead) {}

namespace {

// Missing and null both give an empty text; a number, flag, list or object throws with the key's
// name in the message.
QString optionalText(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_string())
        throw DecodeError(QStringLiteral("Notification: \"%1\" is not text").arg(QLatin1String(key)));
    return json::textOf(*it);
}

// More lenient than the text fields: true, 1 and 1.0 count as read, while 2, "1" and null give
// false without throwing.
bool readFlag(const Json &object) {
    const auto it = object.find("is_read");
    if (it == object.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() == 1.0;
    return false;
}

} // namespace

AppNotification AppNotification::fromJson(const Json &object, const QDateTime &now) {
    if (!object.is_object()) throw DecodeError(QStringLiteral("Notification is not a JSON object"));

    const auto id = object.find("id");
    AppNotification n;
    // A missing id goes in as JSON null, so both cases get whatever textOf does with null.
    n.m_id = json::textOf(id == object.end() ? Json() : *id);
    n.m_title = optionalText(object, "title");
    n.m_body = optionalText(object, "body");
    const auto created = object.find("created_at");
    if (created == object.end() || created->is_null()) {
        // Elements without a date in one list share the same `now`, so they compare equal in time.
        n.m_createdAt = now;
    } else if (created->is_string()) {
        n.m_createdAt = parseIsoDateTime(json::textOf(*created));
    } else {
        throw DecodeError(QStringLiteral("Notification: \"created_at\" is not text"));
    }
    n.m_isRead = readFlag(object);
    return n;
}

QList<AppNotification> AppNotification::listFromBody(const QByteArray &body, const QDateTime &now) {
    const auto value = json::parse(body);
    if (!value) throw DecodeError(QStringLiteral("the answer is not JSON"));
    if (!value->is_array()) throw DecodeError(QStringLiteral("the answer is not a list"));
    QList<AppNotification> list;
    list.reserve(qsizetype(value->size()));
    for (const Json &element : *value)
        list.append(fromJson(element, now));
    return list;
}

QDateTime parseIsoDateTime(const QString &text) {
    // The zone sits inside the optional time group: a date alone with a zone behind it does not
    // match.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^(\d{4}-\d{2}-\d{2})(?:[T ](\d{2}:\d{2}(?::\d{2})?)(?:[.,](\d+))?\s*(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) throw DecodeError(QStringLiteral("Invalid date: ") + text.left(64));

    const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
    if (!date.isValid()) throw DecodeError(QStringLiteral("Invalid date: ") + text.left(64));
    if (match.captured(2).isEmpty()) return date.startOfDay();

    QString canonical = match.captured(1) + u'T' + match.captured(2);
    if (match.captured(2).size() == 5) canonical += QStringLiteral(":00");
    const QString fraction = match.captured(3);
    // Padded or cut to exactly three digits: "5" becomes "500" and "123456" becomes "123".
    if (!fraction.isEmpty()) canonical += u'.' + fraction.leftJustified(3, u'0', true);
    QString zone = match.captured(4).toUpper();
    // "+02" becomes "+02:00" and "+0200" becomes "+02:00"; "Z", "+02:00" and an empty zone pass
    // unchanged.
    if (zone.size() == 3)
        zone += QStringLiteral(":00");
    else if (zone.size() == 5)
        zone.insert(3, u':');
    canonical += zone;

    const QDateTime value = QDateTime::fromString(canonical, Qt::ISODateWithMs);
    // The pattern checks only the shape, so a time such as 25:00 gets this far and is refused
    // here.
    if (!value.isValid()) throw DecodeError(QStringLiteral("Invalid date: ") + text.left(64));
    return value;
}
