/*
 * Maps the splash route to a factory that ignores its arguments and returns a new SplashScreen.
 */
#include "features/splash/splash_routes.h"

#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/splash/pages/splash_screen.h"

void registerSplashRoutes(RouteRegistry &registry) {
    registry.add(Routes::splash, [](const QVariantMap &) -> Page * { return new SplashScreen; });
}
