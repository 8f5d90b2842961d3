#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

class QObject;

// Where to go once the user has signed in: the page they were on when their session ended, or
// the page a signed-out visitor wanted (buying a card) when asked to sign in first.
namespace SignInReturn {

struct Target {
    QString route;
    QVariantMap arguments;
};

// `memberId`: only that member returns there (a session that ended); none: whoever signs in.
void remember(const QString &route, const QVariantMap &arguments, std::optional<QString> memberId = {});
// The place to return to for the member who has just signed in, once; nothing when none is kept
// or it was kept for another member.
std::optional<Target> take(const std::optional<QString> &memberId);
void forget();

} // namespace SignInReturn

// Ends the session the server no longer takes: once for any number of refused calls, it signs the
// member out (the durable lesson ticks and the remembered purchase requests stay on this computer
// for them), opens the sign-in page with a notice, and keeps the page to return to.
namespace SessionGuard {

inline const QString kExpired = QStringLiteral("انتهت جلستك، يرجى تسجيل الدخول مجدداً");
inline const QString kBanned = QStringLiteral("تم حظر حسابك، يرجى التواصل مع الدعم الفني");

// Follows SessionExpiry for the life of `owner` (the root window).
void install(QObject *owner);

} // namespace SessionGuard
