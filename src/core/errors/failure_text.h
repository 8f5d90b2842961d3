#pragma once

#include <optional>

#include <QString>

#include <exception>

// The text of a caught failure for a console line: a ServerException's message, any other
// exception's what(), or "unknown failure".
QString failureText(const std::exception_ptr &failure);

// The server's own words when the failure is the server refusing the request (a 4xx answer with a
// message of its own); nothing for a broken connection, a time-out, a 5xx or an unreadable answer,
// whose details are for the log, not for the user.
std::optional<QString> serverRefusalText(const std::exception_ptr &failure);
