#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// A route requested with an argument of the wrong type, or without a required one.
class RouteTypeError : public std::invalid_argument {
public:
    explicit RouteTypeError(const QString &message) : std::invalid_argument(message.toStdString()) {}
};

// Typed reads of a route's argument map. A present value of the wrong type is a RouteTypeError;
// an absent key gives the default (or nothing).
namespace RouteArguments {

std::optional<bool> optBool(const QVariantMap &args, const QString &key);
bool boolOr(const QVariantMap &args, const QString &key, bool fallback);
std::optional<qint64> optInt(const QVariantMap &args, const QString &key);
std::optional<QString> optText(const QVariantMap &args, const QString &key);
QString textOr(const QVariantMap &args, const QString &key, const QString &fallback);
QString requiredText(const QVariantMap &args, const QString &key);
void requireMap(const QVariant &arguments, const QString &route);

} // namespace RouteArguments
