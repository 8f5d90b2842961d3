/*
 * Ends a session when SessionExpiry reports it, and holds one place to return to after the next
 * sign-in. endSession() notes the top page, signs out, restores the remembered sign-in details and
 * opens the sign-in page with a notice. The kept place lives in memory only, in a single slot
 * shared by remember(), take() and forget().
 */
#include "core/routes/session_guard.h"

#include "core/api/session_expiry.h"
#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/cache/remembered_sign_in.h"
#include "core/cache/secure_store.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"
#include "core/routes/route_names.h"
#include "core/utils/test_hooks.h"
#include "core/widgets/app_snackbar.h"

#include <QtDebug>

#include <utility>

namespace {

struct Kept {
    SignInReturn::Target target;
    std::optional<QString> memberId;
};

std::optional<Kept> &kept() {
    static std::optional<Kept> value;
    return value;
}

// Nothing reads this constant; it exists so that its initialiser registers the reset at start-up.
[[maybe_unused]] const bool kHookRegistered = TestHooks::add("SignInReturn", [] { kept().reset(); });

// The pages of signing in, and the splash, are no place to come back to.
bool isReturnable(const QString &route) {
    // Built on the first call, by which time the route constants it copies are initialised.
    static const QStringList notReturnable{Routes::splash,         Routes::login, Routes::registration,
                                           Routes::forgotPassword, Routes::otp,   Routes::resetPassword,
                                           Routes::success};
    return !route.isEmpty() && !notReturnable.contains(route);
}

QCoro::Task<> endSession(SessionExpiry::Reason reason) {
    try {
        Navigator *navigator = Navigator::root();
        const Page *top = navigator ? navigator->top() : nullptr;
        const std::optional<QString> member = AuthHelper::memberId();
        // Done before the first wait, while the page and the member are still there. If any
        // condition fails, a place kept earlier stays untouched.
        if (top && member && isReturnable(top->routeName()))
            SignInReturn::remember(top->routeName(), top->arguments(), member);
        qWarning().noquote() << "Session: the server refused the token; signing out";
        // Signed out as sign-out does, but what "تذكرني" kept stays: signing in again is quick.
        const std::optional<QString> phone = Preferences::text(RememberedSignIn::kPhone);
        const bool remember = Preferences::flag(RememberedSignIn::kFlag);
        // Phone, flag and password are all read before logout() and written back after it, so they
        // outlast whatever it clears. Without the flag none of them is restored.
        const std::optional<QString> password =
            remember ? co_await SecureStore::read(RememberedSignIn::kPassword) : std::nullopt;
        co_await AuthHelper::logout();
        if (remember) {
            Preferences::setFlag(RememberedSignIn::kFlag, true);
            if (phone) Preferences::setText(RememberedSignIn::kPhone, *phone);
            Preferences::store().sync();
            if (password) co_await SecureStore::write(RememberedSignIn::kPassword, *password);
        }
        // Looked up again because the window may have been destroyed during the waits, which would
        // leave the earlier pointer dangling.
        navigator = Navigator::root();
        if (!navigator) co_return;
        navigator->pushAndRemoveAll(Routes::login);
        // top() is asked after the push, so the notice goes to the page now on top.
        AppSnackbar::showError(navigator->top(), reason == SessionExpiry::Reason::Banned
                                                     ? SessionGuard::kBanned
                                                     : SessionGuard::kExpired);
    } catch (const std::exception &e) {
        // Nobody awaits this task, so a failure is logged here or it would go unnoticed.
        qWarning().noquote() << "Session: ending it failed:" << e.what();
    }
}

} // namespace

namespace SignInReturn {

void remember(const QString &route, const QVariantMap &arguments, std::optional<QString> memberId) {
    // Replaces any place kept before; only the latest one counts.
    kept() = Kept{{route, arguments}, std::move(memberId)};
}

std::optional<Target> take(const std::optional<QString> &memberId) {
    // The slot is emptied before the member is checked. A place kept for member 7 is therefore
    // gone once member 9 signs in, and a later take() for 7 finds nothing.
    std::optional<Kept> value = std::exchange(kept(), std::nullopt);
    if (!value || (value->memberId && value->memberId != memberId)) return std::nullopt;
    return value->target;
}

void forget() {
    kept().reset();
}

} // namespace SignInReturn

namespace SessionGuard {

void install(QObject *owner) {
    // The task starts at once and runs on by itself after the returned object is dropped.
    // Destroying the owner ends the connection, not a task already under way.
    QObject::connect(SessionExpiry::instance(), &SessionExpiry::ended, owner,
                     [](SessionExpiry::Reason reason) { endSession(reason); });
}

} // namespace SessionGuard
