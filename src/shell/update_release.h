#pragma once
// What the updater reads before any download: the versions, the update address and the release
// description the update server answers with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "util/result.h"

namespace velmoran::shell::update {

// A semantic version (major.minor.patch, optional pre-release, build metadata ignored).
struct Version {
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t patch = 0;
    std::vector<std::string> prerelease;
};

Result<Version> parse_version(std::string_view text);
// Semantic-version precedence: negative, zero or positive.
int compare_versions(const Version& a, const Version& b);

// The update address with "{{target}}", "{{arch}}" and "{{current_version}}" filled in, each value
// percent-encoded; fails when the address is not HTTPS.
Result<std::string> fill_endpoint(std::string_view endpoint, std::string_view target, std::string_view arch,
                                  std::string_view current_version);

// The updater talks HTTPS only: "https://" (any case) and a host.
Status require_https(std::string_view url);

// A newer package for this platform, as the server described it.
struct Release {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> date;
    std::string url;
    std::string signature;
    json::Value raw;  // the whole description
};

// Reads a release description. None when its version is not strictly newer than `running` or
// it names no package for `platform_key`; fails when the description is malformed.
Result<std::optional<Release>> read_release(std::string_view body, const Version& running,
                                            std::string_view platform_key);

}  // namespace velmoran::shell::update
