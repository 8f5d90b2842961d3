/*
 * Keeps one builder per route name and calls it each time a page is wanted, so every build runs
 * the builder afresh.
 */
#include "core/routes/route_registry.h"

#include "core/routes/page.h"

RouteRegistry &RouteRegistry::instance() {
    static RouteRegistry registry;
    return registry;
}

void RouteRegistry::add(const QString &name, Builder builder) {
    m_rows.insert(name, std::move(builder));
}

void RouteRegistry::setFallback(Builder builder) {
    m_fallback = std::move(builder);
}

bool RouteRegistry::contains(const QString &name) const {
    return m_rows.contains(name);
}

QStringList RouteRegistry::names() const {
    // QHash keeps no order, so callers must not rely on one.
    return m_rows.keys();
}

Page *RouteRegistry::build(const QString &name, const QVariantMap &arguments) const {
    const auto it = m_rows.constFind(name);
    if (it != m_rows.constEnd()) return (*it)(arguments);
    // The fallback gets only the unknown name; the arguments meant for that route are dropped.
    if (m_fallback) return m_fallback(QVariantMap{{QStringLiteral("name"), name}});
    return new Page; // the composition root sets a real fallback; this only keeps the stack whole
}

Page *RouteRegistry::generateRoute(const QString &name, const QVariantMap &arguments) {
    return instance().build(name, arguments);
}
