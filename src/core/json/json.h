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
    explicit DecodeError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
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

// The deepest nesting of arrays and objects parse() accepts. Far beyond any answer of ours, and
// shallow enough that copying, comparing or destroying a value never runs out of stack.
inline constexpr int kMaxDepth = 512;

// Parses text; nullopt when it is not JSON or nests deeper than kMaxDepth. Never throws.
// Every answer from the network goes through here.
std::optional<Json> parse(const QByteArray &bytes);

// Whether arrays and objects in the text nest deeper than `limit` (text inside strings does not
// count). Looks at the text only; says nothing about whether it is valid JSON.
bool nestsDeeperThan(const QByteArray &bytes, int limit);

QByteArray dump(const Json &value);

// Conversions to and from Qt's variant world (used for route arguments and tests).
QVariant toVariant(const Json &value);
Json fromVariant(const QVariant &value);

} // namespace json
