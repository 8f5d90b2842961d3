/*
 * Turns a route name and its arguments into a new page. generateRoute looks the name up in a fixed
 * table of builders and runs the one it finds; an unknown name gets a page that says so.
 * Supporting a new route means adding a row to the table.
 */
#include "core/routes/app_router.h"

#include "core/routes/fallback_page.h"
#include "core/routes/route_arguments.h"
#include "core/widgets/success_screen.h"
#include "features/auth/pages/forgot_password_screen.h"
#include "features/auth/pages/login_screen.h"
#include "features/auth/pages/otp_screen.h"
#include "features/auth/pages/register_screen.h"
#include "features/auth/pages/reset_password_screen.h"
#include "features/home/screens/home_screen.h"
#include "features/library/screens/library_screen.h"
#include "features/splash/pages/splash_screen.h"

#include <QHash>

#include <functional>

namespace {

using Builder = std::function<Page *(const QVariantMap &)>;

// One row per route name. Rows read the arguments the table itself reads and pass the rest on.
const QHash<QString, Builder> &table()
{
    // The table is built once, on the first call, but its builders run on each request, so no page
    // is shared between two visits.
    static const QHash<QString, Builder> rows = {
        {Routes::splash, [](const QVariantMap &) -> Page * { return new SplashScreen; }},
        {Routes::home, [](const QVariantMap &args) -> Page * { return HomeScreen::fromArguments(args); }},
        {Routes::login, [](const QVariantMap &) -> Page * { return new LoginScreen; }},
        {Routes::registration, [](const QVariantMap &) -> Page * { return new RegisterScreen; }},
        {Routes::forgotPassword, [](const QVariantMap &) -> Page * { return new ForgotPasswordScreen; }},
        {Routes::otp, [](const QVariantMap &args) -> Page * { return OtpScreen::fromArguments(args); }},
        {Routes::resetPassword,
         [](const QVariantMap &args) -> Page * { return ResetPasswordScreen::fromArguments(args); }},
        {Routes::success, [](const QVariantMap &args) -> Page * { return SuccessScreen::fromArguments(args); }},
        {Routes::library, [](const QVariantMap &args) -> Page * { return LibraryScreen::fromArguments(args); }},
    };
    return rows;
}

} // namespace

// No parent is passed to the pages, so the caller must give the result one or delete it. An
// exception from a builder passes straight through to the caller.
Page *AppRouter::generateRoute(const QString &name, const QVariantMap &arguments)
{
    const auto &rows = table();
    // Looked up by iterator because value() would give an empty function for an unknown name, and
    // calling that throws std::bad_function_call.
    const auto it = rows.constFind(name);
    if (it == rows.constEnd())
        return new FallbackPage(name);
    return (*it)(arguments);
}
