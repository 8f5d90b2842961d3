/*
 * Maps the account state to a route and its arguments, the first matching test winning. decide()
 * uses only its parameters, while fromSignedInState() feeds it the stored fields.
 */
#include "features/splash/launch_decision.h"

#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"

namespace LaunchDecision {

LaunchTarget decide(bool loggedIn, const std::optional<QString> &role, const std::optional<QString> &status,
                    const std::optional<QString> &phone) {
    if (!loggedIn) return {Routes::login, {}};
    if (status == Statuses::pending) {
        QVariantMap arguments{{QStringLiteral("isFromRegister"), true}, {QStringLiteral("autoResend"), true}};
        if (phone) arguments.insert(QStringLiteral("phone"), *phone);
        return {Routes::otp, arguments};
    }
    if (Roles::isInstructor(role)) return {Routes::captainDashboard, {}};
    return {Routes::home, {}};
}

LaunchTarget fromSignedInState() {
    return decide(AuthHelper::loggedIn(), AuthHelper::role(), AuthHelper::status(), AuthHelper::phone());
}

} // namespace LaunchDecision
