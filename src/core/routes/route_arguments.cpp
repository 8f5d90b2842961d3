#include "core/routes/route_arguments.h"

namespace {
RouteTypeError wrongType(const QString &key, const char *expected, const QVariant &value)
{
    return RouteTypeError(QStringLiteral("route argument \"%1\" must be %2, got %3")
                              .arg(key, QLatin1String(expected), QLatin1String(value.typeName())));
}

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}
} // namespace

namespace RouteArguments {

std::optional<bool> optBool(const QVariantMap &args, const QString &key)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd() || it->isNull())
        return std::nullopt;
    if (it->typeId() != QMetaType::Bool)
        throw wrongType(key, "yes/no", *it);
    return it->toBool();
}

bool boolOr(const QVariantMap &args, const QString &key, bool fallback)
{
    return optBool(args, key).value_or(fallback);
}

std::optional<qint64> optInt(const QVariantMap &args, const QString &key)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd() || it->isNull())
        return std::nullopt;
    if (!isInteger(*it))
        throw wrongType(key, "an integer", *it);
    return it->toLongLong();
}

std::optional<QString> optText(const QVariantMap &args, const QString &key)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd() || it->isNull())
        return std::nullopt;
    if (it->typeId() != QMetaType::QString)
        throw wrongType(key, "text", *it);
    return it->toString();
}

QString textOr(const QVariantMap &args, const QString &key, const QString &fallback)
{
    return optText(args, key).value_or(fallback);
}

QString requiredText(const QVariantMap &args, const QString &key)
{
    const auto value = optText(args, key);
    if (!value)
        throw RouteTypeError(QStringLiteral("route argument \"%1\" is required").arg(key));
    return *value;
}

void requireMap(const QVariant &arguments, const QString &route)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        throw RouteTypeError(QStringLiteral("route %1 needs an argument map").arg(route));
}

} // namespace RouteArguments
