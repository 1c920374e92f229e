#include <gtest/gtest.h>

#include "commands/dispatch.h"
#include "json/parse.h"
#include "sync_test_support.h"

namespace velmoran::sync {
namespace {

using velmoran::testing::SyncTest;

TEST_F(SyncTest, SyncNowCommandRunsAPassAndRepliesWithItsResult) {
    // The command uses the desktop credential store; whatever it holds, the reply is a result.
    commands::AppContext app;
    app.database = db.get();
    const auto reply = commands::dispatch(app, "trigger_sync_now", "{}");
    ASSERT_TRUE(reply.ok) << reply.body;
    auto value = json::parse_text(reply.body);
    ASSERT_TRUE(value.ok());
    std::vector<std::string> keys;
    for (const auto& m : value->members) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"pushedCount", "duplicateCount", "failedCount",
                                              "pendingRemaining", "lastSyncAt", "message"}));
}

}  // namespace
}  // namespace velmoran::sync
