#include "sync/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "sync_test_support.h"

namespace velmoran::sync {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using velmoran::testing::kManifestPath;
using velmoran::testing::kPushPath;
using velmoran::testing::SyncTest;

constexpr milliseconds kInterval{50};

TEST(BackgroundSchedule, SleepsFirstAndCountsEachIntervalFromTheEndOfThePreviousPass) {
    struct Span {
        Clock::time_point start, end;
    };
    std::vector<Span> passes;
    const auto started = Clock::now();
    run_sync_schedule(kInterval, [&] {
        Span span{Clock::now(), {}};
        // A pass that takes a while (a slow server) does not shorten the next sleep.
        std::this_thread::sleep_for(milliseconds(30));
        span.end = Clock::now();
        passes.push_back(span);
        return passes.size() < 3;
    });
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_GE(passes[0].start - started, kInterval);
    for (size_t i = 1; i < passes.size(); ++i) EXPECT_GE(passes[i].start - passes[i - 1].end, kInterval) << i;
}

TEST_F(SyncTest, BackgroundPassesDrainTheOutboxOnSchedule) {
    queue_items(2);
    commands::AppContext app;
    app.database = db.get();
    std::vector<Clock::time_point> ends;
    const auto started = Clock::now();
    std::thread worker([&] {
        run_sync_schedule(kInterval, [&] {
            background_sync_pass(app, store, velmoran::testing::short_sync_timeouts());
            ends.push_back(Clock::now());
            return ends.size() < 3;
        });
    });
    // Nothing reaches the server before the first interval has passed.
    std::this_thread::sleep_for(kInterval / 5);
    const auto early_requests = cloud.requests().size();
    worker.join();
    EXPECT_EQ(early_requests, 0u);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_GE(ends[0] - started, kInterval);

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
