/*
 * Both functions rethrow a stored exception to sort it by type: one gives a text for any failure,
 * the other only the words of a server's refusal. The pointer must hold an exception, since
 * rethrowing a null one is undefined.
 */
#include "core/errors/failure_text.h"

#include "core/errors/server_exception.h"
#include "core/errors/transfer_error.h"

QString failureText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServerException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

std::optional<QString> serverRefusalText(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServerException &e) {
        const bool refusal = e.httpStatus() >= 400 && e.httpStatus() < 500;
        // An answer without a message of its own carries one of ours; that is no refusal text.
        const bool ours = e.message() == ErrorModel::kUnknownError ||
                          e.message() == TransferMessages::kBadAnswer ||
                          e.message() == TransferMessages::kServerError;
        // A 404 with its own message returns that message untrimmed; a blank one, or the same
        // message with a 500, gives nothing.
        if (refusal && !e.message().trimmed().isEmpty() && !ours) return e.message();
    } catch (...) {
    }
    return std::nullopt;
}
