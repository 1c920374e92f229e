#pragma once
// What the commands reach through the application handle: the managed Database, the data folder,
// the package version, and the system's handler for web addresses (injectable for tests).

#include <filesystem>
#include <functional>
#include <string>

#include "util/result.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::commands {

struct AppContext {
    // The one managed state; null until the setup hook has registered it.
    db::Database* database = nullptr;
    // Hands an address to the system's default handler; the error is the system's own message.
    std::function<Status(const std::string& url)> open_url;
    // The app's local data folder (the folder that holds data/ and backups/).
    std::function<Result<std::filesystem::path>()> data_dir;
};

// The defaults of the running app: GIO's default handler and the XDG data folder.
AppContext default_app_context(db::Database* database);

// The version the project is built with, as major.minor.patch.
std::string package_version();

// Opens an address with the desktop's default handler, as one argument and without a shell.
Status open_with_default_handler(const std::string& url);

}  // namespace velmoran::commands
