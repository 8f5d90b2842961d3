#include "features/library/library_routes.h"

#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/library/pages/library_screen.h"

void registerLibraryRoutes(RouteRegistry &registry) {
    registry.add(Routes::library,
                 [](const QVariantMap &args) -> Page * { return LibraryScreen::fromArguments(args); });
}
