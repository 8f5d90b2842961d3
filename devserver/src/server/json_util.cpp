/*
 * Converts between JSON, Qt and standard strings, and reads typed fields out of a request body.
 * BodyReader::fromRequest() accepts a body only if it is a JSON object; the typed readers then
 * fetch single fields. Bad input is thrown as an ApiError with status 400, so handlers need no
 * checks of their own for presence or type.
 */
#include "json_util.h"

#include <cmath>

namespace devserver {

std::string toStd(const QString &text) {
    return text.toStdString();
}

QString toQ(const std::string &text) {
    return QString::fromStdString(text);
}

QByteArray dumpJson(const Json &value) {
    // Compact output with non-ASCII text left as UTF-8. Invalid UTF-8 is replaced by the
    // replacement character, where the default setting would throw.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Json> parseJson(const QByteArray &bytes) {
    // With exceptions turned off, a syntax error yields a discarded value. The text null is valid
    // JSON and comes back as a value, not as nullopt.
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

BodyReader BodyReader::fromRequest(const HttpRequest &request) {
    if (request.body.trimmed().isEmpty())
        throw ApiError(400, QStringLiteral("الطلب لا يحتوي على بيانات"), "INVALID_JSON");
    auto value = parseJson(request.body);
    if (!value || !value->is_object())
        throw ApiError(400, QStringLiteral("صيغة البيانات المرسلة غير صحيحة"), "INVALID_JSON");
    return BodyReader(std::move(*value));
}

bool BodyReader::has(const char *key) const {
    // An explicit null counts as absent: required fields then report MISSING_FIELD and optional
    // ones give nullopt.
    auto it = m_object.find(key);
    return it != m_object.end() && !it->is_null();
}

// Never returns. The readers rely on this, and on the same in invalid(), when they go on to use
// the value.
void BodyReader::missing(const QString &label) {
    throw ApiError(400, QStringLiteral("الحقل «%1» مطلوب").arg(label), "MISSING_FIELD",
                   Json{{"field", toStd(label)}});
}

void BodyReader::invalid(const QString &label) {
    throw ApiError(400, QStringLiteral("قيمة الحقل «%1» غير صالحة").arg(label), "INVALID_FIELD",
                   Json{{"field", toStd(label)}});
}

QString BodyReader::requiredString(const char *key, const QString &label) const {
    const QString text = requiredText(key, label);
    // Blank text counts as missing, but accepted text is returned untrimmed: " a " keeps its
    // spaces. Use requiredText() where an empty text is allowed.
    if (text.trimmed().isEmpty()) missing(label);
    return text;
}

QString BodyReader::requiredText(const char *key, const QString &label) const {
    if (!has(key)) missing(label);
    const Json &value = m_object.at(key);
    if (!value.is_string()) invalid(label);
    return toQ(value.get<std::string>());
}

std::optional<QString> BodyReader::optionalString(const char *key, const QString &label) const {
    if (!has(key)) return std::nullopt;
    const Json &value = m_object.at(key);
    if (!value.is_string()) invalid(label);
    return toQ(value.get<std::string>());
}

// Accepts floats that hold a whole number, so 3.0 gives 3, while 3.5 and the text "3" give
// nullopt. The bound of 9e15 lies just below 2^53, up to which a double holds every whole number
// exactly.
static std::optional<qint64> integerOf(const Json &value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15) return static_cast<qint64>(d);
    }
    return std::nullopt;
}

qint64 BodyReader::requiredInt(const char *key, const QString &label) const {
    if (!has(key)) missing(label);
    const auto number = integerOf(m_object.at(key));
    if (!number) invalid(label);
    return *number;
}

std::optional<qint64> BodyReader::optionalInt(const char *key, const QString &label) const {
    if (!has(key)) return std::nullopt;
    const auto number = integerOf(m_object.at(key));
    if (!number) invalid(label);
    return number;
}

bool BodyReader::requiredBool(const char *key, const QString &label) const {
    if (!has(key)) missing(label);
    const Json &value = m_object.at(key);
    // No conversion takes place: 1 and "true" are refused.
    if (!value.is_boolean()) invalid(label);
    return value.get<bool>();
}

double BodyReader::requiredNumber(const char *key, const QString &label) const {
    if (!has(key)) missing(label);
    const Json &value = m_object.at(key);
    // Integers pass too, so 3 is returned as 3.0.
    if (!value.is_number()) invalid(label);
    const double d = value.get<double>();
    if (!std::isfinite(d)) invalid(label);
    return d;
}

} // namespace devserver
