#include "sync/background.h"

#include <string>
#include <thread>

namespace velmoran::sync {

void background_sync_pass(const commands::AppContext& app) {
    if (app.database == nullptr) return;
    const std::string version = commands::package_version();
    // The sync pass itself is not part of the app yet; the loop already keeps its schedule.
    (void)version;
}

void background_sync_loop(const commands::AppContext& app, std::chrono::milliseconds interval) {
    for (;;) {
        std::this_thread::sleep_for(interval);
        background_sync_pass(app);
    }
}

}  // namespace velmoran::sync
