/*
 * Sorts a caught failure into a cause for the user and turns that cause into a sentence. classify
 * and isSessionRefusal both rethrow the stored exception to recover its type, so the pointer they
 * get must hold an exception: rethrowing a null one is undefined behaviour. Neither lets the
 * rethrown exception escape.
 */
#include "core/errors/load_failure.h"

#include "core/errors/server_exception.h"
#include "core/errors/transfer_error.h"

namespace LoadFailures {

std::optional<LoadFailure> classify(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServerException &e) {
        const QString &message = e.message();
        // Tested before the status because only the text marks a cancellation.
        if (message == TransferMessages::kCancelled) return std::nullopt;
        // With no HTTP status, only the text tells the causes apart, so whoever throws must use
        // these same TransferMessages constants. Any other text falls through to ServerFailed.
        if (e.httpStatus() == 0) {
            if (message == TransferMessages::kConnection || message == TransferMessages::kSecureChannel ||
                message == TransferMessages::kTimeout)
                return LoadFailure::NoConnection;
            if (message == TransferMessages::kBadAnswer || message == TransferMessages::kTooLarge)
                return LoadFailure::Unreadable;
            return LoadFailure::ServerFailed;
        }
        // A failure despite a 2xx status lies in the body: 200 gives Unreadable, while 302, 404
        // and 500 give ServerFailed.
        if (e.httpStatus() >= 200 && e.httpStatus() < 300) return LoadFailure::Unreadable;
        return LoadFailure::ServerFailed;
    } catch (...) {
        // A record that could not be decoded, or anything else thrown while reading the answer.
        return LoadFailure::Unreadable;
    }
}

bool isSessionRefusal(const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServerException &e) {
        return e.httpStatus() == 401 || e.httpStatus() == 403;
    } catch (...) {
        return false;
    }
}

QString sentence(LoadFailure cause) {
    switch (cause) {
    case LoadFailure::NoConnection:
        return kNoConnection;
    case LoadFailure::ServerFailed:
        return kServerFailed;
    case LoadFailure::Unreadable:
        break;
    }
    return kUnreadable;
}

} // namespace LoadFailures
