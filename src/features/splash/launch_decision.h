#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// Where the program goes after the splash screen, from the stored signed-in state.
struct LaunchTarget {
    QString route;
    QVariantMap arguments;
};

namespace LaunchDecision {

// In this order: a signed-in account still awaiting its code goes to the code page (whatever its
// role), an instructor to the dashboard, any other signed-in user home, everyone else to sign-in.
LaunchTarget decide(bool loggedIn, const std::optional<QString> &role, const std::optional<QString> &status,
                    const std::optional<QString> &phone);

// The same, from AuthHelper's fields (after AuthHelper::init()).
LaunchTarget fromSignedInState();

} // namespace LaunchDecision
