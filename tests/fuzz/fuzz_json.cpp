// The one JSON entry point, and what every answer goes through after it: the text form, the
// optional-field readers and the variant conversion. A value written out reads back the same.
#include "core/json/json.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto value = json::parse(fuzzBytes(data, size));
    if (!value) return 0;

    const auto again = json::parse(json::dump(*value));
    if (!again || *again != *value) fuzzFail();

    json::textOf(*value);
    json::toVariant(*value);
    if (value->is_object()) {
        for (auto it = value->begin(); it != value->end(); ++it) {
            const std::string &key = it.key();
            json::optText(*value, key.c_str());
            json::optString(*value, key.c_str());
            json::optInt(*value, key.c_str());
        }
    }
    return 0;
}
