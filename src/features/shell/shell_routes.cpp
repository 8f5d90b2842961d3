/*
 * Supplies a factory that builds a parentless FallbackPage per call; without a "name" argument the
 * route name is empty.
 */
#include "features/shell/shell_routes.h"

#include "core/routes/route_registry.h"
#include "features/shell/pages/fallback_page.h"

void registerShellRoutes(RouteRegistry &registry) {
    registry.setFallback([](const QVariantMap &args) -> Page * {
        return new FallbackPage(args.value(QStringLiteral("name")).toString());
    });
}
