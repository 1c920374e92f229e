#include <algorithm>
#include <system_error>
#include <vector>

#include "db/database.h"
#include "util/paths.h"
#include "util/time.h"
#include "util/unicode.h"

namespace velmoran::db {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "velmoran-backup-";
constexpr std::string_view kSuffix = ".db";
constexpr size_t kKeep = 5;

bool counts_as_backup(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec) || ec) return false;
    const std::string name = entry.path().filename().native();
    return util::is_valid_utf8(name) && name.size() >= kPrefix.size() + kSuffix.size() &&
           name.compare(0, kPrefix.size(), kPrefix) == 0 &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

}  // namespace

void prune_backups(const fs::path& backup_dir, const fs::path& just_written, size_t keep) {
    std::error_code ec;
    fs::directory_iterator it(backup_dir, ec);
    if (ec) return;
    std::vector<fs::path> others;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (counts_as_backup(*it) && it->path() != just_written) others.push_back(it->path());
    }
    std::sort(others.begin(), others.end());
    // The new backup always stays, whatever its name sorts like (the clock may have been set back).
    const size_t total = others.size() + 1;
    const size_t excess = total > keep ? total - keep : 0;
    for (size_t i = 0; i < excess && i < others.size(); ++i) {
        fs::remove(others[i], ec);  // a file that cannot be deleted stays until a later backup
    }
}

Result<std::string> Database::create_backup() {
    VEL_ASSIGN_OR_RETURN(Guard guard, lock());
    const std::string name = std::string(kPrefix) + util::compact_utc_millis(util::now_realtime()) + ".db";
    const fs::path target = backup_dir_ / name;
    const std::string target_text = util::path_to_text(target);

    auto stmt = guard->prepare("VACUUM INTO ?1;");
    if (!stmt) return fail("Failed to create SQLite backup: " + stmt.error());
    stmt->bind(1, target_text);
    std::error_code ec;
    const bool existed = fs::exists(target, ec) || ec;
    if (auto s = stmt->run(); !s) {
        // A failed copy can leave an empty or partial file behind; counted as a backup, it would push a
        // good one out at the next pruning. A file that was there before is not ours to remove.
        if (!existed) fs::remove(target, ec);
        return fail("Failed to create SQLite backup: " + s.error());
    }

    fs::directory_iterator listing(backup_dir_, ec);
    if (ec) return fail("Failed to read backup dir: " + ec.message());
    prune_backups(backup_dir_, target, kKeep);
    return target_text;
}

}  // namespace velmoran::db
