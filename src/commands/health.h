/*
 * Defines the health reply as a plain record that writes itself as JSON through its field table.
 */
#pragma once
#include <string>

#include "json/writer.h"

namespace velmoran::commands {

struct HealthStatus {
    std::string appName;
    std::string version;
    std::string platform;
    std::string arch;
    bool offlineReady = true;
    // Holds the text "unresolved" when app_health_check cannot determine the folder.
    std::string dataDir;
    std::string status;

    static constexpr auto fields() {
        using T = HealthStatus;
        // The quoted names are the reply's JSON keys, so renaming one changes what callers
        // receive, while renaming a member does not.
        return json::fields("HealthStatus",
                            json::field("appName", &T::appName),
                            json::field("version", &T::version),
                            json::field("platform", &T::platform),
                            json::field("arch", &T::arch),
                            json::field("offlineReady", &T::offlineReady),
                            json::field("dataDir", &T::dataDir),
                            json::field("status", &T::status));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

}  // namespace velmoran::commands
