#pragma once
// What every fuzz target shares: a failed property stops the run with a message, as a sanitizer
// finding would.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "json/value.h"
#include "util/unicode.h"

namespace velmoran::fuzz {

inline void require(bool holds, const char* property, std::string_view detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n%.*s\n", property, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Every string and key of a read value is UTF-8.
inline bool all_utf8(const json::Value& v) {
    switch (v.kind) {
        case json::Kind::String: return util::is_valid_utf8(v.string);
        case json::Kind::Array:
            for (const auto& item : v.items) {
                if (!all_utf8(item)) return false;
            }
            return true;
        case json::Kind::Object:
            for (const auto& m : v.members) {
                if (!util::is_valid_utf8(m.key) || !all_utf8(m.value)) return false;
            }
            return true;
        default: return true;
    }
}

}  // namespace velmoran::fuzz
