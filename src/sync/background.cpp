/*
 * Repeats a sync pass against the app's database for as long as the process lives. The endless
 * loop wraps a pass in a callback and gives it to the schedule, which sleeps before each call and
 * stops on false.
 */
#include "sync/background.h"

#include <string>
#include <thread>

namespace velmoran::sync {

void background_sync_pass(const commands::AppContext& app) {
    // Without a database the pass is skipped, but the schedule carries on.
    if (app.database == nullptr) return;
    // Nothing of the outcome leaves the thread: the next pass simply comes one interval later.
    (void)run_sync_pass(*app.database, commands::package_version());
}

void background_sync_pass(const commands::AppContext& app, cloud::TokenStore& store,
                          const SyncTimeouts& timeouts) {
    if (app.database == nullptr) return;
    (void)run_sync_pass(*app.database, commands::package_version(), store, timeouts);
}

void run_sync_schedule(std::chrono::milliseconds interval, const std::function<bool()>& pass) {
    run_sync_schedule(interval, pass, [](std::chrono::milliseconds span) { std::this_thread::sleep_for(span); });
}

void run_sync_schedule(std::chrono::milliseconds interval, const std::function<bool()>& pass,
                       const std::function<void(std::chrono::milliseconds)>& sleep) {
    // With a 60 s interval and a 5 s pass, passes start 65 s apart and never overlap.
    do {
        sleep(interval);
    } while (pass());
}

void background_sync_loop(const commands::AppContext& app, std::chrono::milliseconds interval) {
    for (;;) {
        run_sync_schedule(interval, [&app] {
            background_sync_pass(app);
            return true;
        });
    }
}

}  // namespace velmoran::sync
