#pragma once
// What is fixed about the app when it is built: identity, the one window, the content security
// policy, the updater settings and the framework commands the window may call.

#include <string>
#include <vector>

#include "shell/assets.h"
#include "shell/permissions.h"
#include "util/result.h"

namespace velmoran::shell {

struct WindowConfig {
    std::string label = "main";
    std::string url = "index.html";
    std::string title;
    int width = 1200;
    int height = 800;
    int min_width = 960;
    int min_height = 640;
};

struct PackageInfo {
    std::string product_name;
    std::string version;  // major.minor.patch
    std::string identifier;
    std::string package_name;
    std::string authors;
    std::string description;
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;
    std::string windows_install_mode = "passive";  // has no meaning on this platform
    // Trusted certificate authorities instead of the system's store; set by test builds only.
    std::string ca_file;
};

// The updater's build-time settings. Each app compiles updater_settings.cpp itself, so a test
// build can bring its own key and server without rebuilding anything else.
struct UpdaterSettings {
    std::string endpoint;
    std::string pubkey;
    std::string ca_file;
};
UpdaterSettings updater_settings();

struct AppConfig {
    PackageInfo package;
    WindowConfig window;
    std::string content_security_policy;  // as configured, before hashes are added
    std::string dev_url = "http://localhost:1420/";
    std::string frontend_dist = "../dist";
    UpdaterConfig updater;
};

// The configured policy, without the script hashes.
extern const char* const kContentSecurityPolicy;

// The policy sent with an HTML page: the configured one with "'self'" ensured and the hash
// sources appended in "script-src" when there are any.
std::string content_security_policy(const std::vector<std::string>& script_hashes);

// Everything the app is built from; made once on the context thread, read-only afterwards.
struct GeneratedContext {
    AppConfig config;
    const PermissionTable* permissions = nullptr;
    const AssetTable* assets = nullptr;
};

// Fails when the configured version or development address does not parse.
Result<GeneratedContext> generate_app_context(const AssetTable& assets);

}  // namespace velmoran::shell
