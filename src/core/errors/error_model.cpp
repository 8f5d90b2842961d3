/*
 * Turns the JSON body of a refused request into a status, a message and an optional code. Decoding
 * starts from a default-built model and overwrites only the keys that are present and not null, so
 * an empty object gives status 0 and the unknown-error message.
 */
#include "core/errors/error_model.h"

#include <limits>

ErrorModel::ErrorModel(int status, QString message, std::optional<QString> errorCode)
    : m_status(status)
    , m_message(std::move(message))
    , m_errorCode(std::move(errorCode)) {}

ErrorModel ErrorModel::fromJson(const Json &object) {
    if (!object.is_object()) throw DecodeError(QStringLiteral("Error body is not a JSON object"));

    ErrorModel model;
    if (const auto it = object.find("status"); it != object.end() && !it->is_null()) {
        // A fraction such as 404.0 or the text "404" is refused here, not converted.
        if (!it->is_number_integer())
            throw DecodeError(QStringLiteral("Error body: \"status\" is not an integer"));
        // Unsigned values are compared as unsigned: 18446744073709551615 read as qint64 would
        // become -1 and pass the range check. 3000000000 is above 2147483647, so it is refused
        // too.
        const bool fits = it->is_number_unsigned()
                              ? it->get<quint64>() <= quint64(std::numeric_limits<int>::max())
                              : it->get<qint64>() >= std::numeric_limits<int>::min() &&
                                    it->get<qint64>() <= std::numeric_limits<int>::max();
        if (!fits) throw DecodeError(QStringLiteral("Error body: \"status\" is out of range"));
        model.m_status = it->get<int>();
    }
    if (const auto it = object.find("message"); it != object.end() && !it->is_null()) {
        if (!it->is_string()) throw DecodeError(QStringLiteral("Error body: \"message\" is not text"));
        model.m_message = json::textOf(*it);
    }
    if (const auto it = object.find("errorCode"); it != object.end() && !it->is_null()) {
        if (!it->is_string()) throw DecodeError(QStringLiteral("Error body: \"errorCode\" is not text"));
        model.m_errorCode = json::textOf(*it);
    }
    return model;
}
