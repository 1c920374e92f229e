// Each reader of a cloud server's reply body: the first byte chooses the reader, the rest is the
// body. A reader gives its record or an error with a position; a reply record never carries text
// that is not UTF-8.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cloud/messages.h"
#include "cloud/updates.h"
#include "fuzz_support.h"
#include "sync/manifest.h"
#include "sync/pass.h"

using namespace velmoran;

namespace {

template <class T>
void read_reply(std::string_view body) {
    auto record = T::from_json_bytes(body);
    if (!record) {
        fuzz::require(record.error().find(" at line ") != std::string::npos, "a reply error has a position",
                      record.error());
        fuzz::require(util::is_valid_utf8(record.error()), "a reply error is UTF-8", record.error());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 6) {
        case 0: read_reply<cloud::JwtTokenResponse>(body); break;
        case 1: read_reply<cloud::MeResponse>(body); break;
        case 2: read_reply<cloud::RefreshResp>(body); break;
        case 3: read_reply<cloud::UpdateManifest>(body); break;
        case 4: read_reply<sync::SyncPushResponse>(body); break;
        default: read_reply<sync::RemoteContentManifest>(body); break;
    }
    return 0;
}
