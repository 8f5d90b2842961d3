#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// The error body of a refused request: {"status": int, "message": text, "errorCode": text}.
class ErrorModel {
public:
    static inline const QString kUnknownError = QStringLiteral("An unknown error occurred");

    ErrorModel() = default;
    ErrorModel(int status, QString message, std::optional<QString> errorCode = std::nullopt);

    // Reads an error body object. Absent or null keys take their defaults; a present key of the
    // wrong type ("status" not an integer, "message" or "errorCode" not text) throws DecodeError.
    static ErrorModel fromJson(const Json &object);

    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &errorCode() const { return m_errorCode; }

private:
    int m_status = 0;
    QString m_message = kUnknownError;
    std::optional<QString> m_errorCode;
};
