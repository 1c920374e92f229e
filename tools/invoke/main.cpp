// velmoran-invoke [--data-dir DIR] COMMAND [ARGS_JSON]
// Opens the database as the desktop app does (without the background sync thread), runs one
// command through the app's dispatcher and prints the reply's JSON text.
// Exit codes: 0 value, 1 error reply (the JSON string printed), 2 usage or failed opening.

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/dispatch.h"
#include "db/database.h"
#include "util/paths.h"

namespace {

int usage() {
    std::fputs(
        "usage: velmoran-invoke [--data-dir DIR] COMMAND [ARGS_JSON]\n"
        "DIR holds the data/ and backups/ folders (default: the app's own folder)\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data_dir;
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--data-dir") == 0) {
        if (i + 1 >= argc) return usage();
        data_dir = argv[i + 1];
        i += 2;
    }
    // No command name starts with "-": such a word is an option this tool does not have (--help, say),
    // not a command to open the student's database for.
    if (i >= argc || argc - i > 2 || argv[i][0] == '-') return usage();
    const std::string command = argv[i];
    const std::string args = i + 1 < argc ? argv[i + 1] : "{}";

    std::filesystem::path base;
    if (!data_dir.empty()) {
        base = data_dir;
    } else {
        auto resolved = velmoran::util::app_data_dir();
        if (!resolved) {
            std::fprintf(stderr, "Failed to resolve local data dir: %s\n", resolved.error().c_str());
            return 2;
        }
        base = *resolved;
    }
    using Folder = velmoran::db::Database::Folder;
    auto db = velmoran::db::Database::open(base, data_dir.empty() ? Folder::app_owned : Folder::as_given);
    if (!db) {
        std::fprintf(stderr, "%s\n", db.error().c_str());
        return 2;
    }
    auto app = velmoran::commands::default_app_context(db->get());
    if (!data_dir.empty()) app.data_dir = [base] { return velmoran::Result<std::filesystem::path>(base); };
    const auto reply = velmoran::commands::dispatch(app, command, args);
    std::fwrite(reply.body.data(), 1, reply.body.size(), stdout);
    std::fputc('\n', stdout);
    return reply.ok ? 0 : 1;
}
