#pragma once
// The interface's files, compiled into the app (each one Brotli stream), and the lookup that
// answers the web view's requests for velmoran://localhost/ from them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace velmoran::shell {

struct EmbeddedAsset {
    const char* path;  // with a leading "/", compared exactly
    const unsigned char* data;
    size_t size;
};

struct AssetTable {
    const EmbeddedAsset* entries;
    size_t count;
    // "'sha256-…'" sources of the script files, for the policy's script-src.
    const char* const* script_hashes;
    size_t script_hash_count;

    const EmbeddedAsset* find(std::string_view path) const;
    std::vector<std::string> script_hash_sources() const;
};

// The table generated from the interface build.
const AssetTable& embedded_assets();

Result<std::string> decompress(const EmbeddedAsset& asset);

struct AssetResponse {
    std::string path;  // the table entry that answered
    std::string content_type;
    std::string body;
    std::optional<std::string> content_security_policy;  // HTML only
};

// Content type by file extension.
std::string content_type_for(std::string_view path);

// Answers one request path: one trailing "/" dropped, percent-decoded, empty = the page; then the
// path itself, path + ".html", path + "/index.html" and last "/index.html". An entry that does not
// decompress counts as missing.
Result<AssetResponse> serve(const AssetTable& table, std::string_view request_path);

}  // namespace velmoran::shell
