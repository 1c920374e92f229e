/*
 * Brings a database to the current schema by running numbered SQL scripts in order and recording
 * each one in schema_migrations. The scripts are constants listed in one table; each entry is
 * checked against the recorded versions, skipped if present, and otherwise run and recorded inside
 * one transaction. The record table has to exist before the first check, so it is created ahead of
 * the loop. The first failure ends the run, and versions committed before it stay applied.
 */
#include "db/migrations.h"

#include <string>

namespace velmoran::db {
namespace {

// A macro rather than a constant, because adjacent string literals join only when the text is a
// literal itself. The outer parentheses belong to the SQL: SQLite accepts an expression as a
// column default only inside them. The result is UTC text with milliseconds, such as
// 2024-03-05T09:07:02.045Z, whose fixed width makes text order the same as time order.
#define NOW_DEFAULT "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"

// Needed before any version can be looked up, since the SELECT would fail on a missing table. The
// initial schema creates the same table again, which IF NOT EXISTS turns into a no-op.
constexpr const char* kSchemaMigrationsTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (\n"
    "    version INTEGER PRIMARY KEY,\n"
    "    name TEXT NOT NULL,\n"
    "    applied_at TEXT NOT NULL DEFAULT " NOW_DEFAULT "\n"
    ");";

// The raw string is closed and reopened around each NOW_DEFAULT, because a macro is not expanded
// inside a literal. The foreign keys decide what a deletion takes along: removing a student
// removes their progress, sessions and results, while removing a lesson deletes its progress rows
// but only clears lesson_id in practice sessions. Layout references name no action, so with
// foreign keys on, a layout still in use cannot be deleted. INSERT OR IGNORE skips a built-in
// layout whose id or code is already there.
constexpr const char* kInitialSchema = R"SQL(
CREATE TABLE IF NOT EXISTS schema_migrations (
    version INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    applied_at TEXT NOT NULL DEFAULT )SQL" NOW_DEFAULT R"SQL(
);
CREATE TABLE IF NOT EXISTS users (
    id TEXT PRIMARY KEY,
    cloud_user_id TEXT UNIQUE,
    email TEXT,
    auth_state TEXT NOT NULL DEFAULT 'offline',
    role TEXT NOT NULL DEFAULT 'student',
    created_at TEXT NOT NULL DEFAULT )SQL" NOW_DEFAULT R"SQL(
);
CREATE TABLE IF NOT EXISTS student_profiles (
    id TEXT PRIMARY KEY,
    user_id TEXT REFERENCES users(id) ON DELETE SET NULL,
    display_name TEXT NOT NULL,
    avatar_key TEXT NOT NULL DEFAULT 'default',
    preferred_language TEXT NOT NULL DEFAULT 'en',
    target_wpm INTEGER NOT NULL DEFAULT 35,
    is_active INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT )SQL" NOW_DEFAULT R"SQL(,
    updated_at TEXT NOT NULL DEFAULT )SQL" NOW_DEFAULT R"SQL(
);
CREATE TABLE IF NOT EXISTS keyboard_layouts (
    id TEXT PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    language TEXT NOT NULL,
    keymap_json TEXT NOT NULL DEFAULT '{}',
    is_builtin INTEGER NOT NULL DEFAULT 1,
    version INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS courses (
    id TEXT PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    title TEXT NOT NULL,
    language TEXT NOT NULL,
    layout_code TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    version INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS lessons (
    id TEXT PRIMARY KEY,
    course_id TEXT NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    lesson_type TEXT NOT NULL DEFAULT 'drill',
    target_keys_json TEXT NOT NULL DEFAULT '[]',
    content_text TEXT NOT NULL,
    min_accuracy REAL NOT NULL DEFAULT 90.0,
    min_wpm INTEGER NOT NULL DEFAULT 15,
    sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS lesson_progress (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES student_profiles(id) ON DELETE CASCADE,
    lesson_id TEXT NOT NULL REFERENCES lessons(id) ON DELETE CASCADE,
    status TEXT NOT NULL DEFAULT 'not_started',
    best_wpm REAL NOT NULL DEFAULT 0.0,
    best_accuracy REAL NOT NULL DEFAULT 0.0,
    attempts_count INTEGER NOT NULL DEFAULT 0,
    completed_at TEXT,
    updated_at TEXT NOT NULL DEFAULT )SQL" NOW_DEFAULT R"SQL(,
    UNIQUE(student_id, lesson_id)
);
CREATE TABLE IF NOT EXISTS practice_sessions (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES student_profiles(id) ON DELETE CASCADE,
    lesson_id TEXT REFERENCES lessons(id) ON DELETE SET NULL,
    layout_id TEXT NOT NULL REFERENCES keyboard_layouts(id),
    started_at TEXT NOT NULL,
    duration_sec INTEGER NOT NULL,
    gross_wpm REAL NOT NULL,
    net_wpm REAL NOT NULL,
    accuracy REAL NOT NULL,
    keystrokes_total INTEGER NOT NULL,
    errors_uncorrected INTEGER NOT NULL,
    errors_corrected INTEGER NOT NULL DEFAULT 0,
    sync_status TEXT NOT NULL DEFAULT 'pending'
);
CREATE TABLE IF NOT EXISTS passages (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    language TEXT NOT NULL,
    category TEXT NOT NULL DEFAULT 'general',
    difficulty TEXT NOT NULL DEFAULT 'medium',
    content_text TEXT NOT NULL,
    word_count INTEGER NOT NULL,
    version INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS typing_tests (
    id TEXT PRIMARY KEY,
    passage_id TEXT REFERENCES passages(id) ON DELETE SET NULL,
    layout_id TEXT NOT NULL REFERENCES keyboard_layouts(id),
    test_mode TEXT NOT NULL DEFAULT 'timer',
    time_limit_sec INTEGER NOT NULL DEFAULT 300,
    exam_preset_code TEXT
);
CREATE TABLE IF NOT EXISTS typing_test_results (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES student_profiles(id) ON DELETE CASCADE,
    test_id TEXT REFERENCES typing_tests(id) ON DELETE SET NULL,
    passage_id TEXT REFERENCES passages(id) ON DELETE SET NULL,
    layout_id TEXT NOT NULL REFERENCES keyboard_layouts(id),
    started_at TEXT NOT NULL,
    completed_at TEXT NOT NULL,
    duration_sec INTEGER NOT NULL,
    gross_wpm REAL NOT NULL,
    net_wpm REAL NOT NULL,
    cpm REAL NOT NULL,
    accuracy REAL NOT NULL,
    chars_correct INTEGER NOT NULL,
    chars_incorrect INTEGER NOT NULL,
    backspace_count INTEGER NOT NULL DEFAULT 0,
    passed INTEGER NOT NULL DEFAULT 1,
    certificate_code TEXT,
    sync_status TEXT NOT NULL DEFAULT 'pending'
);
CREATE TABLE IF NOT EXISTS sync_queue (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    entity_type TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    operation TEXT NOT NULL,
    payload_json TEXT NOT NULL,
    idempotency_key TEXT NOT NULL UNIQUE,
    status TEXT NOT NULL DEFAULT 'PENDING',
    retry_count INTEGER NOT NULL DEFAULT 0,
    next_retry_at TEXT,
    last_error TEXT,
    created_at TEXT NOT NULL DEFAULT )SQL" NOW_DEFAULT R"SQL(
);
CREATE TABLE IF NOT EXISTS devices (
    id TEXT PRIMARY KEY,
    device_fingerprint_hash TEXT NOT NULL,
    os_version TEXT NOT NULL,
    app_version TEXT NOT NULL,
    registered_at TEXT NOT NULL DEFAULT )SQL" NOW_DEFAULT R"SQL(,
    last_sync_at TEXT
);
CREATE TABLE IF NOT EXISTS application_settings (
    key TEXT PRIMARY KEY,
    value_json TEXT NOT NULL,
    scope TEXT NOT NULL DEFAULT 'global',
    updated_at TEXT NOT NULL DEFAULT )SQL" NOW_DEFAULT R"SQL(
);
CREATE INDEX IF NOT EXISTS idx_lesson_progress_student ON lesson_progress(student_id);
CREATE INDEX IF NOT EXISTS idx_practice_sessions_student ON practice_sessions(student_id, started_at DESC);
CREATE INDEX IF NOT EXISTS idx_typing_test_results_student ON typing_test_results(student_id, completed_at DESC);
CREATE INDEX IF NOT EXISTS idx_sync_queue_status ON sync_queue(status, next_retry_at);
INSERT OR IGNORE INTO keyboard_layouts (id, code, name, language, is_builtin, version) VALUES
    ('layout-en-qwerty', 'en_qwerty', 'English (QWERTY)', 'en', 1, 1),
    ('layout-hi-inscript', 'hi_inscript', 'Hindi (Inscript - Mangal)', 'hi', 1, 1),
    ('layout-hi-remington-gail', 'hi_remington_gail', 'Hindi (Remington Gail - Mangal)', 'hi', 1, 1);
)SQL";

// SQLite adds a NOT NULL column only with a non-null default, so profiles that already exist read
// as ''. ADD COLUMN has no IF NOT EXISTS form: a second run would fail on a duplicate column, and
// only the version record prevents one.
constexpr const char* kStudentContact =
    "ALTER TABLE student_profiles ADD COLUMN email TEXT NOT NULL DEFAULT '';\n"
    "ALTER TABLE student_profiles ADD COLUMN mobile_no TEXT NOT NULL DEFAULT '';\n";

// A step of its own, because a database that has recorded version 2 skips that script and would
// never receive columns added to it later.
constexpr const char* kStudentAddress =
    "ALTER TABLE student_profiles ADD COLUMN country TEXT NOT NULL DEFAULT '';\n"
    "ALTER TABLE student_profiles ADD COLUMN state TEXT NOT NULL DEFAULT '';\n"
    "ALTER TABLE student_profiles ADD COLUMN district TEXT NOT NULL DEFAULT '';\n"
    "ALTER TABLE student_profiles ADD COLUMN city TEXT NOT NULL DEFAULT '';\n"
    "ALTER TABLE student_profiles ADD COLUMN pin_code TEXT NOT NULL DEFAULT '';\n";

// One schema step with the SQL that records it and the pieces of its error texts.
struct Migration {
    // Must equal the number written in `record`: the lookup uses this one, so a mismatch would
    // leave the step looking unapplied at the next start.
    int version;
    const char* script;
    // A plain INSERT, so a version already recorded fails on the primary key instead of passing
    // unnoticed.
    const char* record;
    // Kept whole for each step because the first one's text carries no number.
    const char* begin_error;
    // Used in the apply, record and commit errors, while the check errors print the bare version:
    // step 2 appears as "002" in the former and "2" in the latter.
    const char* three_digits;
};

// Run from top to bottom, so a step may rely on those above it: 2 and 3 alter the student_profiles
// table that 1 creates. New steps go at the end, and editing a script does not reach databases
// that have already recorded its version.
constexpr Migration kMigrations[] = {
    {1, kInitialSchema, "INSERT INTO schema_migrations (version, name) VALUES (1, '001_initial_schema');",
     "Failed to begin migration transaction: ", "001"},
    {2, kStudentContact, "INSERT INTO schema_migrations (version, name) VALUES (2, '002_student_contact');",
     "Failed to begin migration 2 transaction: ", "002"},
    {3, kStudentAddress, "INSERT INTO schema_migrations (version, name) VALUES (3, '003_student_address');",
     "Failed to begin migration 3 transaction: ", "003"},
};

// COUNT(*) gives one row even when nothing matches, so an unapplied version reads as 0 rather than
// as a "no rows" error. Since version is the primary key, the count is 0 or 1.
Result<bool> is_applied(const Connection& conn, int version) {
    VEL_ASSIGN_OR_RETURN(Statement stmt,
                         conn.prepare("SELECT COUNT(*) FROM schema_migrations WHERE version = ?1;"));
    stmt.bind(1, version);
    VEL_ASSIGN_OR_RETURN(Row row, stmt.single_row());
    VEL_ASSIGN_OR_RETURN(int64_t count, row.integer(0));
    return count != 0;
}

// Looks the version up twice, first without a transaction so that an ordinary start with nothing
// to do takes no write lock, then again once the transaction is open.
Status apply(const Connection& conn, const Migration& m) {
    const std::string number = std::to_string(m.version);
    const std::string digits = m.three_digits;
    auto applied = is_applied(conn, m.version);
    if (!applied) return fail("Failed to check migration " + number + ": " + applied.error());
    if (*applied) return {};

    auto tx = Transaction::begin(conn);
    if (!tx) return fail(m.begin_error + tx.error());
    // A second start of the app (a double click on a first run) may have applied it while this one
    // waited for the write lock.
    auto meanwhile = is_applied(conn, m.version);
    if (!meanwhile) return fail("Failed to check migration " + number + ": " + meanwhile.error());
    // Nothing has been written at this point, so leaving without a commit loses nothing.
    if (*meanwhile) return {};
    // From here a failure returns before the commit, so a script that ran without its record is
    // not kept and the whole step is tried again at the next start.
    if (auto s = conn.execute_batch(m.script); !s) return fail("Failed to apply migration " + digits + ": " + s.error());
    if (auto s = conn.execute_batch(m.record); !s) {
        return fail("Failed to record migration " + digits + ": " + s.error());
    }
    if (auto s = tx->commit(); !s) return fail("Failed to commit migration " + digits + ": " + s.error());
    return {};
}

}  // namespace

// Can be run at every start, as recorded steps are skipped. If step 3 fails, 1 and 2 remain
// committed and the next call takes up again at 3.
Status apply_migrations(const Connection& conn) {
    if (auto s = conn.execute_batch(kSchemaMigrationsTable); !s) {
        return fail("Failed to ensure schema_migrations table: " + s.error());
    }
    for (const Migration& m : kMigrations) VEL_TRY(apply(conn, m));
    return {};
}

}  // namespace velmoran::db
