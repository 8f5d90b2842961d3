// The version feed (app-versions): an offer is made only for a version newer than the installed one.
#include "core/updater/update_check.h"
#include "fuzz_input.h"

namespace {
const QString kInstalled = QStringLiteral("1.0.0");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto feed = json::parse(fuzzBytes(data, size));
    if (!feed) return 0;
    try {
        const auto offer = UpdateCheck::offerFrom(*feed, kInstalled);
        if (offer && (offer->installerUrl.isEmpty() ||
                      !UpdateCheck::isVersionGreater(offer->latestVersion, kInstalled)))
            fuzzFail();
    } catch (const DecodeError &) {
    }

    // Any two texts of the feed compare one way at most.
    if (feed->is_object()) {
        if (const auto desktop = feed->find("desktop"); desktop != feed->end() && desktop->is_object()) {
            const auto latest = json::optText(*desktop, "latest");
            const auto min = json::optText(*desktop, "min");
            if (latest && min && UpdateCheck::isVersionGreater(latest, *min) &&
                UpdateCheck::isVersionGreater(min, *latest))
                fuzzFail();
        }
    }
    return 0;
}
