/*
 * Plays the cloud service for tests as an HTTP server on the loopback address, inside the test
 * process. A request is first recorded, then answered by a canned reply if one is set for its
 * path, and otherwise by built-in answers that keep accounts, tokens and pushed events. The
 * handlers run on the server's threads while the test calls the public methods, so the data they
 * share lies in State behind one mutex. The constructor binds the port and starts the accept loop;
 * the destructor wakes stalled handlers before it stops the server and joins the thread.
 */
#include "fake_cloud.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "json/parse.h"
#include "json/writer.h"
#include "util/uuid.h"

namespace velmoran::testing {

namespace {

// HTTP header names ignore case. The sizes are compared first because this form of std::equal
// reads as much of b as a is long.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A member that is absent and one that is not a string look the same to the caller, so a numeric
// username is treated as missing.
std::optional<std::string> text_member(const json::Value& body, std::string_view key) {
    const json::Value* v = body.find(key);
    if (v == nullptr || !v->is_string()) return std::nullopt;
    return v->string;
}

// Ports are kept in network byte order, hence ntohs. Other address families give 0, which cannot
// equal the port of the running server.
uint16_t port_of(const sockaddr_storage& addr) {
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    return 0;
}

// Drops the server's end of the connection that carries the request: the socket whose local port
// is the server's and whose peer port is the client's.
void drop_connection(int server_port, int client_port) {
    // Linux lists the open descriptors of a process in this folder, and the names of the entries
    // are the descriptor numbers.
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return;
    while (dirent* entry = readdir(dir)) {
        // The entries "." and ".." become 0 here and are skipped together with the three standard
        // streams.
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2) continue;
        sockaddr_storage local{}, peer{};
        socklen_t local_len = sizeof local, peer_len = sizeof peer;
        // Fails for descriptors that are not sockets; the next call also weeds out the listening
        // socket, which has no peer.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) continue;
        // A client in the same process has its own end in this list, with the ports the other way
        // round: for server port 8080 and client port 50000 only the end with local 8080 matches.
        // The socket is shut down but not closed, because the descriptor still belongs to the
        // server library, and closing it here would let its number be reused too early.
        if (port_of(local) == server_port && port_of(peer) == client_port) {
            ::shutdown(fd, SHUT_RDWR);
            break;
        }
    }
    closedir(dir);
}

}  // namespace

// Returns the first match in recorded order. An absent header gives nullopt, which differs from a
// header with an empty value.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) return value;
    }
    return std::nullopt;
}

// Owns all that the handlers and the test share. canned_for, stall and serve_default take the
// mutex themselves, while issue_tokens, account_named and bearer_account expect the caller to hold
// it. The mutex is not recursive, so calling one of the first group with the lock held would
// deadlock.
struct FakeCloud::State {
    httplib::Server server;
    std::thread thread;
    // Stays at -1 when binding fails, which is how running() can tell.
    int port = -1;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<RecordedRequest> requests;
    // Replies queued for a path are used up one by one and go before the standing reply in the map
    // below.
    std::map<std::string, std::deque<CannedReply>> once;
    std::map<std::string, CannedReply> always;
    std::optional<std::string> update_manifest;
    std::vector<FakeAccount> accounts;
    std::map<std::string, std::string> access_tokens;   // token -> username
    std::map<std::string, std::string> refresh_tokens;  // token -> username
    std::vector<std::string> issued;
    // Remembers keys over all pushes, so a retry in a later request is still recognized.
    std::set<std::string> seen_idempotency_keys;
    std::vector<StoredEvent> stored;
    std::string content_manifest = R"({"courses":[],"lessons":[],"passages":[]})";
    int64_t next_id = 1;

    // Waits for the stall or the server's end, whichever comes first.
    void stall(std::chrono::milliseconds how_long) {
        // Waiting releases the mutex, so other requests are served during a stall. The predicate
        // guards against waking without cause and returns at once if the server is already
        // stopping.
        std::unique_lock lock(mutex);
        wake.wait_for(lock, how_long, [this] { return stopping; });
    }

    std::optional<CannedReply> canned_for(const std::string& path) {
        std::lock_guard lock(mutex);
        // A queue that has been used up stays in the map, so finding the path is not enough. With
        // two queued replies and a standing one, the third request is the first to get the
        // standing one.
        if (auto it = once.find(path); it != once.end() && !it->second.empty()) {
            CannedReply reply = std::move(it->second.front());
            it->second.pop_front();
            return reply;
        }
        if (auto it = always.find(path); it != always.end()) return it->second;
        return std::nullopt;
    }

    void serve_canned(const httplib::Request& req, httplib::Response& res, const CannedReply& reply) {
        switch (reply.fault) {
            case Fault::CloseConnection:
                // The connection is already gone when the status is set, so the client sees a
                // broken connection and not a 500.
                drop_connection(port, req.remote_port);
                res.status = 500;
                return;
            case Fault::StallBeforeReply:
                // Leaves the switch after the wait, so the client still gets the complete reply,
                // only late.
                stall(reply.stall);
                break;
            // The provider runs after this handler has returned, when the canned reply no longer
            // exists, so the lambda holds copies of the body and the wait.
            case Fault::StallInBody: {
                res.status = reply.status;
                const auto wait = reply.stall;
                const std::string start = reply.body;
                res.set_chunked_content_provider(
                    reply.content_type, [this, wait, start](size_t, httplib::DataSink& sink) {
                        if (!start.empty()) sink.write(start.data(), start.size());
                        stall(wait);
                        return false;  // ends the connection without finishing the body
                    });
                return;
            }
            // The last two faults are dealt with in handle() and do not get here.
            case Fault::None:
            case Fault::LoseReply:
            case Fault::RewriteBody: break;
        }
        res.status = reply.status;
        res.set_content(reply.body, reply.content_type.c_str());
    }

    // Tokens for a signed-in user; both go into the issued list.
    std::pair<std::string, std::string> issue_tokens(const std::string& username) {
        // Expects the mutex to be held. Earlier tokens are not withdrawn, so a user who signs in
        // twice has two working pairs.
        std::string access = "access-" + util::new_uuid_v4();
        std::string refresh = "refresh-" + util::new_uuid_v4();
        access_tokens[access] = username;
        refresh_tokens[refresh] = username;
        issued.push_back(access);
        issued.push_back(refresh);
        return {access, refresh};
    }

    // The pointer leads into the accounts vector, so it is good only while the mutex is held and
    // until the next account is added.
    const FakeAccount* account_named(const std::string& username) const {
        for (const auto& a : accounts) {
            if (a.username == username) return &a;
        }
        return nullptr;
    }

    // A missing header, another scheme and an unknown token all end in nullptr, so the callers
    // answer 401 for each of them.
    const FakeAccount* bearer_account(const httplib::Request& req) const {
        const std::string header = req.get_header_value("Authorization");
        constexpr std::string_view kPrefix = "Bearer ";
        if (header.rfind(kPrefix, 0) != 0) return nullptr;
        auto it = access_tokens.find(header.substr(kPrefix.size()));
        return it == access_tokens.end() ? nullptr : account_named(it->second);
    }

    static void json_reply(httplib::Response& res, int status, const std::string& body) {
        res.status = status;
        res.set_content(body, "application/json");
    }

    static std::string token_body(const std::pair<std::string, std::string>& tokens) {
        json::Writer w;
        w.begin_object().field("access", tokens.first).field("refresh", tokens.second).end_object();
        return w.take();
    }

    static std::string account_body(const FakeAccount& a) {
        json::Writer w;
        w.begin_object()
            .field("id", a.id)
            .field("username", a.username)
            .field("email", a.email)
            .field("displayName", a.display_name)
            .field("firstName", a.first_name)
            .field("studentCode", a.student_code)
            .field("mobileNo", a.mobile_no)
            .field("state", a.state)
            .end_object();
        return w.take();
    }

    // The server's own answers.
    void serve_default(const RecordedRequest& r, const httplib::Request& req, httplib::Response& res) {
        // Held for the whole answer, so checking an idempotency key and storing its event cannot
        // be interleaved with another push.
        std::lock_guard lock(mutex);
        // A body that does not parse is treated as an empty object, so the request fails on its
        // missing members like any incomplete one.
        auto body = json::parse_text(r.body);
        const json::Value empty = json::Value::object();
        const json::Value& json_body = body ? *body : empty;
        const std::string detail_unauthorized = R"({"detail":"Authentication credentials were not provided."})";

        if (r.method == "POST" && r.path == "/api/v1/auth/login/") {
            const auto username = text_member(json_body, "username");
            const auto password = text_member(json_body, "password");
            const FakeAccount* account = username ? account_named(*username) : nullptr;
            // An unknown user, a missing password and a wrong one get the same answer.
            if (account == nullptr || !password || account->password != *password) {
                return json_reply(res, 401, R"({"detail":"No active account found with the given credentials"})");
            }
            return json_reply(res, 200, token_body(issue_tokens(account->username)));
        }
        if (r.method == "POST" && r.path == "/api/v1/auth/register/") {
            const auto username = text_member(json_body, "username");
            const auto password = text_member(json_body, "password");
            const auto email = text_member(json_body, "email");
            if (!username || !password || !email || username->empty()) {
                return json_reply(res, 400, R"({"detail":"username, email and password are required"})");
            }
            // This error is keyed by the field name with a list of messages, unlike the plain
            // detail text above, so a client meets both shapes.
            if (account_named(*username) != nullptr) {
                return json_reply(res, 400, R"({"username":["A user with that username already exists."]})");
            }
            FakeAccount a;
            a.id = next_id++;
            a.username = *username;
            a.password = *password;
            a.email = *email;
            a.display_name = *username;
            // Without a space find() returns npos and the whole username is taken; "ab cd" gives
            // "ab".
            a.first_name = username->substr(0, username->find(' '));
            // The account with id 7 gets STU-1007.
            a.student_code = "STU-" + std::to_string(1000 + a.id);
            a.mobile_no = text_member(json_body, "mobileNo").value_or("");
            accounts.push_back(a);
            return json_reply(res, 201, token_body(issue_tokens(a.username)));
        }
        if (r.method == "GET" && r.path == "/api/v1/auth/me/") {
            const FakeAccount* account = bearer_account(req);
            if (account == nullptr) return json_reply(res, 401, detail_unauthorized);
            return json_reply(res, 200, account_body(*account));
        }
        if (r.method == "POST" && r.path == "/api/v1/auth/refresh/") {
            const auto refresh = text_member(json_body, "refresh");
            // A missing member takes the same path as an unknown token. The refresh token stays
            // valid and is not replaced: the reply holds a new access token only.
            auto it = refresh ? refresh_tokens.find(*refresh) : refresh_tokens.end();
            if (it == refresh_tokens.end()) return json_reply(res, 401, R"({"detail":"Token is invalid or expired"})");
            std::string access = "access-" + util::new_uuid_v4();
            access_tokens[access] = it->second;
            issued.push_back(access);
            json::Writer w;
            w.begin_object().field("access", access).end_object();
            return json_reply(res, 200, w.take());
        }
        if (r.method == "POST" && r.path == "/api/v1/devices/register/") {
            // Needs a signed-in user, but the device is not stored; its id is just sent back.
            if (bearer_account(req) == nullptr) return json_reply(res, 401, detail_unauthorized);
            json::Writer w;
            w.begin_object().field("deviceId", text_member(json_body, "deviceId").value_or("")).end_object();
            return json_reply(res, 201, w.take());
        }
        if (r.method == "GET" && r.path == "/api/v1/updates/latest/") {
            // With no manifest set the answer is 204 and no body, which differs from an error.
            if (!update_manifest) {
                res.status = 204;
                return;
            }
            return json_reply(res, 200, *update_manifest);
        }
        if (r.method == "GET" && r.path == "/api/v1/content/manifest/") {
            return json_reply(res, 200, content_manifest);
        }
        if (r.method == "POST" && r.path == "/api/v1/sync/push/") {
            if (bearer_account(req) == nullptr) return json_reply(res, 401, detail_unauthorized);
            json::Writer w;
            w.begin_object().key("results").begin_array();
            // A body without an events array is still answered with 200 and an empty result list.
            if (const json::Value* events = json_body.find("events"); events != nullptr && events->is_array()) {
                for (const json::Value& event : events->items) {
                    const std::string key = text_member(event, "idempotencyKey").value_or("");
                    // insert() reports false in second for a key already seen. Events with the
                    // keys k1, k1, k2 are answered accepted, duplicate, accepted, and two of them
                    // are stored. A missing key counts as the empty text, so a second event
                    // without one is a duplicate.
                    const bool duplicate = !seen_idempotency_keys.insert(key).second;
                    if (!duplicate) {
                        // The payload is kept in a sorted form, so tests can compare it whatever
                        // the member order of the sender.
                        const json::Value* payload = event.find("payload");
                        stored.push_back({key, text_member(event, "entityType").value_or(""),
                                          text_member(event, "entityId").value_or(""),
                                          text_member(event, "operation").value_or(""),
                                          payload != nullptr ? json::to_sorted_text(*payload) : "null"});
                    }
                    w.begin_object()
                        .field("idempotencyKey", key)
                        .field("status", duplicate ? "duplicate" : "accepted")
                        .key("error")
                        .null()
                        .end_object();
                }
            }
            // A fixed time keeps the reply the same from run to run.
            w.end_array().field("serverTime", "2026-01-01T00:00:00Z").end_object();
            return json_reply(res, 200, w.take());
        }
        // Reached by unknown paths and by known paths with another method.
        json_reply(res, 404, R"({"detail":"Not found."})");
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        // Cut from the raw target, so the query is recorded as it was sent, without the question
        // mark.
        if (const size_t q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto& [key, value] : req.headers) {
            // The HTTP library adds these four to the headers by itself; the client did not send
            // them.
            if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") continue;
            r.headers.emplace_back(key, value);
        }
        r.body = req.body;
        {
            // The lock ends with this block because canned_for takes the same mutex. Recording
            // comes before any fault, so a request whose connection is dropped is still listed.
            std::lock_guard lock(mutex);
            requests.push_back(r);
        }
        auto canned = canned_for(r.path);
        // The work is done first and only the answer is lost. A client that sends the same event
        // again is told it is a duplicate, as after a network failure at the worst moment.
        if (canned && canned->fault == Fault::LoseReply) {
            serve_default(r, req, res);
            drop_connection(port, req.remote_port);
            return;
        }
        // The built-in answer is produced in full, side effects and status included, and only its
        // body is changed. Without a rewrite function the body stays as it is.
        if (canned && canned->fault == Fault::RewriteBody) {
            serve_default(r, req, res);
            res.set_content(canned->rewrite ? canned->rewrite(res.body) : res.body, "application/json");
            return;
        }
        if (canned) return serve_canned(req, res, *canned);
        serve_default(r, req, res);
    }
};

FakeCloud::FakeCloud(int port) : state_(std::make_unique<State>()) {
    State& s = *state_;
    // Holds a reference to the State on the heap, whose address stays the same for the life of the
    // server.
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.handle(req, res); };
    s.server.Get(".*", handler);
    s.server.Post(".*", handler);
    s.server.Put(".*", handler);
    s.server.Delete(".*", handler);
    s.server.set_keep_alive_max_count(100);
    // Port 0 asks the system for a free one, whose number is known before the thread starts. A
    // given port that is taken yields -1, and the object is then left without a thread.
    s.port = port == 0 ? s.server.bind_to_any_port("127.0.0.1") : (s.server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (s.port <= 0) return;
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // stop() only ends a server whose accept loop has begun.
    for (int i = 0; i < 5000 && !s.server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The flag is set under the mutex so that a handler about to wait cannot miss it. Stalled handlers
// are woken before stop(), or shutting down would have to sit out their stalls. There is no thread
// to join when binding failed.
FakeCloud::~FakeCloud() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    state_->server.stop();
    if (state_->thread.joinable()) state_->thread.join();
}

bool FakeCloud::running() const { return state_->port > 0; }
int FakeCloud::port() const { return state_->port; }
std::string FakeCloud::base_url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

void FakeCloud::add_account(FakeAccount account) {
    std::lock_guard lock(state_->mutex);
    // An id of 0 asks for the next free one. Starting from 1, an account with id 7 moves the
    // counter to 8, and a following account with id 0 gets 8 and leaves 9.
    if (account.id == 0) account.id = state_->next_id;
    state_->next_id = std::max(state_->next_id, account.id) + 1;
    state_->accounts.push_back(std::move(account));
}

void FakeCloud::reply_once(const std::string& path, CannedReply reply) {
    std::lock_guard lock(state_->mutex);
    // Calls for the same path line up and are served in the order they were made.
    state_->once[path].push_back(std::move(reply));
}

void FakeCloud::reply_always(const std::string& path, CannedReply reply) {
    std::lock_guard lock(state_->mutex);
    // Replaces an earlier standing reply for the path, while queued ones still go first.
    state_->always[path] = std::move(reply);
}

void FakeCloud::clear_replies() {
    // Drops the canned replies only; accounts, tokens, manifests and recorded requests stay.
    std::lock_guard lock(state_->mutex);
    state_->once.clear();
    state_->always.clear();
}

void FakeCloud::set_update_manifest(std::optional<std::string> body) {
    std::lock_guard lock(state_->mutex);
    state_->update_manifest = std::move(body);
}

void FakeCloud::set_content_manifest(std::string body) {
    std::lock_guard lock(state_->mutex);
    state_->content_manifest = std::move(body);
}

std::vector<StoredEvent> FakeCloud::stored_events() const {
    std::lock_guard lock(state_->mutex);
    // Returned as a copy, so the test can go through it without the lock while the server goes on
    // storing.
    return state_->stored;
}

std::vector<RecordedRequest> FakeCloud::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<RecordedRequest> FakeCloud::requests_to(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    std::vector<RecordedRequest> matching;
    for (const auto& r : state_->requests) {
        // The recorded path has no query, so a request with one is found under its plain path.
        if (r.path == path) matching.push_back(r);
    }
    return matching;
}

void FakeCloud::clear_requests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

std::vector<std::string> FakeCloud::issued_tokens() const {
    std::lock_guard lock(state_->mutex);
    // Holds access and refresh tokens together, in the order they were handed out, including
    // access tokens from a refresh.
    return state_->issued;
}

}  // namespace velmoran::testing
