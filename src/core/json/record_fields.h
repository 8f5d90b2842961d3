#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// Strict readers for the keys of one record. `what` names the record in the DecodeError thrown
// when a key holds something the record cannot take ("course", "payment method", ...).
namespace json {

// An integer key that must be there ("id"): missing, null or not an integer is an error.
qint64 requireInt(const Json &object, const char *key, const QString &what);
// A text key that must be there.
QString requireText(const Json &object, const char *key, const QString &what);
// A text key that may be missing or null (none); any other type is an error.
std::optional<QString> optionalText(const Json &object, const char *key, const QString &what);
// An integer key that may be missing or null (none); any other type is an error.
std::optional<qint64> optionalInt(const Json &object, const char *key, const QString &what);
// The object itself, or an error naming `what`.
const Json &requireObject(const Json &value, const QString &what);

} // namespace json
