/*
 * Runs the HTTP client over real loopback sockets and checks both what reached the other end and
 * what the call returned. A reply counts as a result whatever its status, so a 302 or a 500 still
 * comes back ok, while failures to build or send a request are matched against exact error
 * strings. Tests on the fake server queue a one-time reply for a path, make the call, then read
 * the recorded requests, in that order. The proxy, name lookup, shutdown and TLS tests need
 * behaviour below the level of a reply, so they do without that fixture and build their own peers
 * or time the call.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "cloud/http.h"
#include "cloud_test_support.h"
#include "json/value.h"

namespace velmoran::cloud {
namespace {

using velmoran::testing::CannedReply;
using velmoran::testing::FakeCloud;
using velmoran::testing::Fault;
using velmoran::testing::kPastTimeout;
using velmoran::testing::kShortTimeout;

class HttpClientTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no call is made against a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(cloud.running()); }
    std::string url(const std::string& path) { return cloud.base_url() + path; }
    // GoogleTest builds a new fixture for each test, so recorded requests start empty. The tests
    // that count all requests depend on that.
    FakeCloud cloud;
};

TEST_F(HttpClientTest, PostSendsSortedCompactBodyWithOnlyItsOwnHeaders) {
    auto client = HttpClient::create(kShortTimeout);
    ASSERT_TRUE(client.ok());
    cloud.reply_once("/x/", {.status = 201, .body = "{}"});
    auto body = json::Value::object()
                    .set("zeta", json::Value::of("z"))
                    .set("Alpha", json::Value::object().set("b", json::Value::of(1)).set("a", json::Value::of("é")))
                    .set("mid", json::Value::array({json::Value::of(true)}));
    auto reply = client->post_json(url("/x/"), {bearer("tok")}, body);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply->status, 201);
    const auto seen = cloud.requests_to("/x/");
    // Fatal, because the checks below index seen[0].
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"Alpha":{"a":"é","b":1},"mid":[true],"zeta":"z"})");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    // HTTP libraries often add headers like these by themselves. An Expect header could also make
    // the client pause for an interim reply before it sends the body.
    EXPECT_FALSE(seen[0].header("User-Agent"));
    EXPECT_FALSE(seen[0].header("Expect"));
    EXPECT_FALSE(seen[0].header("Cookie"));
}

TEST_F(HttpClientTest, RedirectsAreReportedNotFollowed) {
    auto client = HttpClient::create(kShortTimeout);
    cloud.reply_once("/moved/", {.status = 302, .body = ""});
    auto reply = client->get(url("/moved/"), {});
    // Two separate questions: ok() says that a reply arrived, success() judges its status. A 302
    // passes the first and fails the second.
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->status, 302);
    EXPECT_FALSE(reply->success());
    EXPECT_EQ(cloud.requests().size(), 1u);
}

TEST_F(HttpClientTest, SendFailuresNameTheAddress) {
    auto client = HttpClient::create(kShortTimeout);
    // Nothing listens on a port whose server has just gone.
    std::string gone;
    {
        // The address is copied out while the server lives. The end of this scope destroys the
        // server, so the call below finds its port closed.
        FakeCloud closed;
        gone = closed.base_url() + "/api/v1/auth/login/";
    }
    auto refused = client->get(gone, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "error sending request for url (" + gone + ")");

    // The server stalls for 4000 ms and the client gives up after 1500 ms, so the call ends by
    // time-out, yet with the same message as a refused connection.
    cloud.reply_once("/stall/", {.status = 200, .body = "{}", .fault = Fault::StallBeforeReply, .stall = kPastTimeout});
    auto stalled = client->get(url("/stall/"), {});
    ASSERT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.error(), "error sending request for url (" + url("/stall/") + ")");

    cloud.reply_once("/close/", {.fault = Fault::CloseConnection});
    auto closed = client->get(url("/close/"), {});
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error(), "error sending request for url (" + url("/close/") + ")");

    // The prefix tells the stages apart: "builder error" for a request that could not be formed,
    // "error sending request" for one that failed on its way.
    auto bad_scheme = client->get("ftp://127.0.0.1/x", {});
    ASSERT_FALSE(bad_scheme.ok());
    EXPECT_EQ(bad_scheme.error(), "builder error for url (ftp://127.0.0.1/x)");

    // The client is still usable after failures.
    auto fine = client->get(url("/api/v1/updates/latest/"), {});
    // No reply was queued for this path; 204 is the fake server's own answer to it.
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(fine->status, 204);
}

TEST_F(HttpClientTest, HeaderValuesWithLineBreaksOrNulAreNotSent) {
    auto client = HttpClient::create(kShortTimeout);
    // The explicit length 3 keeps the NUL and the b after it; built from the bare literal, the
    // string would end at "a" and be a valid token.
    for (const std::string& token :
         std::vector<std::string>{"a\r\nX-Evil: 1", "a\nX-Evil: 1", "a\rX", std::string("a\0b", 3)}) {
        auto reply = client->get(url("/me/"), {bearer(token)});
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.error(), "builder error for url (" + url("/me/") + ")");
    }
    // Shows that the refusal comes before sending: a bad value must not reach the server even in
    // part.
    EXPECT_TRUE(cloud.requests().empty());
}

// A call waits for a stalled body only where it reads it: had the client waited, the time-out would have
// marked the body incomplete.
TEST_F(HttpClientTest, BodyThatStallsIsIncompleteUnlessNotNeeded) {
    struct Case {
        int status;
        ReadBody read_body;
        // Expected body_complete. It is also true when the body was skipped on purpose, so it does
        // not prove that a body was received.
        bool complete;
    };
    // With on_success the status decides. A 200 makes the client read, wait 1500 ms of the 4000 ms
    // stall and report an incomplete body; a 500 or 404 makes it skip the body, which counts as
    // complete.
    const Case cases[] = {{200, ReadBody::always, false},    {200, ReadBody::never, true},
                          {200, ReadBody::on_success, false}, {500, ReadBody::always, false},
                          {500, ReadBody::never, true},      {500, ReadBody::on_success, true},
                          {404, ReadBody::on_success, true}};
    auto client = HttpClient::create(kShortTimeout);
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.status) + ", read mode " + std::to_string(static_cast<int>(c.read_body));
        cloud.reply_once("/slow/", {.status = c.status, .fault = Fault::StallInBody, .stall = kPastTimeout});
        auto reply = client->get(url("/slow/"), {}, c.read_body);
        // A stall after the status line is not a send failure: the reply stays ok and only
        // body_complete shows the loss.
        ASSERT_TRUE(reply.ok()) << name << ": " << reply.error();
        EXPECT_EQ(reply->status, c.status) << name;
        EXPECT_EQ(reply->body_complete, c.complete) << name;
    }
}

// A certificate for 127.0.0.1 that no trusted authority signed.
struct SelfSigned {
    SelfSigned() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        // X.509 versions count from zero, so 2 means version 3, the one that allows the extension
        // added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago until an hour from now, so the dates give the client no reason
        // to refuse it.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // The issuer is copied from the subject, so the common name must already be in place.
        // Equal names make the certificate self-issued.
        X509_set_issuer_name(cert, name);
        // Clients match an IP address against this extension. Without it the refusal could come
        // from a name mismatch instead of the unknown signer.
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1");
        X509_add_ext(cert, san, -1);
        // X509_add_ext stored a copy, so this one is still ours to free.
        X509_EXTENSION_free(san);
        // Must come last, since the signature covers all the fields set above.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        // The certificate holds its own reference to the key, so this one has to be released
        // separately.
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

// A proxy that accepts one CONNECT, answers it as proxies do, and records the first byte the client then
// sends through the tunnel (a TLS hello starts with 0x16).
class ConnectProxy {
public:
    // Port 0 in the zeroed address lets the kernel choose a free port, which getsockname reads
    // back. The thread starts last, when the socket already listens and port_ is set, so a client
    // may connect before accept is reached.
    ConnectProxy() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        listen(listener_, 1);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Joins before closing, because serve() still uses the listener. Without a client the join
    // ends once the 5 second poll gives up.
    ~ConnectProxy() {
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Valid once the client's call has returned.
    std::optional<unsigned char> first_tunnelled_byte() {
        // The join makes the thread's write to first_byte_ visible here without a lock. The
        // joinable check lets the destructor run after it.
        if (thread_.joinable()) thread_.join();
        return first_byte_;
    }

private:
    // Waits at most 5 seconds; a time-out or a poll error gives false, so a silent client cannot
    // hang the test.
    static bool readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 5000) == 1;
    }
    void serve() {
        if (!readable(listener_)) return;
        const int client = accept(listener_, nullptr, nullptr);
        std::string request;
        char buffer[512];
        // The request head may arrive in pieces, so reading goes on until its closing blank line,
        // the end of the connection or 5 seconds of silence.
        while (request.find("\r\n\r\n") == std::string::npos && readable(client)) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        if (request.rfind("CONNECT ", 0) == 0) {
            const std::string reply = "HTTP/1.1 200 Connection established\r\n\r\n";
            // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end
            // the whole test process.
            send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            unsigned char byte = 0;
            // One byte is enough to recognise the hello. If nothing comes, first_byte_ stays empty
            // and the comparison with 0x16 fails.
            if (readable(client) && recv(client, &byte, 1, 0) == 1) first_byte_ = byte;
        }
        close(client);
    }
    int listener_ = -1;
    int port_ = 0;
    std::optional<unsigned char> first_byte_;
    std::thread thread_;
};

// Schools reach the cloud through the proxy set in the environment; every call, also one that reads only the
// status (the device registration), must go on through the tunnel after the proxy's own reply.
TEST(HttpClientProxy, EveryCallGoesOnThroughTheTunnel) {
    struct Case {
        const char* name;
        bool post;
        ReadBody read_body;
    };
    const Case cases[] = {{"get", false, ReadBody::always},
                          {"get, status only", false, ReadBody::never},
                          {"post", true, ReadBody::always},
                          {"post, status only", true, ReadBody::never}};
    for (const Case& c : cases) {
        // Each case needs its own proxy, since one serves a single connection.
        ConnectProxy proxy;
        // Set before the client is created and removed after its call, so it covers both and does
        // not leak into later tests.
        setenv("https_proxy", proxy.address().c_str(), 1);
        auto client = HttpClient::create(kShortTimeout);
        ASSERT_TRUE(client.ok());
        // The name need not resolve here: a client that tunnels through an HTTP proxy passes the
        // host name on in its CONNECT request.
        const std::string url = "https://cloud.proxied.test/api/v1/devices/register/";
        auto reply = c.post ? client->post_json(url, {}, json::Value::object(), c.read_body)
                            : client->get(url, {}, c.read_body);
        unsetenv("https_proxy");
        EXPECT_FALSE(reply.ok()) << c.name;  // the proxy ends the tunnel after the hello
        // A client that took the proxy's 200 for the final answer would send nothing more, and the
        // value would be empty.
        EXPECT_EQ(proxy.first_tunnelled_byte(), std::optional<unsigned char>(0x16)) << c.name;
    }
}

// A name server that never answers must not hold a call past its time-out.
TEST(HttpClientLookup, AnUnansweredNameLookupEndsWithTheTimeout) {
    auto client = HttpClient::create(std::chrono::milliseconds(500));
    ASSERT_TRUE(client.ok());
    const std::string url = "https://cloud.unanswered.test/api/v1/auth/me/";
    const auto start = std::chrono::steady_clock::now();
    auto reply = client->get(url, {});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "error sending request for url (" + url + ")");
    // The limit lies well above the 500 ms time-out, to allow for a busy machine, and well below
    // the length of the lookup, so waiting for the lookup to finish would fail.
    EXPECT_LT(took, std::chrono::seconds(3));  // the lookup alone lasts six
}

// A closing app abandons its calls: one that waits on a server that never answers ends long before its
// time-out, and later ones fail at once. Run in a child process, since nothing undoes the abandonment.
TEST(HttpClientAtExit, AbandonedCallsEndAtOnce) {
    // This style starts the test binary afresh for the child instead of only forking, which suits
    // a child that starts threads of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child gives its verdict as its exit code. It makes a call with a 60 second time-out,
    // lets it wait 300 ms, then abandons it; the join must come before the reply is read. Exit
    // code 0 needs that call to end within 10 seconds and both it and a call from a new client to
    // fail with the usual send error.
    EXPECT_EXIT(
        {
            // The kernel completes the connection into the backlog; nothing ever reads or answers it.
            const int listener = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(address);
            bind(listener, reinterpret_cast<sockaddr*>(&address), length);
            listen(listener, 4);
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
            const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/api/v1/sync/";

            auto client = HttpClient::create(std::chrono::seconds(60));
            std::optional<Result<HttpResponse>> reply;
            const auto start = std::chrono::steady_clock::now();
            std::thread call([&] { reply.emplace(client->get(url, {})); });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            abandon_transfers();
            call.join();
            const auto took = std::chrono::steady_clock::now() - start;
            auto later = HttpClient::create(std::chrono::seconds(60))->get(url, {});
            const std::string expected = "error sending request for url (" + url + ")";
            const bool ok = took < std::chrono::seconds(10) && !(*reply).ok() && (*reply).error() == expected &&
                            !later.ok() && later.error() == expected;
            std::fprintf(stderr, "took %lld ms\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HttpsClient, UnverifiableCertificatesAreRefused) {
    SelfSigned identity;
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/x/", [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "application/json"); });
    // Binding before the thread starts makes the port known at once for both clients below.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread loop([&server] { server.listen_after_bind(); });
    struct Stop {
        httplib::SSLServer& server;
        std::thread& loop;
        // Runs on every return, also after a failed ASSERT. Being declared last, the guard is
        // destroyed first, so the loop is joined before its std::thread goes; destroying a
        // joinable thread would terminate the process.
        ~Stop() {
            server.stop();
            loop.join();
        }
    } stop{server, loop};
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The server answers a client that does not verify...
    httplib::SSLClient unverified("127.0.0.1", port);
    unverified.enable_server_certificate_verification(false);
    auto control = unverified.Get("/x/");
    // The control for the check below: it shows that the server and its TLS work.
    EXPECT_TRUE(control && control->status == 200);

    // ...and the core's client refuses it.
    auto client = HttpClient::create(kShortTimeout);
    const std::string address = "https://127.0.0.1:" + std::to_string(port) + "/x/";
    auto reply = client->get(address, {});
    ASSERT_FALSE(reply.ok());
    // The message is the same as for an unreachable server, so only the control above ties this
    // failure to the certificate.
    EXPECT_EQ(reply.error(), "error sending request for url (" + address + ")");
}

}  // namespace
}  // namespace velmoran::cloud
