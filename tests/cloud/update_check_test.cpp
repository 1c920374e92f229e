/*
 * Checks how the update check turns server answers, network faults and refused addresses into one
 * reply JSON. Most tests start a fake server, queue or set an answer on it, call check_for_updates
 * with a short timeout and compare the whole reply text. The last test goes through the command
 * dispatcher instead, to show which problems count as an answer and which make the command itself
 * fail.
 */
#include <gtest/gtest.h>

#include "cloud/updates.h"
#include "cloud_test_support.h"
#include "commands/dispatch.h"
#include "util/build_config.h"
#include "util/platform.h"

namespace velmoran::cloud {
namespace {

using velmoran::testing::CannedReply;
using velmoran::testing::FakeCloud;
using velmoran::testing::Fault;
using velmoran::testing::kPastTimeout;
using velmoran::testing::kShortTimeout;

// Serves both as the path that canned replies are queued for and as the path a request is expected
// to have.
constexpr const char* kLatest = "/api/v1/updates/latest/";

class UpdateCheck : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a server that never started.
    void SetUp() override { ASSERT_TRUE(cloud.running()); }
    // Adds three slashes to the address on purpose: the path seen by the server must still be
    // exactly kLatest. The short timeout keeps the stalling cases quick.
    UpdateCheckResult check(const std::string& current = "0.1.62") {
        return check_for_updates(cloud.base_url() + "///", current, kShortTimeout);
    }
    // notes_json is pasted in as raw JSON, so callers pass either null or text with its own
    // quotes. The manifest offers a download for the single platform named by key.
    std::string manifest(const std::string& version, const std::string& notes_json, const std::string& key) {
        return R"({"version":")" + version + R"(","notes":)" + notes_json + R"(,"platforms":{")" + key +
               R"(":{"url":"https://dl.example/pkg","signature":"sig"}},"pub_date":"2026-01-01T00:00:00Z"})";
    }
    FakeCloud cloud;
};

TEST_F(UpdateCheck, AsksOnceWithThePlatformAndVersionInTheQuery) {
    auto result = check();
    const auto sent = cloud.requests();
    // Exactly one request also means that the check does not try again by itself.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].path, kLatest);
    EXPECT_EQ(sent[0].query, std::string("platform=") + platform::kUpdatePlatformKey + "&current_version=0.1.62");
    EXPECT_EQ(sent[0].body, "");
    EXPECT_FALSE(sent[0].header("Authorization"));
    EXPECT_FALSE(sent[0].header("Content-Type"));
    // No manifest was set on the fake, and the outcome is up to date, with latestVersion repeating
    // the current version.
    EXPECT_EQ(result.to_reply_json(),
              R"({"updateAvailable":false,"currentVersion":"0.1.62","latestVersion":"0.1.62","releaseNotes":null,)"
              R"("downloadUrl":null,"message":"You are up to date (v0.1.62)."})");
}

TEST_F(UpdateCheck, Outcomes) {
    const std::string key = platform::kUpdatePlatformKey;
    // Shared by the same version, an older one and a 204 reply. latestVersion shows the current
    // version even when the manifest names 0.1.9, and notes from the manifest are dropped.
    const std::string up_to_date =
        R"({"updateAvailable":false,"currentVersion":"0.1.62","latestVersion":"0.1.62","releaseNotes":null,)"
        R"("downloadUrl":null,"message":"You are up to date (v0.1.62)."})";
    // A null latestVersion is what sets a failed check apart from being up to date;
    // updateAvailable is false in both.
    auto failed = [](const std::string& message) {
        return R"({"updateAvailable":false,"currentVersion":"0.1.62","latestVersion":null,"releaseNotes":null,)"
               R"("downloadUrl":null,"message":")" + message + R"("})";
    };
    struct Case {
        std::string name;
        CannedReply reply;
        std::string expected;
    };
    // Version parts compare as numbers: 0.1.9 is older than 0.1.62 because 9 is less than 62,
    // though as text it would sort later. A newer version without an asset for this platform is
    // still announced, with a null downloadUrl. The array form gives version, notes and platforms
    // by position, so two elements are too few. A 299 counts as success, and its empty body then
    // fails to decode, while 204 needs no body. A stall before the reply reads as offline, but one
    // inside the body as an invalid manifest.
    const std::vector<Case> cases = {
        {"newer", {.status = 200, .body = manifest("0.2.0", R"("Faster lessons")", key)},
         R"({"updateAvailable":true,"currentVersion":"0.1.62","latestVersion":"0.2.0","releaseNotes":"Faster lessons",)"
         R"("downloadUrl":"https://dl.example/pkg","message":"Update available: v0.2.0"})"},
        {"newer with v and no notes", {.status = 200, .body = manifest("v0.1.67", "null", key)},
         R"({"updateAvailable":true,"currentVersion":"0.1.62","latestVersion":"v0.1.67","releaseNotes":null,)"
         R"("downloadUrl":"https://dl.example/pkg","message":"Update available: vv0.1.67"})"},
        {"newer for another platform only", {.status = 200, .body = manifest("1.0.0", "null", key + " ")},
         R"({"updateAvailable":true,"currentVersion":"0.1.62","latestVersion":"1.0.0","releaseNotes":null,)"
         R"("downloadUrl":null,"message":"Update available: v1.0.0"})"},
        {"array form", {.status = 200, .body = R"(["0.2",null,{}])"},
         R"({"updateAvailable":true,"currentVersion":"0.1.62","latestVersion":"0.2","releaseNotes":null,)"
         R"("downloadUrl":null,"message":"Update available: v0.2"})"},
        {"same version with notes", {.status = 200, .body = manifest("0.1.62", R"("n")", key)}, up_to_date},
        {"older", {.status = 201, .body = manifest("0.1.9", R"("n")", key)}, up_to_date},
        {"no content", {.status = 204, .body = ""}, up_to_date},
        {"empty body", {.status = 200, .body = ""}, failed("Invalid update manifest: error decoding response body")},
        {"asset without signature",
         {.status = 200, .body = R"({"version":"9","platforms":{"x":{"url":"u"}}})"},
         failed("Invalid update manifest: error decoding response body")},
        {"two-element array", {.status = 200, .body = R"(["9",{}])"},
         failed("Invalid update manifest: error decoding response body")},
        {"trailing garbage", {.status = 200, .body = manifest("9", "null", key) + "]"},
         failed("Invalid update manifest: error decoding response body")},
        {"body stalls", {.status = 200, .fault = Fault::StallInBody, .stall = kPastTimeout},
         failed("Invalid update manifest: error decoding response body")},
        // A whole, newer manifest is no update while the reply around it never ends.
        {"body stalls after a newer manifest",
         {.status = 200,
          .body = manifest("1.0.0", "null", key),
          .fault = Fault::StallInBody,
          .stall = kPastTimeout},
         failed("Invalid update manifest: error decoding response body")},
        {"server error", {.status = 500, .body = "{}"}, failed("Update check returned HTTP 500 Internal Server Error.")},
        {"not found", {.status = 404, .body = ""}, failed("Update check returned HTTP 404 Not Found.")},
        {"odd status", {.status = 299, .body = ""}, failed("Invalid update manifest: error decoding response body")},
        {"unknown status", {.status = 460, .body = ""}, failed("Update check returned HTTP 460 <unknown status code>.")},
        {"stall", {.fault = Fault::StallBeforeReply, .stall = kPastTimeout}, failed("Offline or update server unreachable.")},
        {"closed", {.fault = Fault::CloseConnection}, failed("Offline or update server unreachable.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The queued reply is good for one request, and each check sends just one, so no case
        // leaks into the next.
        cloud.reply_once(kLatest, c.reply);
        EXPECT_EQ(check().to_reply_json(), c.expected);
    }
}

TEST_F(UpdateCheck, RefusedAddressSendsNothing) {
    // Plain HTTP to an address in the local network is refused as well; the exception covers this
    // machine only. The refusal comes back as an ordinary result with a message.
    auto result = check_for_updates("http://192.168.1.5:8000", "0.1.62", kShortTimeout);
    EXPECT_FALSE(result.updateAvailable);
    EXPECT_EQ(result.message, "Cloud server URL must use HTTPS (HTTP is only allowed for localhost/127.0.0.1).");
    EXPECT_FALSE(result.latestVersion);
    EXPECT_TRUE(cloud.requests().empty());
}

TEST_F(UpdateCheck, CommandAnswersWithTheResultEvenWhenOffline) {
    commands::AppContext app;
    std::string gone;
    {
        // The server stops when this block ends, which leaves an address that was real a moment
        // ago but has nobody listening.
        FakeCloud closed;
        gone = closed.base_url();
    }
    auto reply = commands::dispatch(app, "check_app_updates", R"({"apiBaseUrl":")" + gone + R"("})");
    // Being offline is a valid answer for the command, so the reply is ok and the problem is told
    // in its message.
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.body,
              R"({"updateAvailable":false,"currentVersion":")" + std::string(build::kVersion) +
                  R"(","latestVersion":null,"releaseNotes":null,)"
                  R"("downloadUrl":null,"message":"Offline or update server unreachable."})");

    cloud.set_update_manifest(manifest("999.0.0", "null", platform::kUpdatePlatformKey));
    reply = commands::dispatch(app, "check_app_updates", R"({"apiBaseUrl":")" + cloud.base_url() + R"("})");
    EXPECT_TRUE(reply.ok);
    EXPECT_NE(reply.body.find(R"("message":"Update available: v999.0.0")"), std::string::npos);
    // The earlier call went to the stopped server, so the first request recorded by this one
    // belongs to the second call.
    EXPECT_EQ(cloud.requests()[0].query,
              std::string("platform=") + platform::kUpdatePlatformKey + "&current_version=" + commands::package_version());

    // Without apiBaseUrl there is nothing to check, and this time the command itself fails.
    reply = commands::dispatch(app, "check_app_updates", "{}");
    EXPECT_FALSE(reply.ok);
}

}  // namespace
}  // namespace velmoran::cloud
