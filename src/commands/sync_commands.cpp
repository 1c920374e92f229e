// Sync Now: one sync pass on the caller's thread with the app's credential store, trying every waiting item.

#include "commands/catalogue.h"
#include "db/database.h"
#include "sync/pass.h"

namespace velmoran::commands {

Result<std::string> trigger_sync_now(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(const sync::SyncResult result, sync::run_sync_pass(*db, package_version(), sync::Retry::Now));
    return result.to_reply_json();
}

}  // namespace velmoran::commands
