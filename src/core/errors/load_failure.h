#pragma once

#include <QString>

#include <exception>
#include <optional>

// Why a view could not load what it shows, in the three causes the user is told about.
enum class LoadFailure {
    NoConnection, // no answer: refused, dropped, timed out, no network
    ServerFailed, // an answer, but an error (5xx, or a refusal the view cannot act on)
    Unreadable,   // an answer that could not be read (not JSON, wrong types, too large)
};

namespace LoadFailures {

inline const QString kNoConnection = QStringLiteral("تعذر الاتصال بالخادم، تحقق من اتصالك بالإنترنت");
inline const QString kServerFailed = QStringLiteral("حدث خطأ في الخادم، يرجى المحاولة لاحقاً");
inline const QString kUnreadable = QStringLiteral("تعذر قراءة رد الخادم، يرجى المحاولة لاحقاً");

// The cause of a caught failure; nothing when the request was only cancelled (its page left).
std::optional<LoadFailure> classify(const std::exception_ptr &failure);
// The server refused the signed-in member (401, or 403 for a ban): the session ends, and the
// view that asked has nothing of its own to say.
bool isSessionRefusal(const std::exception_ptr &failure);
// The Arabic sentence for a cause.
QString sentence(LoadFailure cause);

} // namespace LoadFailures
