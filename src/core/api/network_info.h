#pragma once

#include <memory>

// The platform's internet-connection checker, with its default settings.
class InternetConnectionChecker {
public:
    virtual ~InternetConnectionChecker() = default;
};

// The connectivity probe of the container. Nothing asks it anything yet; it is kept so the
// container holds the same services on every platform.
class NetworkInfo {
public:
    virtual ~NetworkInfo() = default;
};

class NetworkInfoImpl : public NetworkInfo {
public:
    explicit NetworkInfoImpl(std::shared_ptr<InternetConnectionChecker> checker)
        : m_checker(std::move(checker)) {}

    InternetConnectionChecker &checker() const { return *m_checker; }

private:
    std::shared_ptr<InternetConnectionChecker> m_checker;
};
