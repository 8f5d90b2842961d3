/*
 * Bridges nlohmann's JSON values and Qt's types. Network bytes go through parse, which checks
 * depth before building a value; the opt readers then pick out single keys, answering nullopt
 * instead of throwing on a mismatch. Text coming out of JSON passes through toQString, so
 * bidirectional controls are dropped and a round trip through QString need not give back the same
 * bytes. toVariant and fromVariant call themselves once per nesting level, so their stack use
 * grows with the depth of the value.
 */
#include "core/json/json.h"

#include "core/utils/display_text.h"

#include <QVariantList>
#include <QVariantMap>

#include <cmath>

namespace json {

// Without the bidirectional controls (DisplayText::withoutBidiControls): every text read from an
// answer passes here, so no page shows a reversed or hidden run.
QString toQString(const std::string &s) {
    // The explicit size keeps text after an embedded NUL, which a plain char pointer would cut
    // off.
    return DisplayText::withoutBidiControls(QString::fromUtf8(s.data(), qsizetype(s.size())));
}

std::string toStd(const QString &s) {
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

QString textOf(const Json &value) {
    if (value.is_string()) return toQString(value.get_ref<const std::string &>());
    if (value.is_number_float()) {
        // nlohmann prints 10.0 as "10.0" and 0.5 as "0.5", as the server's own text form does.
        return toQString(value.dump());
    }
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw.
    // Indent -1 keeps the output on one line.
    return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<QString> optText(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return textOf(*it);
}

std::optional<QString> optString(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    // Stricter than optText: the number 5 is nullopt here but "5" there.
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return toQString(it->get_ref<const std::string &>());
}

std::optional<qint64> optInt(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Below 9.0e15 a double still holds each whole number exactly, and the cast cannot
        // overflow. So 10.0 gives 10, while 10.5 and 1e16 give nullopt.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) return qint64(d);
    }
    return std::nullopt;
}

// One pass with a depth counter and no recursion, so hostile depth costs no stack. With limit 1,
// [[1]] returns true at the second bracket, while ["[["] returns false because its inner brackets
// are text.
bool nestsDeeperThan(const QByteArray &bytes, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            // An escape covers exactly one character: \" stays inside the string, but in \\" the
            // second backslash is used up and the quote closes it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Depth equal to the limit is still accepted.
            if (++depth > limit) return true;
            break;
        case ']':
        case '}':
            // Surplus closers can take the count below zero; the parser rejects such text anyway.
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

std::optional<Json> parse(const QByteArray &bytes) {
    // Checked before anything is built: the parser itself copes with any depth, but a value
    // nested tens of thousands deep overflows the stack when it is later copied.
    if (nestsDeeperThan(bytes, kMaxDepth)) return std::nullopt;
    // The last argument turns exceptions off, so malformed or empty input comes back as a
    // discarded value.
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

QByteArray dump(const Json &value) {
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QVariant toVariant(const Json &value) {
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue<qint64>(value.get<qint64>());
    case Json::value_t::number_unsigned:
        // nlohmann parses non-negative integers as unsigned, so 5 arrives as quint64 and -5 as
        // qint64.
        return QVariant::fromValue<quint64>(value.get<quint64>());
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string &>());
    case Json::value_t::array: {
        QVariantList list;
        for (const auto &item : value)
            list.append(toVariant(item));
        return list;
    }
    case Json::value_t::object: {
        // QVariantMap sorts by key, so the order of the JSON object is lost here.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(toQString(it.key()), toVariant(it.value()));
        return map;
    }
    case Json::value_t::binary:
        return {};
    }
    return {};
}

Json fromVariant(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return toStd(value.toString());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json array = Json::array();
        for (const QVariant &item : value.toList())
            array.push_back(fromVariant(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        // Held in a local because toMap returns a fresh map; begin and end must come from the same
        // one.
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[toStd(it.key())] = fromVariant(it.value());
        return object;
    }
    default:
        // Other types are stored as text; one that QVariant cannot convert becomes an empty
        // string.
        return toStd(value.toString());
    }
}

} // namespace json
