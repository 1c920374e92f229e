#pragma once
#include <string>
#include <string_view>

#include "util/result.h"

namespace velmoran::cloud {

inline constexpr const char* kInsecureAddressMessage =
    "Cloud server URL must use HTTPS (HTTP is only allowed for localhost/127.0.0.1).";

// Turns a typed server address into the base address of every request: trimmed, without trailing
// '/', in its typed letter case. https is required; plain http only for the host localhost or
// 127.0.0.1 itself (optional port, no user info), so that no look-alike host sees a password.
Result<std::string> normalize_api_base_url(std::string_view typed);

}  // namespace velmoran::cloud
