/*
 * Reports the page left on top after each push, replace or pop to AuthHelper's route notifier, one
 * turn of the event loop later.
 */
#include "app/route_observer.h"

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"

#include <QPointer>
#include <QTimer>

RouteObserver::RouteObserver(Navigator *navigator)
    : QObject(navigator) {
    connect(navigator, &Navigator::didPush, this, [this](Page *route, Page *) { publish(route); });
    connect(navigator, &Navigator::didReplace, this, [this](Page *route, Page *) { publish(route); });
    connect(navigator, &Navigator::didPop, this, [this](Page *, Page *newTop) { publish(newTop); });
}

void RouteObserver::publish(Page *route) {
    if (!route || route->routeName().isEmpty()) return;
    const QString name = route->routeName();
    // Captures the name rather than the page, which may be deleted before the timer fires.
    QTimer::singleShot(0, this, [name] { AuthHelper::currentRouteNotifier()->setValue(name); });
}
