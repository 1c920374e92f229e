// The dispatcher over a temporary database: the input is a command name, a line feed and the
// argument text (no line feed: a name with "{}"). Every reply, value or error, is one JSON value in
// UTF-8, an error a JSON string. The database goes back to its freshly opened state before each
// input, so an input that fails does so on its own.
//
// Commands that reach the network or the desktop's credential store are not run; the handler for
// web addresses is a stand-in that opens nothing.

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "commands/dispatch.h"
#include "db/database.h"
#include "fuzz_support.h"
#include "json/parse.h"

using namespace velmoran;

namespace {

constexpr std::string_view kNotRun[] = {"check_app_updates", "cloud_auth_status", "cloud_login",
                                        "cloud_register",    "cloud_logout",      "trigger_sync_now"};

const std::pair<const char*, const char*> kSetUp[] = {
    {"save_practice_session",
     R"({"input":{"studentId":"fuzz-student","layoutId":"layout-en-qwerty","startedAt":"2026-03-01T10:00:00Z",)"
     R"("durationSec":60,"grossWpm":41.5,"netWpm":40,"accuracy":97.25,"keystrokesTotal":220,)"
     R"("errorsUncorrected":1,"errorsCorrected":3}})"},
    {"save_typing_test_result",
     R"({"input":{"studentId":"fuzz-student","passageId":"passage-en-office","layoutId":"layout-en-qwerty",)"
     R"("startedAt":"2026-03-01T09:15:02.123Z","durationSec":120,"grossWpm":44.5,"netWpm":41.25,"cpm":206.25,)"
     R"("accuracy":96.5,"charsCorrect":410,"charsIncorrect":7,"backspaceCount":12,"passed":true}})"},
    {"record_lesson_attempt",
     R"({"input":{"studentId":"fuzz-student","lessonId":"lesson-en-01","layoutId":"layout-en-qwerty",)"
     R"("startedAt":"2026-03-01T10:00:00Z","durationSec":60,"grossWpm":40,"netWpm":30.0,"accuracy":95.0,)"
     R"("keystrokesTotal":200,"errorsUncorrected":1,"errorsCorrected":2}})"},
};

struct Fixture {
    std::filesystem::path dir;
    std::unique_ptr<db::Database> db;
    sqlite3* pristine = nullptr;  // the freshly opened database, in memory
    sqlite3_int64 changes_at_reset = -1;
    commands::AppContext app;
};

Fixture* fixture = nullptr;

void remove_dir() {
    if (fixture == nullptr) return;
    fixture->db.reset();
    std::error_code ec;
    std::filesystem::remove_all(fixture->dir, ec);
}

// Copies every page of `from` into `to`; false on any failure.
bool copy_database(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (backup == nullptr) return false;
    const int stepped = sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup) == SQLITE_OK && stepped == SQLITE_DONE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed where there is such a folder: the database syncs on every commit.
    std::filesystem::path base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "velmoran-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    fixture = new Fixture;
    fixture->dir = pattern;
    std::atexit(remove_dir);
    auto opened = db::Database::open(fixture->dir);
    fuzz::require(opened.ok(), "the database opens", opened.ok() ? "" : opened.error());
    fixture->db = std::move(*opened);
    fixture->app.database = fixture->db.get();
    fixture->app.open_url = [](const std::string&) -> Status { return {}; };
    const std::filesystem::path dir = fixture->dir;
    fixture->app.data_dir = [dir] { return Result<std::filesystem::path>(dir); };

    // A student with a known id and a record of each kind, so that the seeds reach the lists, the
    // summary and the deletions with something to work on.
    {
        auto guard = fixture->db->lock();
        fuzz::require(guard.ok() && guard->conn()
                                        .execute_batch("INSERT INTO student_profiles (id, display_name) "
                                                       "VALUES ('fuzz-student', 'Fuzz Student')")
                                        .ok(),
                      "the student is added");
    }
    for (const auto& [command, args] : kSetUp) {
        const commands::Reply reply = commands::dispatch(fixture->app, command, args);
        fuzz::require(reply.ok, "the set-up command runs", reply.body);
    }

    fuzz::require(sqlite3_open(":memory:", &fixture->pristine) == SQLITE_OK, "the pristine copy opens");
    {
        auto guard = fixture->db->lock();
        fuzz::require(guard.ok() && copy_database(guard->conn().raw(), fixture->pristine), "the pristine copy is taken");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t line_end = input.find('\n');
    const std::string_view name = input.substr(0, line_end);
    const std::string_view args = line_end == std::string_view::npos ? "{}" : input.substr(line_end + 1);
    for (const std::string_view skipped : kNotRun) {
        if (name == skipped) return 0;
    }

    {
        // Only a database that the last input changed is copied back: most inputs change nothing.
        auto guard = fixture->db->lock();
        fuzz::require(guard.ok(), "the database is free");
        sqlite3* conn = guard->conn().raw();
        if (sqlite3_total_changes64(conn) != fixture->changes_at_reset) {
            fuzz::require(copy_database(fixture->pristine, conn), "the database is reset");
            fixture->changes_at_reset = sqlite3_total_changes64(conn);
        }
    }
    const commands::Reply reply = commands::dispatch(fixture->app, name, args);
    fuzz::require(util::is_valid_utf8(reply.body), "a reply is UTF-8", reply.body);
    json::Value value;
    json::ParseError error;
    fuzz::require(json::parse(reply.body, value, error), "a reply is one JSON value", reply.body);
    if (!reply.ok) fuzz::require(value.is_string(), "an error reply is a JSON string", reply.body);
    return 0;
}
