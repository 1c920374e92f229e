#include "sync/background.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sync_test_support.h"

namespace velmoran::sync {
namespace {

using std::chrono::milliseconds;
using velmoran::testing::kManifestPath;
using velmoran::testing::kPushPath;
using velmoran::testing::SyncTest;

constexpr milliseconds kInterval{50};

TEST(BackgroundSchedule, SleepsFirstAndCountsEachIntervalFromTheEndOfThePreviousPass) {
    // One log of what the schedule does, in order: a sleep that starts only after a pass has
    // returned cannot be shortened by a slow pass.
    std::vector<std::string> log;
    run_sync_schedule(
        kInterval,
        [&] {
            log.emplace_back("pass");
            return log.size() < 6;
        },
        [&](milliseconds span) { log.push_back("sleep " + std::to_string(span.count())); });
    EXPECT_EQ(log, (std::vector<std::string>{"sleep 50", "pass", "sleep 50", "pass", "sleep 50", "pass"}));
}

TEST_F(SyncTest, BackgroundPassesDrainTheOutboxOnSchedule) {
    queue_items(2);
    commands::AppContext app;
    app.database = db.get();
    // What the server had seen when each sleep began.
    std::vector<size_t> seen_at_sleep;
    int passes = 0;
    run_sync_schedule(
        kInterval,
        [&] {
            background_sync_pass(app, store, velmoran::testing::short_sync_timeouts());
            return ++passes < 3;
        },
        [&](milliseconds span) {
            EXPECT_EQ(span, kInterval);
            seen_at_sleep.push_back(cloud.requests().size());
        });
    ASSERT_EQ(passes, 3);
    // Nothing reaches the server before the first interval has passed.
    ASSERT_EQ(seen_at_sleep.size(), 3u);
    EXPECT_EQ(seen_at_sleep[0], 0u);

    // Every pass pulls content; only the first finds outbox items to push.
    EXPECT_EQ(cloud.requests_to(kManifestPath).size(), 3u);
    EXPECT_EQ(cloud.requests_to(kPushPath).size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE status = 'SYNCED'"), 3);

    // Signed out, a pass reaches no server at all.
    store.secret.reset();
    cloud.clear_requests();
    background_sync_pass(app, store, velmoran::testing::short_sync_timeouts());
    EXPECT_TRUE(cloud.requests().empty());
}

}  // namespace
}  // namespace velmoran::sync
