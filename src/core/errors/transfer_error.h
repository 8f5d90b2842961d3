#pragma once

#include <QString>

// Why an exchange with a server gave no usable answer, as far as the transport can tell.
enum class TransferError {
    None,            // a 2xx answer arrived in full
    BadStatus,       // an answer with another status
    Connection,      // refused, host not found, closed early, network down, proxy or protocol trouble
    SecureChannel,   // the secure connection could not be established
    Timeout,         // no connection in time, too long a silence, or past the request's deadline
    TooLarge,        // the body is past the size cap
    RedirectRefused, // sent on to another address, which is not followed
    Cancelled,       // given up by the program itself
};

// What the user reads about a failure: Arabic sentences for the interface. The English detail of
// a failure belongs in the log, never on screen.
namespace TransferMessages {

// The connection could not be made or broke off.
inline const QString kConnection = QStringLiteral("تعذر الاتصال بالخادم، تحقق من اتصالك بالإنترنت");
inline const QString kSecureChannel = QStringLiteral("تعذر إنشاء اتصال آمن بالخادم، يرجى المحاولة لاحقاً");
inline const QString kTimeout = QStringLiteral("استغرق الخادم وقتاً طويلاً في الرد، يرجى المحاولة مجدداً");
inline const QString kTooLarge = QStringLiteral("رد الخادم أكبر من الحجم المسموح به");
inline const QString kRedirectRefused =
    QStringLiteral("رُفض تحويل الطلب إلى عنوان آخر حفاظاً على أمان بياناتك");
// An answer came but cannot be used: an error status without the server's own message, or a body
// that cannot be read.
inline const QString kBadAnswer = QStringLiteral("وصل من الخادم رد غير صالح، يرجى المحاولة لاحقاً");
inline const QString kServerError = QStringLiteral("حدث خطأ في الخادم، يرجى المحاولة لاحقاً");
inline const QString kCancelled = QStringLiteral("تم إلغاء الطلب");

// The sentence for a failure; `status` is the answer's HTTP status for BadStatus.
QString forUser(TransferError error, int status = 0);

} // namespace TransferMessages
