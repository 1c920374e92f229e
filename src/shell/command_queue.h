#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velmoran::shell {

// One worker thread that runs tasks one at a time in the order they were queued.
class CommandQueue {
public:
    CommandQueue();
    ~CommandQueue();  // finishes the queued tasks, then joins
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    void submit(std::function<void()> task);

    // Waits until every queued task has run, or until `deadline`; says whether they all ran.
    bool wait_until_idle(std::chrono::steady_clock::time_point deadline);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    bool running_ = false;
    std::thread thread_;
};

}  // namespace velmoran::shell
