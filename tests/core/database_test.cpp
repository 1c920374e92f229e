/*
 * Exercises the app's SQLite database on real files in temporary folders, from the first opening
 * through schema rules, locking, checkpoint, status and competing writers. Opening prepares
 * folders and schema, returns interrupted outbox items to pending and adds a guest profile if
 * there is none, so many tests close the database, alter the file and open it again. The query
 * helpers take the database lock themselves and release it on return, so they are not called while
 * the test holds a guard. Raw connections bypass both that lock and the opening steps, which lets
 * a test play a second process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <regex>
#include <stdexcept>
#include <thread>

#include "db/database.h"
#include "profiles/profiles.h"
#include "test_support.h"

namespace velmoran::db {
namespace {

namespace fs = std::filesystem;
using velmoran::testing::TempDir;

// Failure is recorded but does not stop the test; the caller gets a null pointer and must check it
// before use where a crash would hide the message.
std::unique_ptr<Database> open_ok(const fs::path& base) {
    auto db = Database::open(base);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : db.error());
    return db.ok() ? std::move(*db) : nullptr;
}

// Returns -1 on failure, a value no COUNT can yield, so the caller's comparison fails too. The
// guard lives until the return, covering the whole query.
int64_t count(Database& db, const std::string& sql) {
    auto guard = db.lock();
    auto n = guard->conn().query_integer(sql);
    EXPECT_TRUE(n.ok()) << sql << ": " << (n.ok() ? "" : n.error());
    return n.ok() ? *n : -1;
}

// Each step passes on the error of the one before it, so the final message names the first
// failure. The statement is declared after the guard and is therefore destroyed while the lock is
// still held.
std::string text(Database& db, const std::string& sql) {
    auto guard = db.lock();
    auto stmt = guard->conn().prepare(sql);
    auto row = stmt.ok() ? stmt->single_row() : Result<Row>(fail(stmt.error()));
    auto value = row.ok() ? row->text(0) : Result<std::string>(fail(row.error()));
    EXPECT_TRUE(value.ok()) << sql << ": " << (value.ok() ? "" : value.error());
    return value.ok() ? *value : "";
}

// A fatal assertion in a helper leaves only the helper. The calling test carries on, with the
// failure recorded.
void exec(Database& db, const std::string& sql) {
    auto guard = db.lock();
    auto s = guard->conn().execute_batch(sql);
    ASSERT_TRUE(s.ok()) << sql << ": " << s.error();
}

// Raw access to a database file without the opening's steps.
Connection raw_connection(const fs::path& base) {
    // SQLite creates a missing file but not missing folders, so the data folder must exist before
    // this is called.
    auto conn = Connection::open((base / "data" / "velmoran.db").native(), 5000);
    EXPECT_TRUE(conn.ok());
    return std::move(*conn);
}

// Opens the database while another connection holds its write transaction, committed 300 ms later.
Result<std::unique_ptr<Database>> open_while_held(const fs::path& base, const Connection& other) {
    // Opening runs on its own thread because this one must stay free to commit. The pause gives it
    // time to run into the held lock; should it be slower, it simply finds the transaction already
    // committed.
    auto opening = std::async(std::launch::async, [&] { return Database::open(base); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Status committed = other.execute_batch("COMMIT;");
    EXPECT_TRUE(committed.ok()) << (committed.ok() ? "" : committed.error());
    // Collected only after the commit: waiting for the result earlier would block on a lock that
    // this very thread holds. It also keeps the captured path reference valid until the opening
    // has ended.
    return opening.get();
}

TEST(DatabaseOpen, FreshFolderGetsSchemaLayoutsAndGuest) {
    TempDir tmp;
    // Two missing levels, so the opening has to create parent folders as well.
    const fs::path base = tmp.path() / "not" / "yet";
    auto db = open_ok(base);
    ASSERT_TRUE(db);
    EXPECT_TRUE(fs::is_directory(base / "data"));
    EXPECT_TRUE(fs::is_directory(base / "backups"));
    EXPECT_EQ(db->db_path(), base / "data" / "velmoran.db");

    // sqlite_sequence is left out because SQLite makes it by itself for AUTOINCREMENT tables. The
    // 14 include schema_migrations.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name != 'sqlite_sequence'"), 14);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%'"), 4);
    // The inner query sorts and the outer one joins all rows into one string, so a missing, extra
    // or changed layout shows up in a single comparison.
    EXPECT_EQ(text(*db,
                   "SELECT group_concat(id || ',' || code || ',' || name || ',' || language || ',' || "
                   "keymap_json || ',' || is_builtin || ',' || version, '|') "
                   "FROM (SELECT * FROM keyboard_layouts ORDER BY id)"),
              "layout-en-qwerty,en_qwerty,English (QWERTY),en,{},1,1|"
              "layout-hi-inscript,hi_inscript,Hindi (Inscript - Mangal),hi,{},1,1|"
              "layout-hi-remington-gail,hi_remington_gail,Hindi (Remington Gail - Mangal),hi,{},1,1");
    // Version and name are matched as a pair; a right version under a wrong name would lower the
    // count.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM schema_migrations WHERE (version, name) IN "
                         "(VALUES (1,'001_initial_schema'),(2,'002_student_contact'),(3,'003_student_address'))"),
              3);
    // The id is generated, so only its length can be fixed here: 36 characters, as in the text
    // form of a UUID.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM student_profiles WHERE display_name='Guest Student' AND "
                         "preferred_language='en' AND target_wpm=35 AND is_active=1 AND user_id IS NULL AND "
                         "avatar_key='default' AND email='' AND pin_code='' AND length(id)=36"),
              1);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM student_profiles"), 1);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM sync_queue"), 0);
    // These two settings belong to a connection and are not stored in the file, so they have to be
    // read through the database's own connection.
    EXPECT_EQ(count(*db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(count(*db, "PRAGMA synchronous"), 2);  // FULL
}

// The id is compared as well as the counts, because a guest deleted and made anew would leave the
// counts unchanged. The inner block closes the first database before the second opening.
TEST(DatabaseOpen, SecondStartChangesNothing) {
    TempDir tmp;
    std::string guest_id;
    {
        auto db = open_ok(tmp.path());
        auto guard = db->lock();
        auto stmt = guard->conn().prepare("SELECT id FROM student_profiles");
        guest_id = *stmt->single_row()->text(0);
    }
    auto db = open_ok(tmp.path());
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM schema_migrations"), 3);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM student_profiles"), 1);
    auto guard = db->lock();
    auto stmt = guard->conn().prepare("SELECT id FROM student_profiles");
    EXPECT_EQ(*stmt->single_row()->text(0), guest_id);
}

// An item left IN_FLIGHT by a stopped run would otherwise stay so. Only its status changes: the
// retry count, next retry time and last error survive, so a restart does not reset the waiting.
// FAILED and SYNCED items are left as they are.
TEST(DatabaseOpen, InterruptedOutboxItemsReturnToPending) {
    TempDir tmp;
    {
        auto db = open_ok(tmp.path());
        exec(*db,
             "INSERT INTO sync_queue (entity_type, entity_id, operation, payload_json, idempotency_key, status, "
             "retry_count, next_retry_at, last_error) VALUES "
             "('practice_session','a','INSERT','{}','k1','IN_FLIGHT',2,'2026-01-01T00:00:00+00:00','boom'),"
             "('practice_session','b','INSERT','{}','k2','FAILED',1,'2026-01-02T00:00:00+00:00','x'),"
             "('practice_session','c','INSERT','{}','k3','SYNCED',0,NULL,NULL)");
    }
    auto db = open_ok(tmp.path());
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM sync_queue WHERE idempotency_key='k1' AND status='PENDING' AND "
                         "retry_count=2 AND next_retry_at='2026-01-01T00:00:00+00:00' AND last_error='boom'"),
              1);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM sync_queue WHERE idempotency_key='k2' AND status='FAILED'"), 1);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM sync_queue WHERE idempotency_key='k3' AND status='SYNCED'"), 1);
}

// The condition is that no profile exists, not that none is active. After the deletion the guest
// returns; after the deactivation no profile is added and none is switched on.
TEST(DatabaseOpen, DefaultProfileOnlyWhenNoneExists) {
    TempDir tmp;
    { auto db = open_ok(tmp.path()); exec(*db, "DELETE FROM student_profiles"); }
    {
        auto db = open_ok(tmp.path());
        EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM student_profiles WHERE display_name='Guest Student'"), 1);
        exec(*db, "UPDATE student_profiles SET is_active=0");
    }
    auto db = open_ok(tmp.path());
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM student_profiles"), 1);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM student_profiles WHERE is_active=1"), 0);
}

// Migrations are chosen by their own record and not by the highest version: with 1 and 3 recorded,
// 2 still runs. Its columns are dropped first, since adding a column that exists is an error.
TEST(DatabaseOpen, MissingMigrationRecordRunsThatMigrationAlone) {
    TempDir tmp;
    { auto db = open_ok(tmp.path()); }
    {
        auto conn = raw_connection(tmp.path());
        // Back to the schema of migration 1 with the record of 3 but not 2.
        ASSERT_TRUE(conn.execute_batch("DELETE FROM schema_migrations WHERE version=2;"
                                       "ALTER TABLE student_profiles DROP COLUMN email;"
                                       "ALTER TABLE student_profiles DROP COLUMN mobile_no;")
                        .ok());
    }
    auto db = open_ok(tmp.path());
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM schema_migrations"), 3);
    // The guest row was there before the columns came back, so this also shows that existing rows
    // receive the empty text as default.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM student_profiles WHERE email='' AND mobile_no=''"), 1);
}

TEST(DatabaseOpen, AStartThatWaitedForAnotherFindsTheMigrationsDone) {
    // The schema an opening makes, to be made by "another start" in one held transaction.
    TempDir model;
    { auto db = open_ok(model.path()); }
    // The CREATE statements are taken from a real opening, so this test follows schema changes by
    // itself. Entries without SQL are indexes SQLite makes on its own, and names starting with
    // "sqlite_" are reserved; neither can be replayed. The migrations table is made by hand
    // further down.
    std::vector<std::string> schema;
    {
        auto conn = raw_connection(model.path());
        auto stmt = conn.prepare("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name != 'schema_migrations' "
                                 "AND substr(name, 1, 7) != 'sqlite_'");
        ASSERT_TRUE(stmt.ok());
        // Stops at the end of the rows and also on an error, since the value may be read only when
        // the step succeeded.
        for (auto more = stmt->step(); more.ok() && *more; more = stmt->step()) schema.push_back(*stmt->row().text(0));
    }

    TempDir tmp;
    fs::create_directories(tmp.path() / "data");
    auto other = raw_connection(tmp.path());
    // The journal mode is set before BEGIN because SQLite cannot switch to write-ahead logging
    // inside a transaction. The empty migrations table is committed before the lock is taken, so
    // the waiting start can read it and finds no records.
    ASSERT_TRUE(other.execute_batch("PRAGMA journal_mode = WAL;"
                                    "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                                    " applied_at TEXT NOT NULL DEFAULT '');"
                                    "BEGIN IMMEDIATE;")
                    .ok());
    for (const auto& sql : schema) ASSERT_TRUE(other.execute_batch(sql).ok()) << sql;
    // The names differ from those the app writes, yet the opening accepts them: the version alone
    // decides. The records must be read again once the lock is held, for acting on the earlier,
    // empty list would create tables that now exist.
    ASSERT_TRUE(other.execute_batch("INSERT INTO schema_migrations (version, name) VALUES (1, '001'), (2, '002'), (3, '003');")
                    .ok());
    // This start reads before the other commits, then waits for the write lock.
    auto db = open_while_held(tmp.path(), other);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM schema_migrations"), 3);
    // The held transaction adds no profile, so the single one comes from the start that waited,
    // which shows it went on with its remaining steps.
    EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM student_profiles"), 1);
}

TEST(DatabaseOpen, AStartBesideAnotherStillMakingTheFileWaitsForIt) {
    // Two copies started at once on a new folder: while one holds the new file's write lock, the other's
    // switch to write-ahead logging is refused at once rather than through the busy time-out.
    TempDir tmp;
    fs::create_directories(tmp.path() / "data");
    auto other = raw_connection(tmp.path());
    // The journal mode is not set here, so the new file is still in rollback mode and the switch
    // falls to the opening under test. The created table gives the transaction something to write.
    ASSERT_TRUE(other.execute_batch("BEGIN IMMEDIATE; CREATE TABLE first_start (x);").ok());
    auto db = open_while_held(tmp.path(), other);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(count(**db, "SELECT COUNT(*) FROM student_profiles"), 1);
}

// Only mobile_no is dropped, so migration 2 meets an email column that still exists. The error
// carries the step's number followed by SQLite's own message.
TEST(DatabaseOpen, MigrationFailureRollsBackAndNamesTheStep) {
    TempDir tmp;
    { auto db = open_ok(tmp.path()); }
    {
        auto conn = raw_connection(tmp.path());
        ASSERT_TRUE(conn.execute_batch("DELETE FROM schema_migrations WHERE version=2;"
                                       "ALTER TABLE student_profiles DROP COLUMN mobile_no;")
                        .ok());
    }
    auto db = Database::open(tmp.path());
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.error(), "Failed to apply migration 002: duplicate column name: email");
    // Looks through a raw connection, as the database itself does not open in this state. One of
    // the two columns and the records of 1 and 3 remain, exactly what was there before the
    // attempt.
    auto conn = raw_connection(tmp.path());
    EXPECT_EQ(*conn.query_integer("SELECT COUNT(*) FROM pragma_table_info('student_profiles') "
                                  "WHERE name IN ('email','mobile_no')"),
              1);
    EXPECT_EQ(*conn.query_integer("SELECT COUNT(*) FROM schema_migrations"), 2);
}

// With a umask of 022 a new folder would normally get mode 755, and the existing one is set to
// 777. Both must end as 700, so the opening has to set the mode itself, also on a folder it did
// not create.
TEST(DatabaseOpen, TheAppFolderIsTheUsersAlone) {
    // A new folder under a permissive umask, and one an older version left open to everyone.
    for (const bool existed : {false, true}) {
        TempDir tmp;
        const fs::path base = tmp.path() / "app";
        if (existed) {
            fs::create_directories(base / "data");
            fs::permissions(base, fs::perms::all, fs::perm_options::replace);
        }
        // The umask belongs to the whole process, so it is put back right after the opening and
        // before an assertion can leave the test.
        const mode_t before = ::umask(022);
        auto db = open_ok(base);
        ::umask(before);
        ASSERT_TRUE(db);
        EXPECT_EQ(fs::status(base).permissions(), fs::perms::owner_all) << (existed ? "existing" : "new");
    }
}

// A plain file with the folder's name makes creation fail. The data folder is made first, so its
// failure leaves no backups folder behind. Only the start of the message is compared, because the
// rest comes from the system.
TEST(DatabaseOpen, FolderFailuresNameTheFolder) {
    TempDir tmp;
    std::ofstream(tmp.path() / "data") << "in the way";
    auto db = Database::open(tmp.path());
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.error().rfind("Failed to create data directory: ", 0), 0u) << db.error();
    EXPECT_FALSE(fs::exists(tmp.path() / "backups"));

    TempDir tmp2;
    std::ofstream(tmp2.path() / "backups") << "in the way";
    auto db2 = Database::open(tmp2.path());
    ASSERT_FALSE(db2.ok());
    EXPECT_EQ(db2.error().rfind("Failed to create backup directory: ", 0), 0u) << db2.error();
}

TEST(DatabaseOpen, UnreadableFileFailsToOpen) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "data" / "velmoran.db");  // a folder where the file should be
    auto db = Database::open(tmp.path());
    ASSERT_FALSE(db.ok());
    // The common prefix is enough here; which of the opening's steps meets the problem first is
    // left open.
    EXPECT_EQ(db.error().rfind("Failed to ", 0), 0u) << db.error();
}

// A learner linked to an account, with progress, a practice run and a test result on a passage. Each row
// names only the columns without a default.
void seed_linked_rows(Database& db) {
    // Foreign keys are enforced, so parents are inserted before the rows that point to them. The
    // lesson and the layout are not inserted, because the opening itself supplies them; renaming
    // either one there breaks this helper.
    exec(db,
         "INSERT INTO users (id) VALUES ('u1');"
         "INSERT INTO student_profiles (id, user_id, display_name) VALUES ('st', 'u1', 'Asha');"
         "INSERT INTO lesson_progress (id, student_id, lesson_id) VALUES ('lp', 'st', 'lesson-en-01');"
         "INSERT INTO practice_sessions (id, student_id, lesson_id, layout_id, started_at, duration_sec, "
         "gross_wpm, net_wpm, accuracy, keystrokes_total, errors_uncorrected) VALUES "
         "('ps', 'st', 'lesson-en-01', 'layout-en-qwerty', '2026-01-01T00:00:00Z', 60, 30, 28, 95, 300, 2);"
         "INSERT INTO passages (id, title, language, content_text, word_count) "
         "VALUES ('pa', 'P', 'en', 'a', 1);"
         "INSERT INTO typing_tests (id, passage_id, layout_id) VALUES ('tt', 'pa', 'layout-en-qwerty');"
         "INSERT INTO typing_test_results (id, student_id, test_id, passage_id, layout_id, started_at, "
         "completed_at, duration_sec, gross_wpm, net_wpm, cpm, accuracy, chars_correct, chars_incorrect) "
         "VALUES ('tr', 'st', 'tt', 'pa', 'layout-en-qwerty', '2026-01-01T00:00:00Z', "
         "'2026-01-01T00:01:00Z', 60, 30, 28, 150, 95, 140, 5);");
}

// The defaults matter beyond this test: is_active is 0 here while the guest has 1, so a new
// profile becomes active only if the writer says so.
TEST(DatabaseSchema, OmittedColumnsTakeTheirDefaults) {
    TempDir tmp;
    auto db = open_ok(tmp.path());
    ASSERT_TRUE(db);
    seed_linked_rows(*db);
    EXPECT_EQ(text(*db,
                   "SELECT target_wpm || ',' || is_active || ',' || preferred_language FROM student_profiles "
                   "WHERE id = 'st'"),
              "35,0,en");
    EXPECT_EQ(text(*db, "SELECT sync_status || ',' || errors_corrected FROM practice_sessions"), "pending,0");
    // In SQLite, joining NULL to a text gives NULL for the whole expression, so the missing
    // certificate code is replaced by a word first.
    EXPECT_EQ(text(*db,
                   "SELECT passed || ',' || backspace_count || ',' || sync_status || ',' || "
                   "coalesce(certificate_code, 'none') FROM typing_test_results"),
              "1,0,pending,none");
    EXPECT_EQ(text(*db, "SELECT test_mode || ',' || time_limit_sec FROM typing_tests"), "timer,300");
}

// Lesson progress means nothing without its lesson and is deleted with it. Practice runs, tests,
// results and profiles outlive the row they point to and only lose the reference.
TEST(DatabaseSchema, DeletingAReferencedRowCascadesOrClearsTheReference) {
    struct Case {
        const char* deletion;
        std::vector<const char*> holds;  // each query yields 1 afterwards
    };
    // A wanted absence is written as COUNT(*) = 0, which itself yields 1, so one comparison serves
    // all queries. The result queries also check the other reference, to show that only the one to
    // the deleted row is cleared.
    const Case cases[] = {
        {"DELETE FROM lessons WHERE id = 'lesson-en-01'",
         {"SELECT COUNT(*) = 0 FROM lesson_progress WHERE id = 'lp'",
          "SELECT COUNT(*) FROM practice_sessions WHERE id = 'ps' AND lesson_id IS NULL"}},
        {"DELETE FROM passages WHERE id = 'pa'",
         {"SELECT COUNT(*) FROM typing_tests WHERE id = 'tt' AND passage_id IS NULL",
          "SELECT COUNT(*) FROM typing_test_results WHERE id = 'tr' AND passage_id IS NULL "
          "AND test_id = 'tt'"}},
        {"DELETE FROM typing_tests WHERE id = 'tt'",
         {"SELECT COUNT(*) FROM typing_test_results WHERE id = 'tr' AND test_id IS NULL "
          "AND passage_id = 'pa'"}},
        {"DELETE FROM users WHERE id = 'u1'",
         {"SELECT COUNT(*) FROM student_profiles WHERE id = 'st' AND user_id IS NULL"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own database, since a deletion changes the rows the next case relies
        // on.
        TempDir tmp;
        auto db = open_ok(tmp.path());
        ASSERT_TRUE(db);
        seed_linked_rows(*db);
        exec(*db, c.deletion);
        for (const char* query : c.holds) EXPECT_EQ(count(*db, query), 1) << c.deletion << " then " << query;
    }
}

// Ordering the outbox by id is the order in which changes were queued, so an id is never reused.
TEST(DatabaseSchema, OutboxIdsAreNeverGivenOutAgain) {
    // After ids 1 and 2 are given out and 2 is deleted, the next is 3. After emptying the table
    // and reopening it is 4. A plain integer key takes the highest present id plus one and would
    // give 2 and then 1; AUTOINCREMENT keeps its counter in the file.
    TempDir tmp;
    const std::string insert =
        "INSERT INTO sync_queue (entity_type, entity_id, operation, payload_json, idempotency_key) VALUES ";
    {
        auto db = open_ok(tmp.path());
        ASSERT_TRUE(db);
        exec(*db, insert + "('x','1','INSERT','{}','a'),('x','2','INSERT','{}','b')");
        exec(*db, "DELETE FROM sync_queue WHERE idempotency_key = 'b'");
        exec(*db, insert + "('x','3','INSERT','{}','c')");
        EXPECT_EQ(
            text(*db,
                 "SELECT group_concat(id || idempotency_key) FROM (SELECT * FROM sync_queue ORDER BY id)"),
            "1a,3c");
        exec(*db, "DELETE FROM sync_queue");
    }
    auto db = open_ok(tmp.path());
    ASSERT_TRUE(db);
    exec(*db, insert + "('x','4','INSERT','{}','d')");
    EXPECT_EQ(count(*db, "SELECT id FROM sync_queue WHERE idempotency_key = 'd'"), 4);
}

TEST(DatabaseLock, AnExceptionInsideAStepPoisonsForGood) {
    TempDir tmp;
    auto db = open_ok(tmp.path());
    try {
        // The guard must be inside the try block: its destructor then runs while the exception is
        // passing through, which is how the lock learns of the fault.
        auto guard = db->lock();
        ASSERT_TRUE(guard.ok());
        throw std::runtime_error("fault inside a step");
    } catch (const std::runtime_error&) {
    }
    // Asking repeatedly shows that a refusal does not clear the mark.
    for (int i = 0; i < 3; ++i) {
        auto again = db->lock();
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.error(), "Database mutex poisoned");
    }
    // Both calls go through the same lock and hand its error on unchanged, without adding a prefix
    // of their own.
    EXPECT_EQ(db->status().error(), "Database mutex poisoned");
    EXPECT_EQ(db->create_backup().error(), "Database mutex poisoned");
    // The mutex is free after each refusal: another thread gets the same answer without blocking.
    std::thread other([&] { EXPECT_FALSE(db->lock().ok()); });
    other.join();
}

TEST(DatabaseLock, AnErrorReturnDoesNotPoisonAndHoldersTakeTurns) {
    TempDir tmp;
    auto db = open_ok(tmp.path());
    { auto guard = db->lock(); ASSERT_TRUE(guard.ok()); }
    // A plain int, protected by the database lock alone. If two holders overlapped, increments
    // could be lost and the total fall below 4 times 1000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                // The guard needs a name to live until the end of the pass; an unnamed temporary
                // would release the lock before the increment.
                auto guard = db->lock();
                ++counter;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 4000);
    EXPECT_TRUE(db->lock().ok());
}

TEST(DatabaseCheckpoint, TheFileAloneHoldsEverythingAndABusyDatabaseIsNotWaitedFor) {
    TempDir tmp;
    auto db = open_ok(tmp.path());
    ASSERT_TRUE(db);
    // In write-ahead mode this change first lands in the -wal file, so a copy of the main file
    // made now could miss it.
    exec(*db, "UPDATE student_profiles SET display_name = 'Asha'");
    ASSERT_TRUE(db->checkpoint().ok());
    // A copy of velmoran.db alone, taken while the app still runs (its connection open).
    TempDir copy;
    fs::copy_file(db->db_path(), copy.path() / "velmoran.db");
    // While the connection is open the log file stays, but the checkpoint must have cut it to zero
    // bytes: nothing is left there that the copy lacks.
    EXPECT_EQ(fs::file_size(db->db_path().string() + "-wal"), 0u);
    {
        auto alone = Connection::open((copy.path() / "velmoran.db").string(), 5000);
        ASSERT_TRUE(alone.ok());
        auto names = alone->query_integer("SELECT COUNT(*) FROM student_profiles WHERE display_name = 'Asha'");
        ASSERT_TRUE(names.ok()) << names.error();
        EXPECT_EQ(*names, 1);
    }

    std::promise<void> held;
    std::promise<void> release;
    // The first promise tells the main thread that the lock is taken, the second lets the holder
    // go. Both are declared before the thread so that they outlive it.
    std::thread holder([&] {
        auto guard = db->lock();
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    // A checkpoint that waited for the lock would hang here, as the holder is released only on the
    // next line.
    const auto busy = db->checkpoint();
    release.set_value();
    holder.join();
    // Checked only after the join, because a fatal assertion before it would destroy a thread
    // still running and end the program.
    ASSERT_FALSE(busy.ok());
    EXPECT_EQ(busy.error(), "Failed to checkpoint the database: it is in use");
}

TEST(DatabaseStatus, ReportsTheFreshDatabaseAndCountsUnsyncedItems) {
    TempDir tmp;
    auto db = open_ok(tmp.path());
    auto s = db->status();
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->journalMode, "wal");
    EXPECT_EQ(s->schemaVersion, 3);
    EXPECT_EQ(s->studentCount, 1);
    EXPECT_EQ(s->layoutCount, 3);
    EXPECT_EQ(s->pendingSyncCount, 0);
    EXPECT_GT(s->fileSizeBytes, 0u);
    EXPECT_EQ(s->dbPath, (tmp.path() / "data" / "velmoran.db").string());

    // One item in each status; every one but SYNCED counts as pending, so the answer is 3 of 4.
    exec(*db,
         "INSERT INTO sync_queue (entity_type, entity_id, operation, payload_json, idempotency_key, status) VALUES "
         "('x','1','INSERT','{}','a','PENDING'),('x','2','INSERT','{}','b','IN_FLIGHT'),"
         "('x','3','INSERT','{}','c','FAILED'),('x','4','INSERT','{}','d','SYNCED')");
    EXPECT_EQ(db->status()->pendingSyncCount, 3);

    // Path and file size vary between runs and are matched loosely, while key order and the other
    // values are fixed. The whole text must match, so an added key fails.
    const std::regex form(
        R"(\{"dbPath":".*velmoran\.db","journalMode":"wal","schemaVersion":3,"fileSizeBytes":\d+,)"
        R"("studentCount":1,"layoutCount":3,"pendingSyncCount":3\})");
    EXPECT_TRUE(std::regex_match(db->status()->to_reply_json(), form)) << db->status()->to_reply_json();
}

// The message joins the name of the failing query with SQLite's own text, so the cause can be told
// without a debugger.
TEST(DatabaseStatus, FailingQueryNamesItsStep) {
    TempDir tmp;
    auto db = open_ok(tmp.path());
    exec(*db, "DROP TABLE schema_migrations");
    EXPECT_EQ(db->status().error(), "Failed to query schema_version: no such table: schema_migrations");
}

// The app and the command-line tool write one file. A transaction that reads before it writes must
// wait for the other's write lock like any statement, not fail at once with "database is locked".
TEST(DatabaseTransactions, AReadThenWriteWaitsForAnotherWritersLock) {
    TempDir tmp;
    auto tool = open_ok(tmp.path());
    // With the guest this makes two profiles, so one remains after the deletion.
    exec(*tool, "INSERT INTO student_profiles (id, display_name) VALUES ('second', 'Second')");

    std::promise<void> locked;
    // Plays the other program: it takes the write lock, reports that, and commits 300 ms later.
    // Its connection is its own, so the lock inside Database does not order the two writers; only
    // SQLite's file lock does.
    std::thread app([&] {
        Connection other = raw_connection(tmp.path());
        ASSERT_TRUE(other.execute_batch("BEGIN IMMEDIATE; UPDATE student_profiles SET updated_at = 'x';").ok());
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(other.execute_batch("COMMIT").ok());
    });
    locked.get_future().wait();
    // Counts the profiles, then deletes one.
    const Status deleted = profiles::delete_profile(*tool, "second");
    app.join();
    EXPECT_TRUE(deleted.ok()) << deleted.error();
    EXPECT_EQ(count(*tool, "SELECT COUNT(*) FROM student_profiles"), 1);
    // The other writer marked both profiles before one was deleted. The mark on the remaining one
    // shows that neither change overwrote the other.
    EXPECT_EQ(count(*tool, "SELECT COUNT(*) FROM student_profiles WHERE updated_at = 'x'"), 1);
}

}  // namespace
}  // namespace velmoran::db
