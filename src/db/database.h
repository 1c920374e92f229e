#pragma once
// The core's one handle to its local store: the database file, the backup folder, and the one
// SQLite connection, reachable only through lock().

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "db/sqlite.h"
#include "json/writer.h"
#include "util/result.h"

namespace velmoran::db {

struct DbStatus {
    std::string dbPath;
    std::string journalMode;
    int64_t schemaVersion = 0;
    uint64_t fileSizeBytes = 0;
    int64_t studentCount = 0;
    int64_t layoutCount = 0;
    int64_t pendingSyncCount = 0;

    static constexpr auto fields() {
        using T = DbStatus;
        return json::fields("DbStatus",
                            json::field("dbPath", &T::dbPath),
                            json::field("journalMode", &T::journalMode),
                            json::field("schemaVersion", &T::schemaVersion),
                            json::field("fileSizeBytes", &T::fileSizeBytes),
                            json::field("studentCount", &T::studentCount),
                            json::field("layoutCount", &T::layoutCount),
                            json::field("pendingSyncCount", &T::pendingSyncCount));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

inline constexpr const char* kPoisoned = "Database mutex poisoned";

class Database {
public:
    // Exclusive use of the connection for one whole step. A guard released while its holder is
    // unwinding from an exception poisons the mutex for the rest of the process.
    class Guard {
    public:
        Guard(Guard&& other) noexcept = default;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard();

        const Connection& conn() const { return owner_->conn_; }
        const Connection* operator->() const { return &owner_->conn_; }

    private:
        friend class Database;
        Guard(Database& owner, std::unique_lock<std::mutex> lock);
        Database* owner_;
        std::unique_lock<std::mutex> lock_;
        int exceptions_at_entry_;
    };

    // Whether opening makes the base folder its user's alone: the app's own folder is; a folder a
    // developer names for a tool (a checkout, /tmp) keeps the permissions it has.
    enum class Folder { app_owned, as_given };

    // Creates the folders, opens and configures the connection, applies the migrations, recovers
    // interrupted outbox items and seeds the built-in content and the default profile.
    static Result<std::unique_ptr<Database>> open(const std::filesystem::path& base_folder,
                                                  Folder folder = Folder::app_owned);

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Blocks until the mutex is free; "Database mutex poisoned" once a holder ended abnormally.
    Result<Guard> lock();

    Result<DbStatus> status();
    // Copies the database into a new time-stamped file in the backup folder and keeps the five
    // newest backups. Gives the new file's path as text.
    Result<std::string> create_backup();

    // Folds the write-ahead log into the database file and empties it, as closing the last connection
    // does. The app ends without closing its connection, so this runs at exit; it does not wait for a
    // holder of the database.
    Status checkpoint();

    const std::filesystem::path& db_path() const { return db_path_; }
    const std::filesystem::path& backup_dir() const { return backup_dir_; }

private:
    Database(std::filesystem::path db_path, std::filesystem::path backup_dir, Connection conn);

    std::filesystem::path db_path_;
    std::filesystem::path backup_dir_;
    Connection conn_;
    std::mutex mutex_;
    bool poisoned_ = false;  // guarded by mutex_
};

// Steps of the opening, run on the bare connection before the Database exists.
Status recover_interrupted_sync(const Connection& conn);
Status seed_default_profile(const Connection& conn);
Result<int64_t> count_pending_sync_items(const Connection& conn);

// Keeps the `keep` backups whose names sort last, never deleting `just_written`.
void prune_backups(const std::filesystem::path& backup_dir, const std::filesystem::path& just_written, size_t keep);

}  // namespace velmoran::db
