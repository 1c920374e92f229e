// Saving a practice run through the dispatcher against the floor of a bare insert and commit of the
// same row with the same settings (WAL, synchronous FULL: one fsync per commit), and the listing
// of one student's newest runs with 100,000 runs of other students in the table.
// The database lives under $VELMORAN_BENCH_DIR, else the system's temporary folder.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/dispatch.h"
#include "db/database.h"
#include "util/uuid.h"

namespace {

namespace fs = std::filesystem;
using velmoran::commands::AppContext;
using velmoran::commands::dispatch;
using velmoran::db::Database;
using velmoran::db::Transaction;

// Gives each benchmark call a throwaway database, a context for dispatch and the id of a student
// profile that a newly opened database already holds. The two save benchmarks store the same
// figures by different routes, one as JSON through dispatch and one as a prepared statement. The
// listing benchmark fills the table first and releases its lock before it calls dispatch. Setup is
// outside the timed loops.
class Scratch {
  public:
    Scratch() {
        const char* base = std::getenv("VELMORAN_BENCH_DIR");
        // mkdtemp replaces the six X characters in place, so this must be a writable string that
        // ends with them.
        std::string pattern =
            ((base != nullptr ? fs::path(base) : fs::temp_directory_path()) / "velmoran-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        auto opened = Database::open(path_);
        if (!opened) std::abort();
        db_ = std::move(*opened);
        app_.database = db_.get();
        auto guard = db_->lock();
        auto stmt = guard->conn().prepare("SELECT id FROM student_profiles");
        student_ = *stmt->single_row()->text(0);
    }
    ~Scratch() {
        // The database must close before its folder is deleted. Left to the member destructors, it
        // would close only after this body had removed the files.
        db_.reset();
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // process from a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    Database& db() { return *db_; }
    AppContext& app() { return app_; }
    const std::string& student() const { return student_; }

  private:
    fs::path path_;
    std::unique_ptr<Database> db_;
    // Holds a plain pointer to the object that db_ owns, so it is usable only as long as db_ is
    // set.
    AppContext app_;
    std::string student_;
};

// The id is spliced in without JSON escaping, so it must contain no quotes or backslashes. The
// figures have to stay equal to the constants in kInsertRun, or the two save benchmarks no longer
// store the same run.
std::string save_args(const std::string& student) {
    return R"({"input":{"studentId":")" + student +
           R"(","lessonId":null,"layoutId":"layout-en-qwerty","startedAt":"2026-03-01T10:00:00Z","durationSec":60,)"
           R"("grossWpm":41.5,"netWpm":40,"accuracy":97.25,"keystrokesTotal":220,"errorsUncorrected":1,)"
           R"("errorsCorrected":3}})";
}

// Only the run id, the student and the start time are bound; the NULL lesson matches the null
// lessonId in save_args.
constexpr const char* kInsertRun =
    "INSERT INTO practice_sessions (id, student_id, lesson_id, layout_id, started_at, duration_sec, "
    "gross_wpm, "
    "net_wpm, accuracy, keystrokes_total, errors_uncorrected, errors_corrected, sync_status) "
    "VALUES (?1, ?2, NULL, 'layout-en-qwerty', ?3, 60, 41.5, 40.0, 97.25, 220, 1, 3, 'pending')";

void BM_SaveThroughDispatcher(benchmark::State& state) {
    Scratch scratch;
    const std::string args = save_args(scratch.student());
    for (auto _ : state) {
        auto reply = dispatch(scratch.app(), "save_practice_session", args);
        if (!reply.ok) state.SkipWithError(reply.body.c_str());
        benchmark::DoNotOptimize(reply.body);
    }
}
BENCHMARK(BM_SaveThroughDispatcher)->Unit(benchmark::kMicrosecond);

// The floor: one prepared insert of the same row, each in its own committed transaction.
void BM_BareInsertCommit(benchmark::State& state) {
    Scratch scratch;
    auto guard = scratch.db().lock();
    const auto& conn = guard->conn();
    auto insert = conn.prepare(kInsertRun);
    if (!insert) return state.SkipWithError(insert.error().c_str());
    for (auto _ : state) {
        auto tx = Transaction::begin(conn);
        insert->bind(1, velmoran::util::new_uuid_v4())
            .bind(2, scratch.student())
            .bind(3, "2026-03-01T10:00:00Z");
        if (auto done = insert->run(); !done) state.SkipWithError(done.error().c_str());
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // must come before the next pass binds again.
        insert->reset();
        if (!tx || !tx->commit()) state.SkipWithError("commit");
    }
}
BENCHMARK(BM_BareInsertCommit)->Unit(benchmark::kMicrosecond);

// state.range(0) runs of other students (1,000 of them), plus 60 runs of the student listed.
void BM_ListRecentPracticeSessions(benchmark::State& state) {
    Scratch scratch;
    {
        auto guard = scratch.db().lock();
        const auto& conn = guard->conn();
        (void)conn.execute_batch("BEGIN");
        auto student = conn.prepare("INSERT INTO student_profiles (id, display_name) VALUES (?1, 'Other')");
        auto run = conn.prepare(kInsertRun);
        const int64_t others = state.range(0);
        // With an argument of 0 no other students are added. With 100,000 each of the 1,000 gets
        // 100 runs, because i % 1000 below deals them out in turn.
        for (int64_t s = 0; s < 1000 && others > 0; ++s) {
            student->bind(1, "other-" + std::to_string(s));
            (void)student->run();
            student->reset();
        }
        // The last 60 rows belong to the listed student. With 100,000 others, i = 100,059 is the
        // final one and starts at 2026-04-16T10:39:00Z; days stop at 28 so that the date exists in
        // every month.
        for (int64_t i = 0; i < others + 60; ++i) {
            char started[32];
            std::snprintf(started, sizeof started, "2026-%02d-%02dT10:%02d:00Z", static_cast<int>(i % 12 + 1),
                          static_cast<int>(i % 28 + 1), static_cast<int>(i % 60));
            run->bind(1, velmoran::util::new_uuid_v4())
                .bind(2, i < others ? "other-" + std::to_string(i % 1000) : scratch.student())
                .bind(3, std::string(started));
            (void)run->run();
            run->reset();
        }
        (void)conn.execute_batch("COMMIT; ANALYZE;");
    }
    const std::string args = R"({"studentId":")" + scratch.student() + R"(","limit":10})";
    for (auto _ : state) {
        auto reply = dispatch(scratch.app(), "list_recent_practice_sessions", args);
        if (!reply.ok) state.SkipWithError(reply.body.c_str());
        benchmark::DoNotOptimize(reply.body);
    }
}
BENCHMARK(BM_ListRecentPracticeSessions)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
