/*
 * Holds the process's one set of limits in a function-local static and turns it into the
 * TransferLimits of an exchange. The limits are copied out, so a later set() or reset() reaches
 * only those built afterwards.
 */
#include "core/api/network_settings.h"

#include "core/utils/test_hooks.h"

#include <algorithm>

namespace {
NetworkSettings &slot() {
    static NetworkSettings settings;
    return settings;
}
} // namespace

TransferLimits NetworkSettings::apiLimits(bool upload) const {
    TransferLimits limits;
    limits.connectTimeout = connectTimeout;
    limits.receiveTimeout = receiveTimeout;
    limits.deadline = upload ? uploadDeadline : requestDeadline;
    limits.maxBodyBytes = maxJsonBytes;
    return limits;
}

// With the default 30 s limits, a deadline of 5 s brings all three time-outs down to 5 s; one of
// 60 s leaves them at 30 s.
TransferLimits NetworkSettings::apiLimitsWithin(std::chrono::milliseconds deadline) const {
    TransferLimits limits = apiLimits();
    limits.deadline = std::min(limits.deadline, deadline);
    limits.connectTimeout = std::min(limits.connectTimeout, deadline);
    limits.receiveTimeout = std::min(limits.receiveTimeout, deadline);
    return limits;
}

const NetworkSettings &NetworkSettings::current() {
    return slot();
}

void NetworkSettings::set(const NetworkSettings &settings) {
    slot() = settings;
}

void NetworkSettings::reset() {
    slot() = NetworkSettings();
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("NetworkSettings", [] { NetworkSettings::reset(); });
} // namespace
