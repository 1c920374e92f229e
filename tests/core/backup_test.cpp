/*
 * Tests backups of the database with real SQLite files in temporary folders. Opening a database
 * also makes its backups folder; create_backup then writes a copy named by the UTC time and prunes
 * the folder to five backups, while a failed copy must leave the earlier ones untouched. Most
 * tests fill the folder first, act, and compare the names left in it. Two of them fork a second
 * process, to cut a copy short or to have two copies written at once. The last tests call
 * prune_backups directly, without a database.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <regex>
#include <set>

#include "db/database.h"
#include "test_support.h"
#include "util/time.h"

namespace velmoran::db {
namespace {

namespace fs = std::filesystem;
using velmoran::testing::TempDir;

// Lists folders as well as files but does not go into them, so a comparison of the whole set also
// notices stray leftovers. The folder must exist, or the iterator throws.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Writes a single byte, which is no database: for pruning, the name is what makes a file a backup.
void touch(const fs::path& p) { std::ofstream(p) << "x"; }

// Enough pages (about 48 MB) that a copy is still being written while the test acts on it.
void add_filler(Database& db) {
    auto conn = Connection::open(db.db_path().string(), 5000);
    ASSERT_TRUE(conn.ok());
    // The recursive query counts from 1 to 3000 and stores 16384 random bytes for each, 49,152,000
    // bytes in all. The test of the killed copy looks for these 3000 rows again.
    ASSERT_TRUE(conn->execute_batch(
                        "CREATE TABLE filler (b BLOB);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                        "INSERT INTO filler SELECT randomblob(16384) FROM n;")
                    .ok());
}

TEST(Backup, WritesACompleteCopyNamedByTheTime) {
    TempDir tmp;
    auto db = std::move(*Database::open(tmp.path()));
    auto path = db->create_backup();
    ASSERT_TRUE(path.ok()) << path.error();
    const fs::path file(*path);
    EXPECT_EQ(file.parent_path(), tmp.path() / "backups");
    EXPECT_TRUE(std::regex_match(file.filename().string(),
                                 std::regex(R"(velmoran-backup-\d{8}-\d{6}-\d{3}\.db)")));
    // 16 characters of prefix, 8 for the date, 6 for the time, 3 for the milliseconds, 2 dashes
    // between them and 3 for the extension make 38.
    EXPECT_EQ(file.filename().string().size(), 38u);
    auto copy = Connection::open(*path, 5000);
    ASSERT_TRUE(copy.ok());
    // The numbers are those of a newly opened database, so the copy has to hold the rows that
    // opening it put in.
    EXPECT_EQ(*copy->query_integer("SELECT COUNT(*) FROM schema_migrations"), 3);
    EXPECT_EQ(*copy->query_integer("SELECT COUNT(*) FROM student_profiles"), 1);
    EXPECT_EQ(*copy->query_integer("SELECT COUNT(*) FROM keyboard_layouts"), 3);
}

TEST(Backup, KeepsTheFiveNewestAndLeavesOtherFilesAlone) {
    TempDir tmp;
    auto db = std::move(*Database::open(tmp.path()));
    const fs::path dir = tmp.path() / "backups";
    // Six old backups and the new one make seven; keeping five means that 000 and 001 go and 002
    // is the oldest left.
    for (const char* old : {"velmoran-backup-20200101-000000-000.db", "velmoran-backup-20200101-000000-001.db",
                            "velmoran-backup-20200101-000000-002.db", "velmoran-backup-20200101-000000-003.db",
                            "velmoran-backup-20200101-000000-004.db", "velmoran-backup-20200101-000000-005.db"}) {
        touch(dir / old);
    }
    // Neither of these counts: another case, another extension, and a folder named like a backup.
    touch(dir / "VELMORAN-BACKUP-20000101-000000-000.db");
    touch(dir / "velmoran-backup-20000101-000000-000.sqlite");
    // Its date is older than all the others, so it would be among the first to go if folders
    // counted.
    fs::create_directory(dir / "velmoran-backup-19990101-000000-000.db");
    // Ending like an unfinished copy of ours is not enough to be cleared away as one.
    touch(dir / "notes.db.part");
    touch(dir / "notes.db.part-journal");

    auto path = db->create_backup();
    ASSERT_TRUE(path.ok()) << path.error();
    const auto names = names_in(dir);
    EXPECT_EQ(names.count("velmoran-backup-20200101-000000-000.db"), 0u);
    EXPECT_EQ(names.count("velmoran-backup-20200101-000000-001.db"), 0u);
    EXPECT_EQ(names.count("velmoran-backup-20200101-000000-002.db"), 1u);
    EXPECT_EQ(names.count(fs::path(*path).filename().string()), 1u);
    EXPECT_EQ(names.count("VELMORAN-BACKUP-20000101-000000-000.db"), 1u);
    EXPECT_EQ(names.count("velmoran-backup-20000101-000000-000.sqlite"), 1u);
    EXPECT_EQ(names.count("velmoran-backup-19990101-000000-000.db"), 1u);
    EXPECT_EQ(names.count("notes.db.part"), 1u);
    EXPECT_EQ(names.count("notes.db.part-journal"), 1u);
    // Five backups, plus the five entries that are not backups: two files with near-miss names,
    // the folder and the two part files.
    EXPECT_EQ(names.size(), 5u + 5u);
}

TEST(Backup, NewBackupSurvivesWhenItsNameSortsFirst) {
    // The clock was set back: every older backup sorts after the new one.
    TempDir tmp;
    auto db = std::move(*Database::open(tmp.path()));
    const fs::path dir = tmp.path() / "backups";
    // Already at the limit, with names far in the future. Plain deletion by name would remove the
    // new backup, the only one from today.
    for (int i = 0; i < 5; ++i) touch(dir / ("velmoran-backup-29990101-000000-00" + std::to_string(i) + ".db"));
    auto path = db->create_backup();
    ASSERT_TRUE(path.ok());
    const auto names = names_in(dir);
    // The new file takes one of the five places, so just one old backup has to make room: 000, the
    // lowest of them.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(names.count(fs::path(*path).filename().string()), 1u);
    EXPECT_EQ(names.count("velmoran-backup-29990101-000000-000.db"), 0u);
}

// A clock set back, or two backups within one millisecond, can give a name that is already taken: the
// copy fails rather than replace that file, and nothing is pruned.
TEST(Backup, NameAlreadyTakenFailsAndLeavesThatFileAlone) {
    TempDir tmp;
    auto db = std::move(*Database::open(tmp.path()));
    const fs::path dir = tmp.path() / "backups";
    // The clock cannot be set from here, so every name of the next few seconds is taken instead.
    const timespec now = util::now_realtime();
    // Whole milliseconds, matching the resolution of the names; the loop then covers 5000 of them,
    // so the backup below must choose its name within five seconds.
    const int64_t start_ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    std::set<std::string> taken;
    for (int64_t ms = start_ms; ms < start_ms + 5000; ++ms) {
        // Turns milliseconds back into seconds and nanoseconds: a remainder of 7 becomes 7,000,000
        // ns, which the name shows as 007.
        const timespec at{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
        const std::string name = "velmoran-backup-" + util::compact_utc_millis(at) + ".db";
        touch(dir / name);
        taken.insert(name);
    }

    auto path = db->create_backup();
    ASSERT_FALSE(path.ok()) << *path;
    EXPECT_EQ(path.error().rfind("Failed to create SQLite backup: ", 0), 0u) << path.error();
    // The sets must be equal: no unfinished copy was left behind, and nothing was pruned although
    // far more than five names are there.
    EXPECT_EQ(names_in(dir), taken);
    // Still the one byte that touch wrote, so no file was overwritten or emptied.
    for (const auto& name : taken) ASSERT_EQ(fs::file_size(dir / name), 1u) << name;
}

TEST(Backup, MissingFolderFailsAndIsNotCreatedAgain) {
    TempDir tmp;
    auto db = std::move(*Database::open(tmp.path()));
    // Has to come after the open, which makes the folder.
    fs::remove_all(tmp.path() / "backups");
    auto path = db->create_backup();
    ASSERT_FALSE(path.ok());
    EXPECT_EQ(path.error().rfind("Failed to create SQLite backup: ", 0), 0u) << path.error();
    EXPECT_FALSE(fs::exists(tmp.path() / "backups"));
}

TEST(Backup, FailedCopyLeavesNoFileToCountAsABackup) {
    TempDir tmp;
    fs::path db_file;
    int64_t page_size = 0;
    int64_t root_page = 0;
    {
        auto db = std::move(*Database::open(tmp.path()));
        db_file = db->db_path();
    }
    {
        auto conn = Connection::open(db_file.string(), 5000);
        ASSERT_TRUE(conn.ok());
        page_size = *conn->query_integer("PRAGMA page_size");
        root_page = *conn->query_integer("SELECT rootpage FROM sqlite_master WHERE name = 'typing_test_results'");
        // Moves all changes from the write-ahead log into the main file and empties the log. A
        // page still in the log would be read from there, and the damage below would go unnoticed.
        ASSERT_TRUE(conn->execute_batch("PRAGMA wal_checkpoint(TRUNCATE);").ok());
    }
    // Damage a table that opening the database does not read, so that only the copy trips over it.
    {
        std::fstream file(db_file, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite counts pages from 1, so page 5 of 4096 bytes starts at offset 4 * 4096 = 16384.
        file.seekp((root_page - 1) * page_size);
        const std::string garbage(static_cast<size_t>(page_size), '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    auto db = Database::open(tmp.path());
    ASSERT_TRUE(db.ok()) << db.error();
    const fs::path dir = tmp.path() / "backups";
    for (int i = 0; i < 5; ++i) touch(dir / ("velmoran-backup-20200101-000000-00" + std::to_string(i) + ".db"));

    // The second attempt meets whatever the first left behind; a leftover that counted as a backup
    // would push out a real one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto path = (*db)->create_backup();
        ASSERT_FALSE(path.ok());
        EXPECT_EQ(path.error().rfind("Failed to create SQLite backup: ", 0), 0u) << path.error();
    }
    const auto names = names_in(dir);
    // The folder was full before, so five names with the oldest still among them show that failed
    // copies neither add nor prune.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(names.count("velmoran-backup-20200101-000000-000.db"), 1u);
}

TEST(Backup, CopyCutShortNeverCountsAsABackup) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "backups";
    {
        // The block closes this database before the fork further down: an open SQLite connection
        // must not be carried into a child process.
        auto db = std::move(*Database::open(tmp.path()));
        add_filler(*db);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(db->create_backup().ok());
            // Names differ only by the millisecond, and a name already taken makes the backup
            // fail, so two backups in a row need a short gap.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    const size_t before = names_in(dir).size();

    // The app killed while it copies: the child is killed as soon as its copy appears in the folder.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto db = Database::open(tmp.path());
        if (db.ok()) (void)(*db)->create_backup();
        // The child must not return into the test runner, where it would carry on with the
        // remaining tests.
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the number of files to change, which happens once the child's copy appears beside
    // the five. The deadline keeps a child that never gets there from hanging the test.
    while (names_in(dir).size() == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped, its locks on the database are gone too and the folder no longer
    // changes under the checks.
    waitpid(child, &status, 0);

    auto db = std::move(*Database::open(tmp.path()));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto path = db->create_backup();
    ASSERT_TRUE(path.ok()) << path.error();
    // Five backups, each a whole database, and nothing else.
    const auto names = names_in(dir);
    // The cut-off copy has to be cleared away and the oldest backup pruned for the new one, which
    // brings the count back to five.
    EXPECT_EQ(names.size(), 5u);
    for (const auto& name : names) {
        auto copy = Connection::open((dir / name).string(), 5000);
        ASSERT_TRUE(copy.ok()) << name;
        // Opening alone would not show a torn file; counting the rows reads the table and gives an
        // error or a wrong number if part of it is missing.
        auto rows = copy->query_integer("SELECT COUNT(*) FROM filler");
        ASSERT_TRUE(rows.ok()) << name << ": " << rows.error();
        EXPECT_EQ(*rows, 3000) << name;
    }
}

TEST(Backup, ACopyAnotherProcessIsWritingIsNotALeftover) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "backups";
    {
        auto db = std::move(*Database::open(tmp.path()));
        add_filler(*db);
    }
    // A second process of the app on the same folder, still copying when this one starts its backup.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto db = Database::open(tmp.path());
        // The exit code is the only word the parent gets from the child: 0 if both the open and
        // the backup worked, otherwise 1.
        _exit(db.ok() && (*db)->create_backup().ok() ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (names_in(dir).empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();

    auto db = std::move(*Database::open(tmp.path()));
    // Starts while the child's unfinished file is in the folder. Clearing that file away as a
    // leftover would make the child's backup fail, which its exit code would show.
    auto path = db->create_backup();
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's backup failed";
    const auto names = names_in(dir);
    EXPECT_EQ(names.size(), 2u);
    // Both copies have their final names, so no part file or journal remains.
    for (const auto& name : names) EXPECT_TRUE(name.ends_with(".db")) << name;
}

TEST(Backup, PruneNeverDeletesTheFileJustWritten) {
    TempDir tmp;
    // Makes eight names, ending in 00 to 07. The one passed as just written is 00, which sorts
    // first and would be the first to go by age.
    for (int i = 0; i < 8; ++i) touch(tmp.path() / ("velmoran-backup-2020010" + std::to_string(i) + ".db"));
    const fs::path fresh = tmp.path() / "velmoran-backup-20200100.db";
    prune_backups(tmp.path(), fresh, 5);
    const auto names = names_in(tmp.path());
    // Three of the eight are removed; the protected file takes one place and the other four go to
    // other names, 07 among them.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(names.count("velmoran-backup-20200100.db"), 1u);
    EXPECT_EQ(names.count("velmoran-backup-20200107.db"), 1u);
}

// Backups stamped later than the one just written come from a clock that ran ahead. When there are
// too many, these go first, lowest stamp first; after them the oldest of the rest.
TEST(Backup, PruneDropsNamesFromAClockThatRanAheadFirst) {
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> written;  // one after the other, each pruned to five
        std::set<std::string> kept;
    };
    // Dates stand for whole stamps; a name with letters stands for a copy the user named.
    const auto name = [](const std::string& stamp) {
        // A stamp of digits alone gets a fixed time added and so has the form of a real backup
        // name. Anything else, such as keep-before-exam, stays as it is and does not read as a
        // time.
        const bool date = stamp.find_first_not_of("0123456789") == std::string::npos;
        return "velmoran-backup-" + stamp + (date ? "-120000-000" : "") + ".db";
    };
    // In the third case, writing 20261215 makes six files and drops 20270101, the only one ahead.
    // Writing 20261216 finds none ahead and drops 20261201. In the second case all five old ones
    // are ahead, so the two writes drop 20270101 and 20270102. In the last case 20270101 goes and
    // the user's own name stays, though it too sorts after the new file.
    const std::vector<Case> cases = {
        {{"20261210", "20261211", "20261212", "20261213", "20261214"}, {"20261215"},
         {"20261211", "20261212", "20261213", "20261214", "20261215"}},
        {{"20270101", "20270102", "20270103", "20270104", "20270105"}, {"20261215", "20261216"},
         {"20270103", "20270104", "20270105", "20261215", "20261216"}},
        {{"20261201", "20261202", "20270101", "20261203", "20261204"}, {"20261215", "20261216"},
         {"20261202", "20261203", "20261204", "20261215", "20261216"}},
        // A copy kept under the user's own name sorts after every stamp and stays, as before the clock rule.
        {{"20261210", "20261211", "20261212", "20261213", "keep-before-exam"}, {"20261215"},
         {"20261211", "20261212", "20261213", "keep-before-exam", "20261215"}},
        {{"20270101", "20261211", "20261212", "20261213", "keep-before-exam"}, {"20261215"},
         {"20261211", "20261212", "20261213", "keep-before-exam", "20261215"}},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        for (const auto& stamp : c.before) touch(tmp.path() / name(stamp));
        for (const auto& stamp : c.written) {
            // The file must be there before pruning, as in a real backup: it counts as one of the
            // five.
            touch(tmp.path() / name(stamp));
            prune_backups(tmp.path(), tmp.path() / name(stamp), 5);
        }
        std::set<std::string> expected;
        for (const auto& stamp : c.kept) expected.insert(name(stamp));
        EXPECT_EQ(names_in(tmp.path()), expected) << c.before.front() << " then " << c.written.front();
    }
}

}  // namespace
}  // namespace velmoran::db
