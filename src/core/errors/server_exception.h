#pragma once

#include "core/errors/error_model.h"

#include <QByteArray>

#include <exception>

// The one failure type of the backend client. Its text is the server's message, exactly.
class ServerException : public std::exception {
public:
    // httpStatus is the answer's HTTP status, 0 when no answer arrived.
    explicit ServerException(ErrorModel errorModel, int httpStatus = 0);

    const ErrorModel &errorModel() const { return m_errorModel; }
    const QString &message() const { return m_errorModel.message(); }
    const std::optional<QString> &errorCode() const { return m_errorModel.errorCode(); }
    int httpStatus() const { return m_httpStatus; }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    ErrorModel m_errorModel;
    int m_httpStatus = 0;
    QByteArray m_what;
};
