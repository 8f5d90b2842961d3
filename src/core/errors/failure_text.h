#pragma once

#include <QString>

#include <exception>

// The text of a caught failure for a console line: a ServerException's message, any other
// exception's what(), or "unknown failure".
QString failureText(const std::exception_ptr &failure);
