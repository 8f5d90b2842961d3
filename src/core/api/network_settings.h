#pragma once

#include "core/api/http_transfer.h"

#include <chrono>

// The time limits and size cap of every request the program sends, in one place. The process
// holds one set; tests shorten it to see a slow server given up without waiting long.
struct NetworkSettings {
    // API calls: the backend client, the site settings, notifications.
    std::chrono::milliseconds connectTimeout{30000};
    // The longest silence once connected.
    std::chrono::milliseconds receiveTimeout{30000};
    // The whole exchange, however steadily the bytes come: a server that drips its answer is
    // given up here.
    std::chrono::milliseconds requestDeadline{30000};
    // The same for a request that uploads a form with files, which may take longer to send.
    std::chrono::milliseconds uploadDeadline{120000};
    // The version check while the splash is shown: the launch never waits longer than this.
    std::chrono::milliseconds updateCheckDeadline{5000};
    // Downloads (the installer, pictures) may take long; they end only after this much silence.
    std::chrono::milliseconds downloadIdleTimeout{30000};
    qint64 maxJsonBytes = TransferLimits::kDefaultMaxBodyBytes;

    // The limits of an API call; `upload` for one that sends a multipart form.
    TransferLimits apiLimits(bool upload = false) const;
    // An API call that must end within `deadline` (capped by the API deadline).
    TransferLimits apiLimitsWithin(std::chrono::milliseconds deadline) const;

    static const NetworkSettings &current();
    // Tests: replace the settings, or go back to the defaults above.
    static void set(const NetworkSettings &settings);
    static void reset();
};
