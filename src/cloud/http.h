#pragma once
// The cloud HTTP client: one blocking client per cloud operation, with that operation's time-out
// bounding each request until its reply body has been read. Certificate and host verification are
// always on, redirects are never followed, and proxies come from libcurl's environment variables.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"
#include "util/result.h"

namespace velmoran::cloud {

// The client's error kinds, as they lead its error texts.
inline constexpr const char* kBuilderError = "builder error";
inline constexpr const char* kSendError = "error sending request";
inline constexpr const char* kRedirectError = "error following redirect";
inline constexpr const char* kBodyError = "request or response body error";
inline constexpr const char* kDecodeError = "error decoding response body";
inline constexpr const char* kUpgradeError = "error upgrading connection";

// "401 Unauthorized"; a code without a registered phrase reads "599 <unknown status code>".
std::string status_text(long code);

struct HttpHeader {
    std::string name;
    std::string value;
};

struct HttpResponse {
    long status = 0;
    std::string body;
    // False when the reply's body did not arrive whole (time-out or closed connection after the
    // status line): a caller that needs the body reports kDecodeError.
    bool body_complete = true;

    bool success() const { return status >= 200 && status <= 299; }
};

// How much of a reply's body a call reads.
enum class ReadBody {
    always,
    never,       // the status and headers are all the call needs
    on_success,  // a refusal's body carries nothing the call uses
};

// For an app that is closing: the calls in flight end within about a second and every later one fails
// at once, so that a save queued behind a sync is not held for the network's time-outs. There is no way back.
void abandon_transfers();

class HttpClient {
public:
    // Fails with "builder error" when the client cannot be set up.
    static Result<HttpClient> create(std::chrono::milliseconds timeout);

    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    // A request that cannot be sent, is refused or times out before its status arrives fails
    // with the client's error text ("error sending request for url (<url>)"). A body left unread ends
    // the transfer as soon as the status and headers are in, and the reply counts as complete.
    Result<HttpResponse> get(const std::string& url, const std::vector<HttpHeader>& headers,
                             ReadBody read_body = ReadBody::always);
    // Sends `body` written compactly with byte-sorted keys, as application/json.
    Result<HttpResponse> post_json(const std::string& url, const std::vector<HttpHeader>& headers,
                                   const json::Value& body, ReadBody read_body = ReadBody::always);

    std::chrono::milliseconds timeout() const { return timeout_; }

private:
    HttpClient(void* handle, std::chrono::milliseconds timeout) : handle_(handle), timeout_(timeout) {}
    Result<HttpResponse> perform(const std::string& url, const std::vector<HttpHeader>& headers,
                                 const std::string* body, ReadBody read_body);

    void* handle_ = nullptr;  // CURL*
    std::chrono::milliseconds timeout_;
};

// The bearer header of authenticated calls.
HttpHeader bearer(std::string_view access_token);

}  // namespace velmoran::cloud
