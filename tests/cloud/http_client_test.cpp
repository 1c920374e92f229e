#include <gtest/gtest.h>

#include "cloud_test_support.h"
#include "json/value.h"
#include "security/http.h"

namespace velmoran::security::http {
namespace {

using velmoran::testing::CannedReply;
using velmoran::testing::FakeCloud;
using velmoran::testing::Fault;
using velmoran::testing::kPastTimeout;
using velmoran::testing::kShortTimeout;

class HttpClient : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cloud.running()); }
    std::string url(const std::string& path) { return cloud.base_url() + path; }
    FakeCloud cloud;
};

TEST_F(HttpClient, PostSendsSortedCompactBodyWithOnlyItsOwnHeaders) {
    auto client = Client::create(kShortTimeout);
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
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"Alpha":{"a":"é","b":1},"mid":[true],"zeta":"z"})");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(seen[0].header("User-Agent"));
    EXPECT_FALSE(seen[0].header("Expect"));
    EXPECT_FALSE(seen[0].header("Cookie"));
}

TEST_F(HttpClient, RedirectsAreReportedNotFollowed) {
    auto client = Client::create(kShortTimeout);
    cloud.reply_once("/moved/", {.status = 302, .body = ""});
    auto reply = client->get(url("/moved/"), {});
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply->status, 302);
    EXPECT_FALSE(reply->success());
    EXPECT_EQ(cloud.requests().size(), 1u);
}

TEST_F(HttpClient, SendFailuresNameTheAddress) {
    auto client = Client::create(kShortTimeout);
    // Nothing listens on a port whose server has just gone.
    std::string gone;
    {
        FakeCloud closed;
        gone = closed.base_url() + "/api/v1/auth/login/";
    }
    auto refused = client->get(gone, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "error sending request for url (" + gone + ")");

    cloud.reply_once("/stall/", {.status = 200, .body = "{}", .fault = Fault::StallBeforeReply, .stall = kPastTimeout});
    auto stalled = client->get(url("/stall/"), {});
    ASSERT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.error(), "error sending request for url (" + url("/stall/") + ")");

    cloud.reply_once("/close/", {.fault = Fault::CloseConnection});
    auto closed = client->get(url("/close/"), {});
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error(), "error sending request for url (" + url("/close/") + ")");

    auto bad_scheme = client->get("ftp://127.0.0.1/x", {});
    ASSERT_FALSE(bad_scheme.ok());
    EXPECT_EQ(bad_scheme.error(), "builder error for url (ftp://127.0.0.1/x)");

    // The client is still usable after failures.
    auto fine = client->get(url("/api/v1/updates/latest/"), {});
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(fine->status, 204);
}

TEST_F(HttpClient, BodyThatStallsIsIncompleteUnlessNotNeeded) {
    auto client = Client::create(kShortTimeout);
    const CannedReply stall_body{.status = 200, .fault = Fault::StallInBody, .stall = kPastTimeout};
    cloud.reply_once("/slow/", stall_body);
    auto reply = client->get(url("/slow/"), {});
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(reply->status, 200);
    EXPECT_FALSE(reply->body_complete);

    cloud.reply_once("/slow/", stall_body);
    const auto started = std::chrono::steady_clock::now();
    auto status_only = client->get(url("/slow/"), {}, /*read_body=*/false);
    ASSERT_TRUE(status_only.ok());
    EXPECT_EQ(status_only->status, 200);
    EXPECT_TRUE(status_only->body_complete);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kShortTimeout);
}

}  // namespace
}  // namespace velmoran::security::http
