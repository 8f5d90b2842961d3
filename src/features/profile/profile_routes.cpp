/*
 * Binds two paths to builder functions that run when a page is requested, so the registration
 * itself constructs no page.
 */
#include "features/profile/profile_routes.h"

#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "features/profile/pages/devices_screen.h"
#include "features/profile/pages/profile_screen.h"

void registerProfileRoutes(RouteRegistry &registry, RouteRegistry::Builder instructorProfile) {
    registry.add(Routes::profile, [instructorProfile](const QVariantMap &args) -> Page * {
        // The builder is tested before the role because the default argument is empty and must not
        // be called.
        if (instructorProfile && Roles::isInstructor(AuthHelper::roleNotifier()->value()))
            return instructorProfile(args);
        return new ProfileScreen;
    });
    registry.add(Routes::myDevices, [](const QVariantMap &) -> Page * { return new DevicesScreen; });
}
