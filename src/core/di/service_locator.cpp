#include "core/di/service_locator.h"

ServiceLocator &ServiceLocator::instance() {
    static ServiceLocator locator;
    return locator;
}

void ServiceLocator::reset() {
    // Destroy in reverse registration order: later services may hold earlier ones.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        m_entries[*it].instance.reset();
    m_entries.clear();
    m_order.clear();
}
