#pragma once
// The background sync thread's body: a pass every interval, the first one interval after start.

#include <chrono>
#include <functional>

#include "cloud/token_store.h"
#include "commands/app_context.h"
#include "sync/pass.h"

namespace velmoran::sync {

inline constexpr std::chrono::milliseconds kBackgroundSyncInterval{60'000};

// One pass with the managed database; its outcome is dropped (nothing shown, logged or retried).
void background_sync_pass(const commands::AppContext& app);
// The same with another token store and time-outs (tests).
void background_sync_pass(const commands::AppContext& app, cloud::TokenStore& store,
                          const SyncTimeouts& timeouts);

// The schedule: sleep one interval, run `pass`, and again while it returns true. The sleep comes
// first, and each sleep starts when the previous pass has ended.
void run_sync_schedule(std::chrono::milliseconds interval, const std::function<bool()>& pass);
// The same with another way to sleep (tests).
void run_sync_schedule(std::chrono::milliseconds interval, const std::function<bool()>& pass,
                       const std::function<void(std::chrono::milliseconds)>& sleep);

// Never returns; the thread ends with the process.
[[noreturn]] void background_sync_loop(const commands::AppContext& app,
                                       std::chrono::milliseconds interval = kBackgroundSyncInterval);

}  // namespace velmoran::sync
