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
// A copy is written under this ending and renamed once complete, so that a copy cut short (the app killed,
// the power gone) never counts as a backup and never pushes a good one out.
constexpr std::string_view kUnfinished = ".part";

bool counts_as_backup(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec) || ec) return false;
    const std::string name = entry.path().filename().native();
    return util::is_valid_utf8(name) && name.size() >= kPrefix.size() + kSuffix.size() &&
           name.compare(0, kPrefix.size(), kPrefix) == 0 &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// Names the app gives its own copies: the prefix, YYYYMMDD-HHMMSS-mmm, the suffix.
bool stamped_by_app(const fs::path& path) {
    constexpr std::string_view kShape = "dddddddd-dddddd-ddd";
    const std::string name = path.filename().native();
    if (name.size() != kPrefix.size() + kShape.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix)) {
        return false;
    }
    for (size_t i = 0; i < kShape.size(); ++i) {
        const char c = name[kPrefix.size() + i];
        if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i]) return false;
    }
    return true;
}

// The entries of the folder that `wanted` picks; none when the folder cannot be read.
template <class Pick>
std::vector<fs::path> entries_where(const fs::path& dir, Pick wanted) {
    std::vector<fs::path> picked;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return picked;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (wanted(*it)) picked.push_back(it->path());
    }
    return picked;
}

// Leftovers of copies cut short: the unfinished file and the journal SQLite keeps beside it.
void remove_unfinished_copies(const fs::path& backup_dir) {
    const std::string unfinished = std::string(kSuffix) + std::string(kUnfinished);
    const auto leftover = [&](const fs::directory_entry& entry) {
        const std::string name = entry.path().filename().native();
        return name.starts_with(kPrefix) && (name.ends_with(unfinished) || name.ends_with(unfinished + "-journal"));
    };
    std::error_code ec;
    for (const auto& path : entries_where(backup_dir, leftover)) fs::remove(path, ec);
}

}  // namespace

void prune_backups(const fs::path& backup_dir, const fs::path& just_written, size_t keep) {
    std::vector<fs::path> others = entries_where(backup_dir, [&](const fs::directory_entry& entry) {
        return counts_as_backup(entry) && entry.path() != just_written;
    });
    std::sort(others.begin(), others.end());
    // The new backup always stays, whatever its name sorts like. Stamped names after it were stamped by a
    // clock that ran ahead and was set back: they go first, or each new backup would delete the one before
    // it while they stayed until the real date passed theirs. A copy the user named keeps its sorted place.
    std::stable_partition(others.begin(), others.end(),
                          [&](const fs::path& path) { return stamped_by_app(path) && just_written < path; });
    std::error_code ec;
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
    const fs::path unfinished = backup_dir_ / (name + std::string(kUnfinished));
    // A copy cut short looks like one that another process of the app is still writing: each copy is
    // written with the folder held shared, and leftovers go only while nobody else holds it.
    const util::FolderLock writers(backup_dir_);
    if (writers.try_alone()) remove_unfinished_copies(backup_dir_);
    (void)writers.wait_shared();

    auto stmt = guard->prepare("VACUUM INTO ?1;");
    if (!stmt) return fail("Failed to create SQLite backup: " + stmt.error());
    stmt->bind(1, util::path_to_text(unfinished));
    std::error_code ec;
    const auto drop_copy = [&](const std::string& why) -> Result<std::string> {
        fs::remove(unfinished, ec);
        return fail("Failed to create SQLite backup: " + why);
    };
    if (auto s = stmt->run(); !s) return drop_copy(s.error());
    if (auto s = util::sync_path(unfinished, false); !s) return drop_copy(s.error());
    // A file that is already there under the final name (a clock set back to the same millisecond) is
    // not ours to replace.
    if (fs::exists(target, ec) || ec) return drop_copy("a file named " + name + " is already there");
    fs::rename(unfinished, target, ec);
    if (ec) return drop_copy(ec.message());
    (void)util::sync_path(backup_dir_, true);  // the copy is whole either way; this only makes the name last

    fs::directory_iterator listing(backup_dir_, ec);
    if (ec) return fail("Failed to read backup dir: " + ec.message());
    prune_backups(backup_dir_, target, kKeep);
    return target_text;
}

}  // namespace velmoran::db
