/*
 * Reads single values out of a route's argument map without converting between types. Each opt
 * reader first asks present() for the value, then checks its stored type, and only then unpacks
 * it; a mismatch goes through wrongType() and comes back as nothing. The Or readers put their
 * fallback in place of that nothing, so they treat a missing key and a wrong type alike.
 */
#include "core/routes/route_arguments.h"

#include <QtDebug>

#include <limits>

namespace {

// An integer that fits qint64 (an unsigned value past it would wrap into a negative number).
bool isInteger(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    case QMetaType::ULongLong:
        // 9223372036854775807 passes; one more is refused. Types not listed here, such as Double,
        // are refused whatever value they hold.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

// The value under `key` when present and not null; otherwise nothing.
std::optional<QVariant> present(const QVariantMap &args, const QString &key) {
    const auto it = args.constFind(key);
    // In Qt 6 a variant holding a null QString is not itself null, so it counts as present and
    // textOr() returns it instead of the fallback.
    if (it == args.constEnd() || it->isNull()) return std::nullopt;
    return *it;
}

// The caller passed something else than the route documents: the page still opens, with the
// default, and the mistake shows in the log.
void wrongType(const QString &key, const char *expected, const QVariant &value) {
    // Only the type is logged, not the value. The single arg() call fills all three places in one
    // pass, so a key containing "%2" is left as it is.
    qWarning().noquote() << QStringLiteral("route argument \"%1\" must be %2, got %3; the default is used")
                                .arg(key, QLatin1String(expected), QLatin1String(value.typeName()));
}

} // namespace

namespace RouteArguments {

std::optional<bool> optBool(const QVariantMap &args, const QString &key) {
    const auto value = present(args, key);
    if (!value) return std::nullopt;
    // The stored type must match exactly: 1 or "true" is refused, although QVariant could convert
    // both.
    if (value->typeId() != QMetaType::Bool) {
        wrongType(key, "yes/no", *value);
        return std::nullopt;
    }
    return value->toBool();
}

bool boolOr(const QVariantMap &args, const QString &key, bool fallback) {
    // A stored false is a value, so it wins over a fallback of true.
    return optBool(args, key).value_or(fallback);
}

std::optional<qint64> optInt(const QVariantMap &args, const QString &key) {
    const auto value = present(args, key);
    if (!value) return std::nullopt;
    if (!isInteger(*value)) {
        wrongType(key, "an integer", *value);
        return std::nullopt;
    }
    return value->toLongLong();
}

std::optional<QString> optText(const QVariantMap &args, const QString &key) {
    const auto value = present(args, key);
    if (!value) return std::nullopt;
    if (value->typeId() != QMetaType::QString) {
        wrongType(key, "text", *value);
        return std::nullopt;
    }
    return value->toString();
}

QString textOr(const QVariantMap &args, const QString &key, const QString &fallback) {
    return optText(args, key).value_or(fallback);
}

std::optional<QVariantMap> optMap(const QVariantMap &args, const QString &key) {
    const auto value = present(args, key);
    if (!value) return std::nullopt;
    if (value->typeId() != QMetaType::QVariantMap) {
        wrongType(key, "a record", *value);
        return std::nullopt;
    }
    return value->toMap();
}

std::optional<QList<qint64>> optIntList(const QVariantMap &args, const QString &key) {
    const auto value = present(args, key);
    if (!value) return std::nullopt;
    // A QStringList has its own type id and is refused here, even when empty.
    if (value->typeId() != QMetaType::QVariantList) {
        wrongType(key, "a list of integers", *value);
        return std::nullopt;
    }
    const QVariantList items = value->toList();
    QList<qint64> numbers;
    numbers.reserve(items.size());
    // An empty list comes back as an empty list, not as nothing. With 1, 2, 2.5 the third item
    // fails and the two numbers already gathered are dropped.
    for (const QVariant &item : items) {
        if (!isInteger(item)) {
            // Passes the whole list, so the log names the list's type rather than the item's.
            wrongType(key, "a list of integers", *value);
            return std::nullopt;
        }
        numbers.append(item.toLongLong());
    }
    return numbers;
}

} // namespace RouteArguments
