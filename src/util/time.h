#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace velmoran::util {

// The core's RFC 3339 UTC text: "2026-03-01T09:15:02.123+00:00", with a fraction of 3, 6 or 9
// digits (the fewest that keep the nanoseconds exact) and none when the sub-second part is zero.
// Every such text has the same form, so comparing them as text orders them in time.
std::string rfc3339_utc(const timespec& at);
std::string rfc3339_utc_now();

// "%Y%m%d-%H%M%S-%3f" of the given UTC time: the milliseconds are cut, not rounded.
std::string compact_utc_millis(const timespec& at);

timespec now_realtime();

}  // namespace velmoran::util
