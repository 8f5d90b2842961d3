#pragma once

#include "core/di/service_locator.h"

#include <memory>

// Registers the program's lazily created single instances, in order: connectivity probe,
// internet-connection checker, HTTP client, backend client, then the feature repositories.
// Nothing is built here; each factory runs at its first request. Also hooks the notification
// service to the signed-in state. Call once at start-up, before AuthHelper::init().
void initInjection();

// A handle to an instance the container owns (the container outlives its users).
template <typename T> std::shared_ptr<T> containerOwned(T &instance) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), &instance);
}
