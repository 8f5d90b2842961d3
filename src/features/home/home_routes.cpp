/*
 * Adds the home route to the registry, with a factory that turns the route's arguments into a
 * HomeScreen.
 */
#include "features/home/home_routes.h"

#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/home/pages/home_screen.h"

void registerHomeRoutes(RouteRegistry &registry) {
    registry.add(Routes::home,
                 [](const QVariantMap &args) -> Page * { return HomeScreen::fromArguments(args); });
}
