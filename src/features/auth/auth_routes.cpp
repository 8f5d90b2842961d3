/*
 * Binds the route names of the account pages to factories that build a new page on every call. The
 * code check and the password reset get the route's arguments through fromArguments(), which
 * builds the page from them; the other three ignore the map.
 */
#include "features/auth/auth_routes.h"

#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/auth/pages/forgot_password_screen.h"
#include "features/auth/pages/login_screen.h"
#include "features/auth/pages/otp_screen.h"
#include "features/auth/pages/register_screen.h"
#include "features/auth/pages/reset_password_screen.h"

void registerAuthRoutes(RouteRegistry &registry) {
    // The stated return type makes the lambda yield a Page pointer, not one to the concrete
    // screen.
    registry.add(Routes::login, [](const QVariantMap &) -> Page * { return new LoginScreen; });
    registry.add(Routes::registration, [](const QVariantMap &) -> Page * { return new RegisterScreen; });
    registry.add(Routes::forgotPassword,
                 [](const QVariantMap &) -> Page * { return new ForgotPasswordScreen; });
    registry.add(Routes::otp,
                 [](const QVariantMap &args) -> Page * { return OtpScreen::fromArguments(args); });
    registry.add(Routes::resetPassword,
                 [](const QVariantMap &args) -> Page * { return ResetPasswordScreen::fromArguments(args); });
}
