#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

// A process-wide container of lazily created single instances: a factory runs at the first
// request of its type and its product serves every later request until the process ends.
class ServiceLocator {
public:
    static ServiceLocator &instance();

    template <typename T> void registerLazySingleton(std::function<std::shared_ptr<T>()> factory) {
        const std::type_index key(typeid(T));
        if (!m_entries.contains(key)) m_order.push_back(key);
        m_entries[key] =
            Entry{[factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); }, nullptr};
    }

    template <typename T> T &get() {
        const auto it = m_entries.find(std::type_index(typeid(T)));
        if (it == m_entries.end())
            throw std::logic_error(std::string("ServiceLocator: nothing registered for ") + typeid(T).name());
        if (!it->second.instance) it->second.instance = it->second.factory();
        return *static_cast<T *>(it->second.instance.get());
    }

    template <typename T> bool isRegistered() const { return m_entries.contains(std::type_index(typeid(T))); }

    template <typename T> bool isBuilt() const {
        const auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    std::size_t size() const { return m_order.size(); }

    // Tests only: forget every registration and instance.
    void reset();

private:
    struct Entry {
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> instance;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_order;
};

inline ServiceLocator &sl() {
    return ServiceLocator::instance();
}
