/*
 * Runs the updater's HTTPS GETs through libcurl, collecting a reply in memory or writing a package
 * to a file. Both entry points fill a Transfer and hand it to perform, which sets curl up and
 * blocks until the transfer ends; meanwhile on_header and on_body record status, length and byte
 * counts in that same Transfer and can stop it by returning 0. perform then turns those records
 * and curl's code into one error text. An HTTP error status is no failure to perform: fetch passes
 * it on, download rejects it.
 */
#include "shell/update_transfer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "shell/update_release.h"

namespace velmoran::shell::update {

namespace {

// curl's global set-up has to come before its other calls, and call_once keeps two threads from
// running it together.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Shared by perform and the two callbacks for one request. Either `body` or `fd` is set, and
// on_body picks its destination by whether `body` is null.
struct Transfer {
    uint64_t max_bytes = 0;
    long status = 0;  // of the response being read
    std::optional<uint64_t> content_length;
    bool headers_seen = false;
    bool too_large = false;
    int write_errno = 0;
    uint64_t received = 0;
    std::string* body = nullptr;  // fetch
    int fd = -1;                  // download
    const DownloadListener* listener = nullptr;

    bool success() const { return status >= 200 && status <= 299; }
};

// Only `text` is lowered, so `prefix` has to be given in lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// curl hands over one header line per call, and a return value other than the line's length aborts
// the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    t->headers_seen = true;
    if (line.starts_with("HTTP/")) {
        // Every response of a redirect chain starts afresh.
        t->status = 0;
        t->content_length.reset();
        const size_t space = line.find(' ');
        // Reads at most three digits after the first space: "HTTP/1.1 200 OK" has it at position
        // 8, so positions 9 to 11 build 2, 20, 200.
        for (size_t i = space + 1; space != std::string_view::npos && i < line.size() && i < space + 4; ++i) {
            if (line[i] < '0' || line[i] > '9') break;
            t->status = t->status * 10 + (line[i] - '0');
        }
    } else if (starts_with_nocase(line, "content-length:")) {
        line.remove_prefix(15);
        uint64_t value = 0;
        bool digits = false;
        for (const char c : line) {
            if (c >= '0' && c <= '9') {
                if (value > (UINT64_MAX - 9) / 10) return 0;
                value = value * 10 + static_cast<uint64_t>(c - '0');
                digits = true;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                digits = false;
                break;
            }
        }
        if (digits) t->content_length = value;
    } else if ((line == "\r\n" || line == "\n") && t->success()) {
        // The blank line ends the headers, so a 2xx reply that announces too much is refused
        // before its body arrives. Redirects and interim replies don't get here, so `started`
        // isn't called for them.
        if (t->content_length && *t->content_length > t->max_bytes) {
            t->too_large = true;
            return 0;
        }
        if (t->listener != nullptr && t->listener->started) t->listener->started(t->content_length);
    }
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Needed even after the header check, since the announced length may be absent.
    if (t->received + length > t->max_bytes) {
        t->too_large = true;
        return 0;
    }
    t->received += length;
    if (t->body != nullptr) {
        t->body->append(data, length);
        return length;
    }
    // Claiming the full length lets curl read on to the end, and download then reports the status.
    if (!t->success()) return length;  // an error page is not written anywhere
    for (size_t done = 0; done < length;) {
        // write may take only part of the piece, so the loop goes on from `done`.
        const ssize_t wrote = ::write(t->fd, data + done, length - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            // Kept now, because errno may change before perform builds the message.
            t->write_errno = errno;
            return 0;
        }
        done += static_cast<size_t>(wrote);
    }
    if (t->listener != nullptr && t->listener->received) t->listener->received(length);
    return length;
}

std::string mebibytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Runs one GET with the updater's rules; the error text names what went wrong.
Status perform(const std::string& url, const TransferOptions& options, Transfer& transfer, std::string_view what) {
    VEL_TRY(require_https(url));
    global_init();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return fail("Failed to set up the HTTPS client");
    char error_buffer[CURL_ERROR_SIZE] = {0};
    transfer.max_bytes = options.max_bytes;

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which don't suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A lookup the name server never answers is left to end by itself rather than holding the transfer.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirect targets have their own list; require_https saw only the first address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.max_redirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
    // An average below 1 byte per second over idle_timeout counts as stalled, so a slow but moving
    // download goes on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.idle_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(options.total_timeout.count()));
    if (!options.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, options.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

    const CURLcode rc = curl_easy_perform(curl);
    char* last_url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &last_url);
    long redirects = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
    char* next_url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next_url);
    // Copied because curl's URL strings belong to the handle and go with the cleanup below.
    const std::string refused = next_url != nullptr ? next_url : (last_url != nullptr ? last_url : "");
    curl_easy_cleanup(curl);

    if (rc == CURLE_OK) return {};
    const std::string subject(what);
    // A callback that returns 0 leaves curl with only a general write error, so the recorded
    // reasons are looked at before rc.
    if (transfer.too_large) return fail(subject + " is larger than the limit of " + mebibytes(options.max_bytes));
    if (transfer.write_errno != 0) {
        return fail("Failed to write the update package: " + std::string(std::strerror(transfer.write_errno)));
    }
    if (rc == CURLE_UNSUPPORTED_PROTOCOL && transfer.headers_seen) {
        return fail("The update server redirected to an address that is not HTTPS: " + refused);
    }
    if (rc == CURLE_TOO_MANY_REDIRECTS) {
        return fail("The update server redirected more than " + std::to_string(options.max_redirects) + " times");
    }
    if (rc == CURLE_OPERATION_TIMEDOUT && transfer.headers_seen) {
        return fail(subject + " stopped arriving: nothing came for " + std::to_string(options.idle_timeout.count()) +
                    " seconds");
    }
    // curl doesn't fill the buffer for every error, hence the fallback to its general text.
    const std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
    return fail("Could not reach the update server: " + detail);
}

}  // namespace

Result<FetchReply> fetch(const std::string& url, const TransferOptions& options) {
    FetchReply reply;
    Transfer transfer;
    transfer.body = &reply.body;
    VEL_TRY(perform(url, options, transfer, "The update description"));
    reply.status = transfer.status;
    return reply;
}

Status download(const std::string& url, const std::filesystem::path& file, const TransferOptions& options,
                const DownloadListener& listener) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("Failed to create " + file.string() + ": " + std::strerror(errno));
    Transfer transfer;
    transfer.fd = fd;
    transfer.listener = &listener;
    Status done = perform(url, options, transfer, "The update package");
    // A finished transfer may still be a 404, for which on_body wrote nothing.
    if (done && !transfer.success()) {
        done = fail("The package download answered with HTTP status " + std::to_string(transfer.status));
    }
    // close can report a late write error; an earlier failure keeps its own message.
    if (::close(fd) != 0 && done) done = fail("Failed to write the update package: " + std::string(std::strerror(errno)));
    if (!done) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    return done;
}

}  // namespace velmoran::shell::update
