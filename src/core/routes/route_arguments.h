#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// A route requested with an argument that cannot be taken at all (a C++ callback of another type,
// where a route still carries one). JSON-like arguments never throw: see RouteArguments.
class RouteTypeError : public std::invalid_argument {
public:
    explicit RouteTypeError(const QString &message)
        : std::invalid_argument(message.toStdString()) {}
};

// Typed reads of a route's argument map. An absent or null key gives the default (or nothing); so
// does a present value of the wrong type, which is also written to the log once, naming the key
// and the type it had. A page therefore always opens, with its documented defaults.
namespace RouteArguments {

std::optional<bool> optBool(const QVariantMap &args, const QString &key);
bool boolOr(const QVariantMap &args, const QString &key, bool fallback);
// Integers only: a real such as 2.5 (or 2.0) is the wrong type.
std::optional<qint64> optInt(const QVariantMap &args, const QString &key);
std::optional<QString> optText(const QVariantMap &args, const QString &key);
QString textOr(const QVariantMap &args, const QString &key, const QString &fallback);
// A record (a JSON object).
std::optional<QVariantMap> optMap(const QVariantMap &args, const QString &key);
// A list whose every element is an integer; any other element makes the whole list the wrong type.
std::optional<QList<qint64>> optIntList(const QVariantMap &args, const QString &key);

} // namespace RouteArguments
