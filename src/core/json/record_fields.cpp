/*
 * Reads the keys of a record strictly, throwing a DecodeError that names the record and the key.
 * The optional readers do the type checks; the require readers call them and turn an absent result
 * into an error, so missing and null count the same.
 */
#include "core/json/record_fields.h"

#include <limits>

namespace json {

namespace {

// Being noreturn lets the require readers end on this call without a return. A typical text is:
// course: "id" must be an integer.
[[noreturn]] void fail(const QString &what, const char *key, const char *must) {
    throw DecodeError(
        QStringLiteral("%1: \"%2\" %3").arg(what, QString::fromLatin1(key), QString::fromLatin1(must)));
}

// A value stored as unsigned can exceed qint64: 9223372036854775808 is refused here, where a plain
// get would turn it negative.
bool fitsSigned(const Json &value) {
    return !value.is_number_unsigned() || value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
}

} // namespace

const Json &requireObject(const Json &value, const QString &what) {
    if (!value.is_object()) throw DecodeError(what + QStringLiteral(": expected an object"));
    return value;
}

qint64 requireInt(const Json &object, const char *key, const QString &what) {
    if (const auto value = optionalInt(object, key, what)) return *value;
    fail(what, key, "must be an integer");
}

QString requireText(const Json &object, const char *key, const QString &what) {
    if (auto value = optionalText(object, key, what)) return std::move(*value);
    fail(what, key, "must be text");
}

std::optional<QString> optionalText(const Json &object, const char *key, const QString &what) {
    // requireObject returns the same object by reference, so this iterator may be compared with
    // object.end().
    const auto it = requireObject(object, what).find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) fail(what, key, "must be text");
    return toQString(it->get_ref<const std::string &>());
}

std::optional<qint64> optionalInt(const Json &object, const char *key, const QString &what) {
    const auto it = requireObject(object, what).find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    // A real is refused even when whole: 10.0 fails here, though optInt accepts it.
    if (!it->is_number_integer()) fail(what, key, "must be an integer");
    if (!fitsSigned(*it)) fail(what, key, "is out of range");
    return it->get<qint64>();
}

} // namespace json
