#pragma once
// The updater's HTTPS transfers: the release description into memory and the package into a
// file. HTTPS only, redirects included; certificate and host verification always on.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "util/result.h"

namespace velmoran::shell::update {

struct TransferOptions {
    // A file of trusted certificate authorities instead of the system's store (tests only).
    std::string ca_file;
    std::chrono::seconds connect_timeout{15};
    // A transfer that receives nothing for this long is given up.
    std::chrono::seconds idle_timeout{30};
    // Zero: no limit on the whole transfer (a package on a slow line may take long).
    std::chrono::seconds total_timeout{0};
    uint64_t max_bytes = uint64_t{256} << 20;
    long max_redirects = 5;
    std::string user_agent;
};

struct FetchReply {
    long status = 0;
    std::string body;
};

// One GET whose body is kept in memory; any final status is a reply.
Result<FetchReply> fetch(const std::string& url, const TransferOptions& options);

struct DownloadListener {
    // The final reply's headers are in; the length is absent when the server did not give one.
    std::function<void(std::optional<uint64_t> content_length)> started;
    // One piece of the body has been written.
    std::function<void(uint64_t bytes)> received;
};

// Downloads into `file` (created or emptied, private to the user). A status other than 2xx,
// a stall, a body larger than the limit or a broken transfer fail and remove the file.
Status download(const std::string& url, const std::filesystem::path& file, const TransferOptions& options,
                const DownloadListener& listener);

}  // namespace velmoran::shell::update
