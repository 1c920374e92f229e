#pragma once
// An in-process stand-in for the cloud server, for tests and manual runs: plain HTTP on 127.0.0.1,
// every endpoint the core calls under /api/v1/, a record of every request, and replies that tests
// can replace with faults (any status, bad bodies, stalls, closed connections).

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmoran::testing {

struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // the raw text after '?', empty when there is none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (names compare without case).
    std::optional<std::string> header(std::string_view name) const;
};

enum class Fault {
    None,
    StallBeforeReply,  // wait `stall`, then answer
    StallInBody,       // send status, headers and `body` (if any), wait `stall`, then drop the connection
    CloseConnection,   // drop the connection without answering
    LoseReply,         // handle the request as the server would, then drop the connection unanswered
    RewriteBody,       // handle the request as the server would, then send `rewrite(its body)`
};

struct CannedReply {
    int status = 200;
    std::string body{};
    std::string content_type = "application/json";
    Fault fault = Fault::None;
    std::chrono::milliseconds stall{0};
    std::function<std::string(const std::string&)> rewrite{};
};

// One push event as the server stored it (the first time its idempotency key arrived).
struct StoredEvent {
    std::string idempotency_key;
    std::string entity_type;
    std::string entity_id;
    std::string operation;
    std::string payload;  // compact, keys byte-sorted
};

struct FakeAccount {
    std::string username{};
    std::string password{};
    std::string email{};
    std::optional<std::string> display_name{};
    std::optional<std::string> first_name{};
    std::optional<std::string> student_code{};
    std::optional<std::string> mobile_no{};
    std::optional<std::string> state{};
    int64_t id = 0;  // 0: the server numbers it
};

class FakeCloud {
public:
    // port 0: an ephemeral port.
    explicit FakeCloud(int port = 0);
    ~FakeCloud();
    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    bool running() const;
    int port() const;
    std::string base_url() const;  // "http://127.0.0.1:<port>"

    void add_account(FakeAccount account);

    // Replaces the server's own answer on `path` (e.g. "/api/v1/auth/login/"): once, for the next
    // request only (several queue up in order), or always until cleared.
    void reply_once(const std::string& path, CannedReply reply);
    void reply_always(const std::string& path, CannedReply reply);
    void clear_replies();

    // The body of GET updates/latest/; none (the default) answers 204.
    void set_update_manifest(std::optional<std::string> body);

    // The body of GET content/manifest/; by default three empty lists.
    void set_content_manifest(std::string body);

    // Push events in the order the server stored them; a repeated idempotency key is answered
    // "duplicate" and not stored again.
    std::vector<StoredEvent> stored_events() const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests_to(std::string_view path) const;
    void clear_requests();

    // Every access and refresh token handed out so far.
    std::vector<std::string> issued_tokens() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velmoran::testing
