// Commands that need no feature repository: health, database status, backups, external links.

#include "commands/catalogue.h"
#include "commands/health.h"
#include "db/database.h"
#include "util/build_config.h"
#include "util/paths.h"
#include "util/platform.h"
#include "util/unicode.h"

namespace velmoran::commands {

std::string package_version() { return build::kVersion; }

// Has no failing path: an unresolved data folder becomes text in the reply, and status is "ok"
// regardless.
Result<std::string> app_health_check(const Invocation& in) {
    HealthStatus health;
    health.appName = build::kProductName;
    health.version = package_version();
    health.platform = platform::kName;
    health.arch = platform::kArch;
    health.offlineReady = true;
    // Calling an empty std::function throws, so a context without data_dir falls back to the
    // default lookup.
    auto dir = in.app().data_dir ? in.app().data_dir() : util::app_data_dir();
    health.dataDir = dir ? util::path_to_text(*dir) : "unresolved";
    health.status = "ok";
    return health.to_reply_json();
}

Result<std::string> db_status(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    VEL_ASSIGN_OR_RETURN(db::DbStatus status, db->status());
    return status.to_reply_json();
}

Result<std::string> create_db_backup(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    VEL_ASSIGN_OR_RETURN(std::string path, db->create_backup());
    // The path is written as a JSON string, with the quoting and escaping that a raw path would
    // lack.
    return text_to_reply_json(path);
}

Result<std::string> open_external_url(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(std::string url, in.text("url"));
    const std::string address(util::trim(url));
    // rfind from position 0 is a prefix test. It runs on the trimmed text, so surrounding blanks
    // do no harm, but it is case-sensitive and refuses an upper-case scheme.
    if (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0) {
        return fail("Only http/https URLs are allowed.");
    }
    const auto& opener = in.app().open_url;
    // Uses the injected opener when there is one, and otherwise the desktop's default handler.
    Status opened = opener ? opener(address) : open_with_default_handler(address);
    if (!opened) return fail("Failed to open browser: " + opened.error());
    return std::string("null");
}

}  // namespace velmoran::commands
