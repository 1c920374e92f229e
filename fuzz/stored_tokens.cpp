// The stored token record: any text either reads as the record or as none; a record read is
// written back as UTF-8 that reads as the same record.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/token_store.h"
#include "fuzz_support.h"

using namespace velmoran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto tokens = cloud::StoredCloudTokens::from_stored_text(text);
    if (!tokens) return 0;
    const std::string stored = tokens->to_stored_json();
    fuzz::require(util::is_valid_utf8(stored), "the stored form is UTF-8", stored);
    const auto again = cloud::StoredCloudTokens::from_stored_text(stored);
    fuzz::require(again.has_value(), "the stored form reads back", stored);
    fuzz::require(again->access == tokens->access && again->refresh == tokens->refresh &&
                      again->apiBaseUrl == tokens->apiBaseUrl && again->username == tokens->username &&
                      again->firstName == tokens->firstName && again->studentCode == tokens->studentCode,
                  "the stored form reads as the same record", stored);
    fuzz::require(again->to_stored_json() == stored, "writing again gives the same text", stored);
    return 0;
}
