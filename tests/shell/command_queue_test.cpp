#include "shell/command_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

namespace velmoran::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// At exit the app waits for the page's commands: a save queued behind a slow call must still run.
TEST(CommandQueue, WaitUntilIdleLetsTheQueuedTasksRunInOrder) {
    CommandQueue queue;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<int> ran;
    queue.submit([released, &ran] {
        released.wait();  // the slow network call
        ran.push_back(1);
    });
    queue.submit([&ran] { ran.push_back(2); });  // the save behind it

    EXPECT_FALSE(queue.wait_until_idle(steady_clock::now() + milliseconds(50)));
    release.set_value();
    EXPECT_TRUE(queue.wait_until_idle(steady_clock::now() + std::chrono::seconds(10)));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // Nothing queued: idle at once.
    EXPECT_TRUE(queue.wait_until_idle(steady_clock::now()));
}

TEST(CommandQueue, WaitUntilIdleGivesUpAtTheDeadline) {
    CommandQueue queue;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> second_ran = false;
    queue.submit([released] { released.wait(); });
    queue.submit([&second_ran] { second_ran = true; });

    const auto start = steady_clock::now();
    EXPECT_FALSE(queue.wait_until_idle(start + milliseconds(100)));
    EXPECT_GE(steady_clock::now() - start, milliseconds(100));
    EXPECT_FALSE(second_ran);
    release.set_value();  // lets the destructor's join finish
}

}  // namespace
}  // namespace velmoran::shell
