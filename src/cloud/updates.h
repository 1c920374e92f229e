#pragma once
// The core's own, unsigned update check: asks the server's update endpoint once and reports what
// it found. Never fails as a call; every problem becomes the result's message.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"
#include "json/writer.h"
#include "util/result.h"

namespace velmoran::cloud {

struct PlatformAsset {
    std::string url;
    std::string signature;

    static constexpr auto fields() {
        return json::fields("PlatformAsset",
                            json::field("url", &PlatformAsset::url),
                            json::field("signature", &PlatformAsset::signature));
    }
};

struct UpdateManifest {
    std::string version;
    std::optional<std::string> notes;
    std::map<std::string, PlatformAsset> platforms;

    static constexpr auto fields() {
        using T = UpdateManifest;
        return json::fields("UpdateManifest",
                            json::field("version", &T::version),
                            json::optional("notes", &T::notes),
                            json::field("platforms", &T::platforms));
    }
    static Result<UpdateManifest> from_json_bytes(std::string_view body) {
        return json::read_text<UpdateManifest>(body);
    }
};

struct UpdateCheckResult {
    bool updateAvailable = false;
    std::string currentVersion;
    std::optional<std::string> latestVersion;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> downloadUrl;
    std::string message;

    static constexpr auto fields() {
        using T = UpdateCheckResult;
        return json::fields("UpdateCheckResult",
                            json::field("updateAvailable", &T::updateAvailable),
                            json::field("currentVersion", &T::currentVersion),
                            json::field("latestVersion", &T::latestVersion),
                            json::field("releaseNotes", &T::releaseNotes),
                            json::field("downloadUrl", &T::downloadUrl),
                            json::field("message", &T::message));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

inline constexpr std::chrono::milliseconds kUpdateCheckTimeout{8000};

UpdateCheckResult check_for_updates(std::string_view api_base_url, std::string_view current_version,
                                    std::chrono::milliseconds timeout = kUpdateCheckTimeout);

// An optional '+' and decimal digits give their value; every other part (and an overflow) gives 0.
uint64_t next_version_part(std::string_view part);
// Leading lower-case 'v's dropped, split at every '.', empty parts kept.
std::vector<uint64_t> parse_version(std::string_view version);
bool is_newer_version(std::string_view candidate, std::string_view current);
// The package of this build's platform key, matched exactly.
std::optional<PlatformAsset> find_platform_asset(const std::map<std::string, PlatformAsset>& platforms);

}  // namespace velmoran::cloud
