#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class Page;

// The route table: turns a route name and its arguments into a page. Each feature registers its
// own rows (see <feature>_routes.h); the composition root calls the registrations once at start.
// A name nobody registered gets the fallback page, built with the argument "name".
class RouteRegistry {
public:
    using Builder = std::function<Page *(const QVariantMap &arguments)>;

    static RouteRegistry &instance();

    // A second registration of a name replaces the first (tests stand in their own pages).
    void add(const QString &name, Builder builder);
    void setFallback(Builder builder);
    bool contains(const QString &name) const;
    // Every registered name (tests walk them all).
    QStringList names() const;

    // The page of a route. Arguments are read by the route's own typed helpers.
    Page *build(const QString &name, const QVariantMap &arguments) const;

    // Shorthand for instance().build(), in the shape the page stack takes as its factory.
    static Page *generateRoute(const QString &name, const QVariantMap &arguments);

private:
    QHash<QString, Builder> m_rows;
    Builder m_fallback;
};
