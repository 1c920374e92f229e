/*
 * Reads the system clock and writes UTC times as text, in RFC 3339 form or as a compact stamp.
 * Both writers split the seconds with gmtime_r and take the sub-second part from tv_nsec.
 */
#include "util/time.h"

#include <cstdio>

namespace velmoran::util {
namespace {

std::tm utc_fields(time_t seconds) {
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

}  // namespace

timespec now_realtime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::string rfc3339_utc(const timespec& at) {
    const std::tm t = utc_fields(at.tv_sec);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                          t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    const long nanos = at.tv_nsec;
    if (nanos != 0) {
        // 5000000 ns gives .005, 5001000 gives .005001 and 5001001 gives .005001001; the padding
        // keeps the leading zeros.
        if (nanos % 1000000 == 0) {
            n += std::snprintf(buf + n, sizeof buf - n, ".%03ld", nanos / 1000000);
        } else if (nanos % 1000 == 0) {
            n += std::snprintf(buf + n, sizeof buf - n, ".%06ld", nanos / 1000);
        } else {
            n += std::snprintf(buf + n, sizeof buf - n, ".%09ld", nanos);
        }
    }
    // '+' sorts before '.' and the digits, so a time with no fraction, or a shorter one, stays
    // ahead of the later times it prefixes.
    std::snprintf(buf + n, sizeof buf - n, "+00:00");
    return buf;
}

std::string rfc3339_utc_now() { return rfc3339_utc(now_realtime()); }

std::string compact_utc_millis(const timespec& at) {
    const std::tm t = utc_fields(at.tv_sec);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03ld", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, at.tv_nsec / 1000000);
    return buf;
}

}  // namespace velmoran::util
