/*
 * Maps Routes::terms to a factory that ignores its arguments and makes a new, parentless
 * TermsPrivacyPage.
 */
#include "features/legal/legal_routes.h"

#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/legal/pages/terms_privacy_page.h"

void registerLegalRoutes(RouteRegistry &registry) {
    registry.add(Routes::terms, [](const QVariantMap &) -> Page * { return new TermsPrivacyPage; });
}
