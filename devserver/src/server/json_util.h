#pragma once

#include "http_types.h"

#include <QString>

#include <optional>

namespace devserver {

std::string toStd(const QString &text);
QString toQ(const std::string &text);
// Invalid UTF-8 in stored texts is replaced rather than thrown on.
QByteArray dumpJson(const Json &value);
// nullopt when the bytes are not JSON. Never throws.
std::optional<Json> parseJson(const QByteArray &bytes);

// Readers for request bodies. Each refusal is an ApiError 400 with an Arabic message that names
// the field by its label, so the client can show it as it comes.
class BodyReader {
public:
    // The request body as a JSON object: INVALID_JSON when it is not JSON or not an object.
    static BodyReader fromRequest(const HttpRequest &request);
    explicit BodyReader(Json object)
        : m_object(std::move(object)) {}

    const Json &json() const { return m_object; }
    bool has(const char *key) const; // present and not null

    // Present, a string, and not blank.
    QString requiredString(const char *key, const QString &label) const;
    // Present and a string (may be empty).
    QString requiredText(const char *key, const QString &label) const;
    std::optional<QString> optionalString(const char *key, const QString &label) const;
    qint64 requiredInt(const char *key, const QString &label) const;
    std::optional<qint64> optionalInt(const char *key, const QString &label) const;
    bool requiredBool(const char *key, const QString &label) const;
    double requiredNumber(const char *key, const QString &label) const;

private:
    [[noreturn]] static void missing(const QString &label);
    [[noreturn]] static void invalid(const QString &label);
    Json m_object;
};

} // namespace devserver
