// The site settings answer: kept only when every value is text.
#include "core/json/json.h"
#include "core/services/settings_service.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto settings = SettingsService::fromBody(fuzzBytes(data, size));
    if (!settings) return 0;
    const auto whole = json::parse(fuzzBytes(data, size));
    if (!whole || !whole->is_object() || qsizetype(whole->size()) < settings->size()) fuzzFail();
    return 0;
}
