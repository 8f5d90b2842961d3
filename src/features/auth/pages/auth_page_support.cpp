/*
 * Gives the account pages their shared repository and one common way to leave.
 */
#include "features/auth/pages/auth_page_support.h"

#include "core/di/service_locator.h"
#include "core/routes/route_names.h"
#include "features/auth/repositories/auth_repository.h"

namespace AuthPages {

AuthRepository &repository() {
    return sl().get<AuthRepository>();
}

void closeOrSignIn(Page *page) {
    Navigator *navigator = Navigator::root();
    // A page that is no longer on top does nothing, so a late call cannot close another page.
    if (!navigator || !page || navigator->top() != page) return;
    if (navigator->canPop())
        navigator->pop();
    else
        navigator->replace(Routes::login);
}

} // namespace AuthPages
