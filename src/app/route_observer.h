#pragma once

#include <QObject>

class Navigator;
class Page;

// Publishes the name of the page on top of the stack to AuthHelper::currentRouteNotifier, right
// after the frame in progress. Layers without a name are ignored.
class RouteObserver : public QObject {
    Q_OBJECT
public:
    explicit RouteObserver(Navigator *navigator);

private:
    void publish(Page *route);
};
