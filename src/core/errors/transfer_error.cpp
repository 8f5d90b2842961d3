/*
 * Maps a transport error to the sentence the user reads.
 */
#include "core/errors/transfer_error.h"

namespace TransferMessages {

QString forUser(TransferError error, int status) {
    switch (error) {
    case TransferError::Connection:
        return kConnection;
    case TransferError::SecureChannel:
        return kSecureChannel;
    case TransferError::Timeout:
        return kTimeout;
    case TransferError::TooLarge:
        return kTooLarge;
    case TransferError::RedirectRefused:
        return kRedirectRefused;
    case TransferError::Cancelled:
        return kCancelled;
    case TransferError::BadStatus:
        // Only here does the status matter: 503 gives kServerError, while 404 or the default 0
        // gives kBadAnswer.
        return status >= 500 ? kServerError : kBadAnswer;
    case TransferError::None:
        break;
    }
    // None ends here too, so a caller gets a sentence even without an error.
    return kBadAnswer;
}

} // namespace TransferMessages
