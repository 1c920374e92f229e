/*
 * Gathers a snapshot of the database's state: journal mode, schema version, row counts, pending
 * sync items, file size and path. The guard is held from the first query to the return, and the
 * first query that fails ends the call with its own prefix before the engine's message.
 */
#include <system_error>

#include "db/database.h"
#include "util/paths.h"

namespace velmoran::db {

Result<DbStatus> Database::status() {
    VEL_ASSIGN_OR_RETURN(Guard guard, lock());
    const Connection& conn = guard.conn();
    DbStatus status;

    auto mode = conn.prepare("PRAGMA journal_mode;");
    if (!mode) return fail("Failed to query journal_mode: " + mode.error());
    auto mode_row = mode->single_row();
    if (!mode_row) return fail("Failed to query journal_mode: " + mode_row.error());
    auto mode_text = mode_row->text(0);
    if (!mode_text) return fail("Failed to query journal_mode: " + mode_text.error());
    status.journalMode = std::move(*mode_text);

    const auto count = [&](const char* sql, const char* failure, int64_t& out) -> Status {
        auto n = conn.query_integer(sql);
        if (!n) return fail(failure + n.error());
        out = *n;
        return {};
    };
    // MAX over an empty table is NULL, which the integer reader refuses, so COALESCE turns it into
    // version 0.
    VEL_TRY(count("SELECT COALESCE(MAX(version), 0) FROM schema_migrations;", "Failed to query schema_version: ",
                  status.schemaVersion));
    VEL_TRY(count("SELECT COUNT(*) FROM student_profiles;", "Failed to count students: ", status.studentCount));
    VEL_TRY(count("SELECT COUNT(*) FROM keyboard_layouts;", "Failed to count layouts: ", status.layoutCount));
    auto pending = count_pending_sync_items(conn);
    if (!pending) return fail("Failed to count pending sync items: " + pending.error());
    status.pendingSyncCount = *pending;

    std::error_code ec;
    const auto size = std::filesystem::file_size(db_path_, ec);
    // A size that cannot be read counts as 0 and does not fail the call. Only the main file is
    // measured, not a separate write-ahead log.
    status.fileSizeBytes = ec ? 0 : static_cast<uint64_t>(size);
    status.dbPath = util::path_to_text(db_path_);
    return status;
}

}  // namespace velmoran::db
