/*
 * Runs submitted tasks on one thread, in order. The mutex guards the deque and both flags; submit
 * wakes the worker through wake_, and the worker reports each finished task through idle_.
 */
#include "shell/command_queue.h"

namespace velmoran::shell {

// thread_ is the last member, so the state work() uses exists before the thread starts.
CommandQueue::CommandQueue() : thread_([this] { work(); }) {}

CommandQueue::~CommandQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void CommandQueue::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

bool CommandQueue::wait_until_idle(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return idle_.wait_until(lock, deadline, [this] { return tasks_.empty() && !running_; });
}

void CommandQueue::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // Empty here means stopping, so queued tasks run first.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            running_ = true;
        }
        // Runs unlocked, so submit need not wait for it; running_ keeps the queue from looking
        // idle meanwhile.
        task();
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        idle_.notify_all();
    }
}

}  // namespace velmoran::shell
