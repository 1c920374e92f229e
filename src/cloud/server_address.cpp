/*
 * Checks a typed server address and cuts it down to the base address for requests. Scheme and host
 * are judged on a lower-cased copy, while the returned text keeps its typed letters.
 */
#include "cloud/server_address.h"

#include <algorithm>
#include <cctype>

#include "util/unicode.h"

namespace velmoran::cloud {

namespace {

// Changes A to Z alone, independent of the locale, so the length stays the same.
std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The authority of an http address (lower-cased, after "http://") names exactly a loopback host.
bool is_local_authority(std::string_view authority) {
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        const std::string_view port = authority.substr(colon + 1);
        // A colon must be followed by one to five digits: "localhost:8080" passes, "localhost:"
        // and "localhost:80a" do not. The number's range is not checked.
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
    }
    return host == "localhost" || host == "127.0.0.1";
}

}  // namespace

Result<std::string> normalize_api_base_url(std::string_view typed) {
    std::string_view text = util::trim(typed);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    // Also reached by input made only of slashes or blanks.
    if (text.empty()) return fail(kInsecureAddressMessage);

    const std::string lower = ascii_lower(text);
    if (lower.rfind("https://", 0) == 0) return std::string(text);
    constexpr std::string_view kHttp = "http://";
    if (lower.rfind(kHttp, 0) == 0) {
        const std::string_view rest = std::string_view(lower).substr(kHttp.size());
        // The authority ends at the first of / ? #, or at the end of the text:
        // "localhost:8080/api" gives "localhost:8080".
        const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
        if (is_local_authority(authority)) return std::string(text);
    }
    return fail(kInsecureAddressMessage);
}

}  // namespace velmoran::cloud
