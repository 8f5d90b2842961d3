#pragma once

#include "core/di/service_locator.h"

#include <memory>

// Registers the lazily created single instances every feature builds on, in order: connectivity
// probe, internet-connection checker, HTTP client, backend client. Nothing is built here; each
// factory runs at its first request. Also hooks the notification service to the signed-in state.
void registerCoreServices();

// A handle to an instance the container owns (the container outlives its users).
template <typename T> std::shared_ptr<T> containerOwned(T &instance) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), &instance);
}
