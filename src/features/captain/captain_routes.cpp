/*
 * Connects the instructor pages to the application: it registers a factory per route and supplies
 * the profile page and the frame through separate functions.
 */
#include "features/captain/captain_routes.h"

#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/captain/captain_nav.h"
#include "features/captain/pages/announcement_page.h"
#include "features/captain/pages/captain_courses_page.h"
#include "features/captain/pages/dashboard_home_page.h"
#include "features/captain/pages/profile_page.h"
#include "features/captain/pages/withdraw_page.h"
#include "features/captain/widgets/captain_dashboard_screen.h"

void registerCaptainRoutes(RouteRegistry &registry) {
    // The balance tile's section index opens the frame's entry of that index (the withdrawals).
    registry.add(Routes::captainDashboard, [](const QVariantMap &) -> Page * {
        // open() checks the index itself, so an index outside the entries does nothing; 4 opens
        // the withdrawals.
        return new DashboardHomePage([](int index) { CaptainNav::open(index); });
    });
    // Every call of a factory makes a new page; none is kept here.
    registry.add(Routes::captainCourses,
                 [](const QVariantMap &) -> Page * { return new CaptainCoursesPage; });
    registry.add(Routes::captainAnnouncements,
                 [](const QVariantMap &) -> Page * { return new AnnouncementPage; });
    registry.add(Routes::captainWithdraw, [](const QVariantMap &) -> Page * { return new WithdrawPage; });
}

// Not registered above, so the caller has to choose this page for the profile route.
Page *makeCaptainProfile(const QVariantMap &) {
    return new ProfilePage;
}

QWidget *makeCaptainFrame(Navigator *navigator) {
    return new CaptainDashboardScreen(navigator);
}
