/*
 * Keeps the dashboard frame's fixed entries and answers route questions about them: whether a
 * route is shown inside the frame, which entry is marked for it, and whether pressing an entry
 * pushes a page. The functions share two lists, each built on first use and constant afterwards.
 * An entry index is checked against the list before the list is read with it.
 */
#include "features/captain/captain_nav.h"

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"
#include "core/routes/route_names.h"

namespace CaptainNav {

const QList<NavItem> &items() {
    // The order must match the Index enum: Courses is 2, so the courses entry has to stay third,
    // or open(2) pushes another page.
    static const QList<NavItem> entries{
        {QStringLiteral(":/assets/icons/home.svg"), QStringLiteral("الرئيسية"), Routes::captainDashboard},
        {QStringLiteral(":/assets/icons/platform.svg"), QStringLiteral("المنصة"), Routes::home},
        {QStringLiteral(":/assets/icons/courses.svg"), QStringLiteral("دوراتي"), Routes::captainCourses},
        {QStringLiteral(":/assets/icons/announcement.svg"), QStringLiteral("إعلان"),
         Routes::captainAnnouncements},
        {QStringLiteral(":/assets/icons/withdraw.svg"), QStringLiteral("طلب سحب"), Routes::captainWithdraw},
        {QStringLiteral(":/assets/icons/profile.svg"), QStringLiteral("البروفايل"), Routes::profile},
    };
    return entries;
}

const QStringList &unframedRoutes() {
    static const QStringList routes{Routes::splash,
                                    QStringLiteral("/onboarding"),
                                    Routes::login,
                                    Routes::registration,
                                    Routes::forgotPassword,
                                    Routes::otp,
                                    Routes::resetPassword,
                                    Routes::success,
                                    QStringLiteral("/complete-profile")};
    return routes;
}

bool showsFrame(const std::optional<QString> &route) {
    // An absent route counts as framed; only a route equal to a listed one is shown without the
    // frame.
    return !route || !unframedRoutes().contains(*route);
}

bool isActive(int index, const std::optional<QString> &route) {
    if (!route || index < 0 || index >= items().size()) return false;
    if (index == Home && *route == Routes::splash) return true;
    return *route == items().at(index).route;
}

bool open(int index) {
    if (index < 0 || index >= items().size()) return false;
    const QString &route = items().at(index).route;
    // The published name follows the stack a moment later; the page on top is checked as well so
    // that a second quick press does not push the same page twice.
    const Navigator *navigator = Navigator::root();
    const bool onTop = navigator && navigator->top() && navigator->top()->routeName() == route;
    // Either check alone is enough to refuse. False therefore means an index outside the list or a
    // route already showing.
    if (onTop || AuthHelper::currentRouteNotifier()->value() == route) return false;
    Navigator::pushOnRoot(route);
    return true;
}

} // namespace CaptainNav
