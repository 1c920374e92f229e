/*
 * Asks the update endpoint once and turns each outcome into an UpdateCheckResult.
 * check_for_updates normalises the base address, sends one GET, decodes the manifest and compares
 * its version with the running one; a step that fails returns early with its own message and
 * leaves updateAvailable false. Versions are compared as lists of numbers, which parse_version
 * builds from next_version_part, so a malformed version still compares instead of raising an
 * error. No state is kept between calls.
 */
#include "cloud/updates.h"

#include <algorithm>

#include "cloud/http.h"
#include "cloud/server_address.h"
#include "util/platform.h"

namespace velmoran::cloud {

// Zero is both a real value and the fallback, so callers cannot tell "0" from "beta". A part with
// a suffix loses its number too: "3-rc1" gives 0, which makes 1.2.3-rc1 compare as 1.2.0.
uint64_t next_version_part(std::string_view part) {
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    if (part.empty()) return 0;
    uint64_t value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return 0;
        const auto digit = static_cast<uint64_t>(c - '0');
        // The bound is tested before multiplying, because unsigned arithmetic would wrap silently.
        // With value 1844674407370955161, digit 5 still fits and gives UINT64_MAX, while digit 6
        // lowers the bound by one and returns 0.
        if (value > (UINT64_MAX - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

std::vector<uint64_t> parse_version(std::string_view version) {
    while (!version.empty() && version.front() == 'v') version.remove_prefix(1);
    std::vector<uint64_t> parts;
    while (true) {
        const size_t dot = version.find('.');
        // The part is stored before the loop tests for the end, so the list has at least one
        // element: "" gives {0} and "v1.4." gives {1, 4, 0}.
        parts.push_back(next_version_part(version.substr(0, dot)));
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return parts;
}

bool is_newer_version(std::string_view candidate, std::string_view current) {
    const auto a = parse_version(candidate);
    const auto b = parse_version(current);
    // The current version goes first, so this asks whether current < candidate, and equal versions
    // are not newer. Parts compare as numbers, so 1.10.0 beats 1.9.3. A longer list beats its own
    // prefix, so 1.2.0 counts as newer than 1.2.
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

std::optional<PlatformAsset> find_platform_asset(const std::map<std::string, PlatformAsset>& platforms) {
    const auto it = platforms.find(platform::kUpdatePlatformKey);
    if (it == platforms.end()) return std::nullopt;
    return it->second;
}

UpdateCheckResult check_for_updates(std::string_view api_base_url, std::string_view current_version,
                                    std::chrono::milliseconds timeout) {
    UpdateCheckResult result;
    result.currentVersion = std::string(current_version);
    // Captures the result by reference and reads currentVersion, which must be set before the
    // call.
    auto up_to_date = [&result] {
        result.latestVersion = result.currentVersion;
        result.message = "You are up to date (v" + result.currentVersion + ").";
        return result;
    };

    auto base = normalize_api_base_url(api_base_url);
    if (!base) {
        result.message = base.error();
        return result;
    }
    const std::string url = *base + "/api/v1/updates/latest/?platform=" + platform::kUpdatePlatformKey +
                            "&current_version=" + std::string(current_version);
    auto client = HttpClient::create(timeout);
    if (!client) {
        result.message = "HTTP client error: " + client.error();
        return result;
    }
    auto reply = client->get(url, {});
    if (!reply) {
        result.message = "Offline or update server unreachable.";
        return result;
    }
    // A 204 reply has no body, so it must be answered before the manifest is decoded.
    if (reply->status == 204) return up_to_date();
    if (!reply->success()) {
        result.message = "Update check returned HTTP " + status_text(reply->status) + ".";
        return result;
    }
    // A body that was cut short is never parsed; it takes the same error path as bad JSON.
    auto manifest = reply->body_complete ? UpdateManifest::from_json_bytes(reply->body)
                                         : Result<UpdateManifest>(fail(kDecodeError));
    if (!manifest) {
        result.message = std::string("Invalid update manifest: ") + kDecodeError;
        return result;
    }
    if (!is_newer_version(manifest->version, current_version)) return up_to_date();
    result.updateAvailable = true;
    result.latestVersion = manifest->version;
    result.releaseNotes = manifest->notes;
    // Without a package for this platform the update is still announced, but downloadUrl stays
    // empty.
    if (auto asset = find_platform_asset(manifest->platforms)) result.downloadUrl = asset->url;
    result.message = "Update available: v" + manifest->version;
    return result;
}

}  // namespace velmoran::cloud
