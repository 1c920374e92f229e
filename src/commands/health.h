#pragma once
#include <string>

namespace velmoran::json {
class Writer;
}

namespace velmoran::commands {

struct HealthStatus {
    std::string appName;
    std::string version;
    std::string platform;
    std::string arch;
    bool offlineReady = true;
    std::string dataDir;
    std::string status;

    void serialize(json::Writer& w) const;
    std::string to_reply_json() const;
};

}  // namespace velmoran::commands
