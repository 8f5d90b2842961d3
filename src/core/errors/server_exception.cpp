/*
 * Keeps the message as UTF-8 bytes, so the pointer from what() lives as long as the exception.
 */
#include "core/errors/server_exception.h"

// m_what reads the member, since the parameter has already been moved from.
ServerException::ServerException(ErrorModel errorModel, int httpStatus)
    : m_errorModel(std::move(errorModel))
    , m_httpStatus(httpStatus)
    , m_what(m_errorModel.message().toUtf8()) {}
