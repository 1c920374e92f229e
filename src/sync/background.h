#pragma once
// The background sync thread's body: a pass every interval, the first one interval after start.

#include <chrono>

#include "commands/app_context.h"

namespace velmoran::sync {

inline constexpr std::chrono::milliseconds kBackgroundSyncInterval{60'000};

// One pass with the managed database; its outcome is dropped (nothing shown, logged or retried).
void background_sync_pass(const commands::AppContext& app);

// Never returns; the thread ends with the process.
[[noreturn]] void background_sync_loop(const commands::AppContext& app,
                                       std::chrono::milliseconds interval = kBackgroundSyncInterval);

}  // namespace velmoran::sync
