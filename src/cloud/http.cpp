/*
 * Runs blocking HTTP requests on a libcurl easy handle owned by HttpClient. get and post_json both
 * end in perform, which sets its options afresh, lets libcurl feed on_header and on_body, and
 * turns the outcome into a status with a body or into an error text. The callbacks share a
 * Transfer on perform's stack: the headers settle whether a body is wanted, and its flags later
 * tell a deliberate stop from a broken transfer. One process-wide flag ends running transfers and
 * refuses new ones.
 */
#include "cloud/http.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "json/writer.h"

namespace velmoran::cloud {

namespace {

// A reply body larger than this is not a message of the cloud API; reading stops and the body
// counts as unreadable.
constexpr size_t kMaxBodyBytes = size_t{64} << 20;

// Gives nullptr for a code outside the table, such as 599, which status_text turns into its
// fallback text.
const char* reason_phrase(long code) {
    switch (code) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 102: return "Processing";
        case 103: return "Early Hints";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 207: return "Multi-Status";
        case 208: return "Already Reported";
        case 226: return "IM Used";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 425: return "Too Early";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return nullptr;
    }
}

// libcurl's global set-up has to finish before the first handle is made; call_once makes
// concurrent first callers wait for it.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Read by perform before a request and by on_progress during one, while another thread may set it,
// hence atomic. Nothing here sets it back to false.
std::atomic<bool> transfers_abandoned{false};

// libcurl calls it at least once a second, also while it waits for a connection or a reply.
int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero value makes libcurl abort the transfer, so curl_easy_perform returns an error
    // code.
    return transfers_abandoned.load() ? 1 : 0;
}

// The state of one request, reached by the callbacks through their user pointer. stopped_by_us
// together with skip_body means the body was not wanted; stopped_by_us alone means it went over
// kMaxBodyBytes.
struct Transfer {
    ReadBody read_body = ReadBody::always;
    bool skip_body = false;
    long last_status = 0;
    bool headers_done = false;  // the final (non-1xx) status and its headers are in
    bool stopped_by_us = false;
    std::string body;
};

// libcurl hands over one complete header line per call, line end included and without a closing
// NUL. A return value other than the full length ends the transfer with an error.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        const size_t space = line.find(' ');
        long code = 0;
        if (space != std::string_view::npos) {
            // Reads at most three digits after the first space: in "HTTP/1.1 404 Not Found" the
            // space is at index 8, so indexes 9 to 11 build 4, 40, 404. Without digits there the
            // code stays 0.
            for (size_t i = space + 1; i < line.size() && i < space + 4 && line[i] >= '0' && line[i] <= '9'; ++i) {
                code = code * 10 + (line[i] - '0');
            }
        }
        t->last_status = code;
    } else if (line == "\r\n" || line == "\n") {
        // The blank line that ends an interim reply is passed over: after a 100 another status
        // line follows and overwrites last_status, and that later block settles whether the body
        // is read.
        if (t->last_status >= 200) {
            t->headers_done = true;
            const bool refused = t->last_status > 299;
            t->skip_body = t->read_body == ReadBody::never || (t->read_body == ReadBody::on_success && refused);
            if (t->skip_body) {
                t->stopped_by_us = true;
                return 0;  // the status is all this call needs
            }
        }
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Tested before appending, so the stored body never exceeds the limit; one of exactly 64 MiB
    // is still taken.
    if (t->skip_body || t->body.size() + size * count > kMaxBodyBytes) {
        t->stopped_by_us = true;
        return 0;  // ends the transfer
    }
    t->body.append(data, size * count);
    return size * count;
}

}  // namespace

void abandon_transfers() { transfers_abandoned.store(true); }

std::string status_text(long code) {
    const char* phrase = reason_phrase(code);
    std::string text = std::to_string(code);
    text += ' ';
    text += phrase != nullptr ? phrase : "<unknown status code>";
    return text;
}

HttpHeader bearer(std::string_view access_token) {
    return {"Authorization", "Bearer " + std::string(access_token)};
}

Result<HttpClient> HttpClient::create(std::chrono::milliseconds timeout) {
    global_init();
    CURL* handle = curl_easy_init();
    if (handle == nullptr) return fail(kBuilderError);
    return HttpClient(handle, timeout);
}

// The source keeps a null handle, so a single object cleans up; a request on the emptied client
// fails with kBuilderError.
HttpClient::HttpClient(HttpClient&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), timeout_(other.timeout_) {}

HttpClient& HttpClient::operator=(HttpClient&& other) noexcept {
    // Without this test a self-assignment would free the handle and then go on holding it.
    if (this != &other) {
        if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
        timeout_ = other.timeout_;
    }
    return *this;
}

HttpClient::~HttpClient() {
    if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

Result<HttpResponse> HttpClient::get(const std::string& url, const std::vector<HttpHeader>& headers,
                                     ReadBody read_body) {
    return perform(url, headers, nullptr, read_body);
}

Result<HttpResponse> HttpClient::post_json(const std::string& url, const std::vector<HttpHeader>& headers,
                                           const json::Value& body, ReadBody read_body) {
    // Must live until perform returns, since libcurl is given a pointer to these bytes and makes
    // no copy.
    const std::string text = json::to_sorted_text(body);
    std::vector<HttpHeader> all = headers;
    all.push_back({"Content-Type", "application/json"});
    return perform(url, all, &text, read_body);
}

Result<HttpResponse> HttpClient::perform(const std::string& url, const std::vector<HttpHeader>& headers,
                                         const std::string* body, ReadBody read_body) {
    auto* curl = static_cast<CURL*>(handle_);
    if (curl == nullptr) return fail(kBuilderError);
    if (transfers_abandoned.load()) return fail(std::string(kSendError) + " for url (" + url + ")");
    // A token is the server's text: a line break in it would add headers of the server's choosing to
    // every later call, and a NUL would cut it short.
    for (const HttpHeader& h : headers) {
        // The explicit length 3 keeps the NUL in the searched set; a view made from the bare
        // literal would end before it.
        if (h.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return fail(std::string(kBuilderError) + " for url (" + url + ")");
        }
    }
    // Clears the previous request's options, such as its POST body pointer, but keeps open
    // connections for reuse. Whatever a request needs must therefore be set again below.
    curl_easy_reset(curl);

    Transfer transfer;
    transfer.read_body = read_body;

    curl_slist* list = nullptr;
    // curl_slist_append copies the string, so the temporary may go, but the list itself has to
    // last until the transfer is over.
    for (const HttpHeader& h : headers) list = curl_slist_append(list, (h.name + ": " + h.value).c_str());
    // curl would otherwise hold back larger bodies for a 100-continue round trip.
    list = curl_slist_append(list, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A lookup the name server never answers is left to end by itself: waiting for it would hold the call,
    // and every command behind it, for many seconds past the time-out.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    // Bounds the whole transfer, from name lookup to the last body byte. libcurl takes 0 as no
    // limit at all.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_.count()));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // A proxy's reply to CONNECT is not the server's: passed to on_header, its blank line would end a
    // status-only call inside the tunnel, before the request was sent.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // An address with another scheme, such as ftp, ends in CURLE_UNSUPPORTED_PROTOCOL and is
    // reported below as kBuilderError.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line on_progress would not run and
    // abandon_transfers could not end a request in flight.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    if (body != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(list);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (rc == CURLE_OK) return HttpResponse{status, std::move(transfer.body), true};
    // Once the final status is in, an error code no longer fails the call. A skipped body gives an
    // empty, complete reply; a 200 whose time-out strikes halfway through the body gives the bytes
    // so far with body_complete false.
    if (transfer.headers_done && status != 0) {
        const bool complete = transfer.skip_body && transfer.stopped_by_us;
        return HttpResponse{status, complete ? std::string() : std::move(transfer.body), complete};
    }
    const char* kind = (rc == CURLE_URL_MALFORMAT || rc == CURLE_UNSUPPORTED_PROTOCOL) ? kBuilderError : kSendError;
    return fail(std::string(kind) + " for url (" + url + ")");
}

}  // namespace velmoran::cloud
