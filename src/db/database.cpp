#include "db/database.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

#include "db/migrations.h"
#include "lessons/lessons.h"
#include "passages/passages.h"
#include "util/paths.h"
#include "util/uuid.h"

namespace velmoran::db {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kPragmaBatch =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA synchronous = FULL;\n"
    "PRAGMA foreign_keys = ON;\n"
    "PRAGMA busy_timeout = 5000;";

// Two starts at once on a new file: while one holds its write lock, SQLite refuses the other's switch to
// write-ahead logging at once instead of through the busy time-out, so the waiting is done here.
Status configure(const Connection& conn) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        Status done = conn.execute_batch(kPragmaBatch);
        if (done || (sqlite3_errcode(conn.raw()) & 0xff) != SQLITE_BUSY ||
            std::chrono::steady_clock::now() >= deadline) {
            return done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Status create_folder(const fs::path& folder, const char* failure) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(failure + ec.message());
    // create_directories accepts an existing path of any kind; a file in the folder's place must fail.
    if (!fs::is_directory(folder, ec)) {
        return fail(failure + std::make_error_code(std::errc::file_exists).message());
    }
    return {};
}

}  // namespace

Database::Guard::Guard(Database& owner, std::unique_lock<std::mutex> lock)
    : owner_(&owner), lock_(std::move(lock)), exceptions_at_entry_(std::uncaught_exceptions()) {}

Database::Guard::~Guard() {
    if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_) owner_->poisoned_ = true;
}

Database::Database(fs::path db_path, fs::path backup_dir, Connection conn)
    : db_path_(std::move(db_path)), backup_dir_(std::move(backup_dir)), conn_(std::move(conn)) {}

Result<Database::Guard> Database::lock() {
    std::unique_lock<std::mutex> held(mutex_);
    if (poisoned_) return fail(kPoisoned);
    return Guard(*this, std::move(held));
}

Status recover_interrupted_sync(const Connection& conn) {
    if (auto s = conn.execute_batch("UPDATE sync_queue SET status = 'PENDING' WHERE status = 'IN_FLIGHT';"); !s) {
        return fail("Failed to recover interrupted sync_queue items: " + s.error());
    }
    return {};
}

Status seed_default_profile(const Connection& conn) {
    // Counted and seeded under the write lock: two starts at once must not both seed a guest.
    auto tx = Transaction::begin(conn);
    if (!tx) return fail("Failed to seed default student profile: " + tx.error());
    auto count = conn.query_integer("SELECT COUNT(*) FROM student_profiles;");
    if (!count) return fail("Failed to check student_profiles count: " + count.error());
    if (*count != 0) return {};
    auto stmt = conn.prepare(
        "INSERT INTO student_profiles (id, display_name, preferred_language, target_wpm, is_active)\n"
        "VALUES (?1, 'Guest Student', 'en', 35, 1);");
    if (!stmt) return fail("Failed to seed default student profile: " + stmt.error());
    stmt->bind(1, util::new_uuid_v4());
    if (auto s = stmt->run(); !s) return fail("Failed to seed default student profile: " + s.error());
    if (auto s = tx->commit(); !s) return fail("Failed to seed default student profile: " + s.error());
    return {};
}

Result<int64_t> count_pending_sync_items(const Connection& conn) {
    return conn.query_integer("SELECT COUNT(*) FROM sync_queue WHERE status != 'SYNCED';");
}

Result<std::unique_ptr<Database>> Database::open(const fs::path& base_folder, Folder folder) {
    const fs::path data_dir = base_folder / "data";
    const fs::path backup_dir = base_folder / "backups";
    // Students' names, contacts and results: the app's folder is its user's alone, whatever the umask and
    // whoever made it first (the web view's storage may have).
    VEL_TRY(create_folder(base_folder, "Failed to create data directory: "));
    if (folder == Folder::app_owned) {
        std::error_code ec;
        fs::permissions(base_folder, fs::perms::owner_all, fs::perm_options::replace, ec);  // not ours: left
    }
    VEL_TRY(create_folder(data_dir, "Failed to create data directory: "));
    VEL_TRY(create_folder(backup_dir, "Failed to create backup directory: "));
    fs::path db_path = data_dir / "velmoran.db";

    auto conn = Connection::open(db_path.native(), kBusyTimeoutMs);
    if (!conn) return fail("Failed to open SQLite database: " + conn.error());
    if (auto s = configure(*conn); !s) return fail("Failed to configure SQLite PRAGMAs: " + s.error());

    VEL_TRY(apply_migrations(*conn));
    VEL_TRY(recover_interrupted_sync(*conn));
    VEL_TRY(lessons::seed_builtin_courses(*conn));
    VEL_TRY(passages::seed_builtin_passages(*conn));
    VEL_TRY(seed_default_profile(*conn));
    // After a run that ended without its checkpoint (a crash, a power cut) the file alone lacks what the
    // log holds; a copy of velmoran.db by itself would be an empty installation. Nothing waits for this.
    (void)conn->execute_batch("PRAGMA wal_checkpoint(PASSIVE);");

    return std::unique_ptr<Database>(new Database(std::move(db_path), backup_dir, std::move(*conn)));
}

Status Database::checkpoint() {
    // At exit a command abandoned while it held the database must not keep the process from ending.
    std::unique_lock<std::mutex> held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return fail("Failed to checkpoint the database: it is in use");
    if (poisoned_) return fail(kPoisoned);
    const Guard guard(*this, std::move(held));
    // Nor for another program reading the file: the log then stays, and the next start folds it in.
    const std::string restore = "PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs) + ";";
    if (auto s = guard->execute_batch("PRAGMA busy_timeout = 0;"); !s) {
        return fail("Failed to checkpoint the database: " + s.error());
    }
    Status done = guard->execute_batch("PRAGMA wal_checkpoint(TRUNCATE);");
    (void)guard->execute_batch(restore);
    if (!done) return fail("Failed to checkpoint the database: " + done.error());
    return {};
}

}  // namespace velmoran::db
