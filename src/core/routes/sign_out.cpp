/*
 * Signs out and then opens the sign-in page, each step with its own error handling, so a failed
 * logout() still leads there.
 */
#include "core/routes/sign_out.h"

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"

#include <QtDebug>

namespace SignOut {

QCoro::Task<> toSignIn() {
    try {
        co_await AuthHelper::logout();
    } catch (const std::exception &e) {
        qWarning().noquote() << "SignOut:" << e.what();
    } catch (...) {
        qWarning().noquote() << "SignOut: the signed-in state could not be cleared";
    }
    try {
        // Asked for after the wait, since the window may be gone by then.
        if (Navigator *navigator = Navigator::root()) navigator->pushAndRemoveAll(Routes::login);
    } catch (const std::exception &e) {
        qWarning().noquote() << "SignOut:" << e.what();
    }
}

} // namespace SignOut
