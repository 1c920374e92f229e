/*
 * Runs fetch and download against two local servers, one speaking HTTPS and one plain HTTP, and
 * checks the replies, the file left on disk and the wording of failures. The fixture registers the
 * routes, starts both servers and sets small limits, so that the size and idle limits are reached
 * within moments. Addresses can only be built after the servers have started, because each port is
 * unknown until then. A test changes an option where it needs to and then calls the transfer
 * functions directly.
 */
#include "shell/update_transfer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "update_test_support.h"

namespace velmoran::shell::update {
namespace {

using velmoran::testing::TestAuthority;
using velmoran::testing::TestServer;

class UpdateTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        options_.ca_file = authority_.ca().string();
        options_.idle_timeout = std::chrono::seconds(1);
        // The package is 703 bytes, so ordinary downloads fit under this limit, while /huge with
        // its 1001 bytes is one byte over.
        options_.max_bytes = 1000;
        auto& routes = server_.routes();
        routes.Get("/description", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"version":"0.1.67"})", "application/json");
        });
        routes.Get("/none", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        routes.Get("/package", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(package_, "application/gzip");
        });
        routes.Get("/package-unsized", [this](const httplib::Request&, httplib::Response& res) {
            // Sends the 703 bytes as seven pieces of 100 and one of 3; the call at offset 703 then
            // ends the body. A chunked reply carries no Content-Length, so the client cannot know
            // the size beforehand.
            res.set_chunked_content_provider("application/gzip", [this](size_t offset, httplib::DataSink& sink) {
                if (offset < package_.size()) {
                    sink.write(package_.data() + offset, std::min<size_t>(100, package_.size() - offset));
                } else {
                    sink.done();
                }
                return true;
            });
        });
        // The body has no end, so the limit must be enforced on the bytes as they arrive: the
        // eleventh piece brings the total to 1100. A failed write ends the provider.
        routes.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/gzip", [](size_t, httplib::DataSink& sink) {
                return sink.write(std::string(100, 'x').data(), 100);
            });
        });
        routes.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1001, 'x'), "application/gzip");
        });
        // Gives up after 100 waits of 50 ms, about five seconds, which is well past the idle limit
        // of one second.
        routes.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/gzip", [this](size_t, httplib::DataSink&) {
                // Sends headers, then nothing until the test ends.
                for (int i = 0; i < 100 && !stop_stalling_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return false;
            });
        });
        // The address is built while a request is served, when the port is known; built here in
        // SetUp it would still hold port 0.
        routes.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(server_.url("/package"));
        });
        routes.Get("/loop", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(server_.url("/loop"));
        });
        // The plain server has a complete package at this address, so only the scheme can be the
        // reason for refusing it.
        routes.Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(plain_.url("/package"));
        });
        plain_.routes().Get("/package", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(package_, "application/gzip");
        });
        server_.start();
        plain_.start();
    }
    // Lets a stalled handler leave at its next 50 ms check, so that stopping the server need not
    // wait out the whole stall.
    void TearDown() override { stop_stalling_ = true; }

    struct Events {
        int started = 0;
        std::optional<uint64_t> length;
        uint64_t received = 0;
    };
    // Events are added to, not reset, so each download needs a fresh Events object for its counts
    // to mean anything.
    Status download_to(const std::string& path, Events& events) {
        DownloadListener listener;
        listener.started = [&](std::optional<uint64_t> length) {
            ++events.started;
            events.length = length;
        };
        listener.received = [&](uint64_t bytes) { events.received += bytes; };
        return download(server_.url(path), file_, options_, listener);
    }

    // The order of these members matters: server_ loads the certificate files of authority_ when
    // it is built, and file_ is derived from dir_.
    TestAuthority authority_;
    TestServer server_{&authority_};
    TestServer plain_{nullptr};
    velmoran::testing::TempDir dir_;
    std::filesystem::path file_ = dir_.path() / "package.tar.gz";
    std::string package_ = std::string(700, 'p') + "end";
    TransferOptions options_;
    std::atomic<bool> stop_stalling_{false};
};

// fetch leaves the meaning of a status to its caller: 204 and 404 come back as replies, whereas
// download reports 404 as a failure.
TEST_F(UpdateTransferTest, FetchGivesTheFinalStatusAndBody) {
    auto reply = fetch(server_.url("/description"), options_);
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, R"({"version":"0.1.67"})");
    EXPECT_EQ(fetch(server_.url("/none"), options_)->status, 204);
    EXPECT_EQ(fetch(server_.url("/missing"), options_)->status, 404);
    // The address by host name matches the certificate too.
    EXPECT_EQ(fetch(server_.url("/description", "localhost"), options_)->status, 200);
}

// The file stays in place between rounds, so the second and third downloads must also replace an
// existing file rather than add to it.
TEST_F(UpdateTransferTest, DownloadsWithEventsAndWritesThePackage) {
    for (const char* path : {"/package", "/package-unsized", "/redirect"}) {
        Events events;
        auto done = download_to(path, events);
        ASSERT_TRUE(done.ok()) << path << ": " << done.error();
        // Following a redirect involves two replies, but the listener must hear of only one start.
        EXPECT_EQ(events.started, 1) << path;
        EXPECT_EQ(events.received, package_.size()) << path;
        EXPECT_EQ(velmoran::testing::read_file(file_), package_) << path;
        if (std::string(path) == "/package-unsized") {
            EXPECT_FALSE(events.length.has_value());
        } else {
            EXPECT_EQ(events.length, package_.size()) << path;
        }
        EXPECT_EQ(std::filesystem::status(file_).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

// Only the start of each message is compared, because the rest can hold a port or a system error.
// The limit of 1000 bytes reads as 0 MiB because it is given in whole MiB.
TEST_F(UpdateTransferTest, FailuresNameTheirCauseAndLeaveNoFile) {
    struct Case {
        std::string url;
        std::string error_start;
    };
    const std::vector<Case> cases = {
        {plain_.url("/package"), "The updater only uses HTTPS addresses, not \"http://127.0.0.1:"},
        {server_.url("/to-http"), "The update server redirected to an address that is not HTTPS: http://127.0.0.1:"},
        {server_.url("/loop"), "The update server redirected more than 5 times"},
        {server_.url("/missing"), "The package download answered with HTTP status 404"},
        {server_.url("/huge"), "The update package is larger than the limit of 0 MiB"},
        {server_.url("/endless"), "The update package is larger than the limit of 0 MiB"},
        {server_.url("/stall"), "The update package stopped arriving: nothing came for 1 seconds"},
        {"https://127.0.0.1:1/package", "Could not reach the update server: "},
    };
    for (const Case& c : cases) {
        // With a file already there, a failure must also remove what an earlier download left,
        // even when no connection was made.
        velmoran::testing::write_file(file_, "an older download");
        auto done = download(c.url, file_, options_, {});
        ASSERT_FALSE(done.ok()) << c.url;
        EXPECT_TRUE(done.error().starts_with(c.error_start)) << c.url << ": " << done.error();
        EXPECT_FALSE(std::filesystem::exists(file_)) << c.url;
    }
}

// A name server that never answers must not hold the check past its connection time-out.
TEST_F(UpdateTransferTest, AnUnansweredNameLookupEndsWithTheConnectionTimeout) {
    options_.connect_timeout = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    auto reply = fetch("https://updates.unanswered.test/latest", options_);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error().starts_with("Could not reach the update server: ")) << reply.error();
    // Four seconds lies between the one-second time-out and the six-second lookup, which leaves
    // room for a slow machine but not for waiting the lookup out.
    EXPECT_LT(took, std::chrono::seconds(4));  // the lookup alone lasts six
}

TEST_F(UpdateTransferTest, RefusesAServerItsAuthoritiesDoNotVouchFor) {
    // The second authority is made the same way and the server keeps its certificate, so trust is
    // all that differs from the fetch that succeeds.
    TestAuthority stranger;
    options_.ca_file = stranger.ca().string();
    auto reply = fetch(server_.url("/description"), options_);
    ASSERT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error().starts_with("Could not reach the update server: ")) << reply.error();
    EXPECT_NE(reply.error().find("certificate"), std::string::npos) << reply.error();
}

}  // namespace
}  // namespace velmoran::shell::update
