#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// Keeps integer vs. real and key order, both of which the server's texts depend on.
using Json = nlohmann::ordered_json;

// A record or answer that cannot be read. Handled by pages like any failed request.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

namespace json {

QString toQString(const std::string &s);
std::string toStd(const QString &s);

// The text form of a value: a string as it is, 5 -> "5", 10.0 -> "10.0", true -> "true",
// null -> "null". Objects and arrays are dumped.
QString textOf(const Json &value);

// Text form of a present, non-null key; nullopt when missing or null.
std::optional<QString> optText(const Json &object, const char *key);

// A present string key; nullopt when missing or not a string.
std::optional<QString> optString(const Json &object, const char *key);

// A present integer key (a real with no fraction counts); nullopt otherwise.
std::optional<qint64> optInt(const Json &object, const char *key);

// Parses text; nullopt when it is not JSON. Never throws.
std::optional<Json> parse(const QByteArray &bytes);

QByteArray dump(const Json &value);

// Conversions to and from Qt's variant world (used for route arguments and tests).
QVariant toVariant(const Json &value);
Json fromVariant(const QVariant &value);

} // namespace json
