/*
 * Gathers the screens of the separate features in the one shared RouteRegistry. Only the success
 * screen is registered directly; each feature's own function receives the registry and adds its
 * routes.
 */
#include "app/app_routes.h"

#include "app/my_app.h"

#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "core/widgets/success_screen.h"
#include "features/auth/auth_routes.h"
#include "features/captain/captain_routes.h"
#include "features/catalogue/catalogue_routes.h"
#include "features/course/course_routes.h"
#include "features/home/home_routes.h"
#include "features/legal/legal_routes.h"
#include "features/library/library_routes.h"
#include "features/profile/profile_routes.h"
#include "features/purchase/purchase_routes.h"
#include "features/shell/shell_routes.h"
#include "features/splash/splash_routes.h"

void registerAppRoutes() {
    RouteRegistry &registry = RouteRegistry::instance();
    registry.add(Routes::success,
                 [](const QVariantMap &args) -> Page * { return SuccessScreen::fromArguments(args); });
    registerShellRoutes(registry);
    registerSplashRoutes(registry);
    registerAuthRoutes(registry);
    registerHomeRoutes(registry);
    registerLibraryRoutes(registry);
    registerCaptainRoutes(registry);
    // Hands over the function itself, so no frame is built here. The captain feature's
    // makeCaptainProfile reaches the profile routes in the same way, which leaves this function as
    // the place where these features are joined.
    MyApp::setInstructorFrameFactory(&makeCaptainFrame);
    registerCatalogueRoutes(registry);
    registerCourseRoutes(registry);
    registerProfileRoutes(registry, &makeCaptainProfile);
    registerLegalRoutes(registry);
    registerPurchaseRoutes(registry);
}
