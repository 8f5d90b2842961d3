/*
 * Decides whether a refused call ends the member's session and, if so, emits ended(); further
 * reports are then ignored until rearm().
 */
#include "core/api/session_expiry.h"

#include "core/api/api_interceptor.h"
#include "core/api/http_transfer.h"
#include "core/utils/test_hooks.h"

namespace {
[[maybe_unused]] const bool kHookRegistered =
    TestHooks::add("SessionExpiry", [] { SessionExpiry::instance()->rearm(); });

bool isSignInPath(const QUrl &url) {
    return url.path().contains(QLatin1String("/auth/"));
}
} // namespace

SessionExpiry *SessionExpiry::instance() {
    static SessionExpiry *expiry = new SessionExpiry;
    return expiry;
}

void SessionExpiry::report(const QUrl &url, bool sentToken, const HttpResult &failure) {
    if (m_ended || !sentToken || isSignInPath(url) || !ApiInterceptor::isTokenRefused(failure)) return;
    // Set before the signal, so a report made from a directly connected slot returns at once.
    m_ended = true;
    Q_EMIT ended(failure.status == 403 ? Reason::Banned : Reason::Expired);
}
