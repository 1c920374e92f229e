// get_student_progress_summary for one student, alone in the database and beside 50 other
// students with 100,000 practice sessions and 20,000 test results between them. The two times
// should stay close: every per-student query must go through a student index. The query plans
// are printed once before the runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "reports/reports.h"

namespace {

using velmoran::db::Connection;
using velmoran::db::Database;

// Fills a database for one known student, with or without neighbours, and times the progress
// summary of that student. make_db does the filling through the small insert helpers, and a failed
// step there ends the process through check, since figures from a half-filled database would mean
// nothing. summary_benchmark builds each of its two databases on first use and keeps it for later
// calls. For the crowded one it also has print_plans write the query plans to standard error
// before timing starts.
constexpr const char* kStudent = "bench-student";

// Owns the folder and the database inside it. The database is closed first, and a failure to
// delete the folder is ignored.
struct BenchDb {
    std::filesystem::path folder;
    std::unique_ptr<Database> db;
    ~BenchDb() {
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "benchmark setup failed: %s\n", what.c_str());
        std::exit(1);
    }
}

void run(const Connection& conn, const std::string& sql) {
    auto s = conn.execute_batch(sql);
    // The message is built even when the batch succeeded, so the condition keeps error() from
    // being called on a good result.
    check(s.ok(), sql + (s.ok() ? "" : ": " + s.error()));
}

// Runs the statement once with each row of texts bound to ?1, ?2, ...
void insert_rows(const Connection& conn, std::string_view sql,
                 const std::vector<std::vector<std::string>>& rows) {
    auto stmt = conn.prepare(sql);
    check(stmt.ok(), std::string(sql));
    for (const auto& row : rows) {
        // SQL parameters count from 1 and the row's texts from 0.
        for (size_t i = 0; i < row.size(); ++i) stmt->bind(static_cast<int>(i + 1), row[i]);
        auto done = stmt->run();
        check(done.ok(), std::string(sql) + (done.ok() ? "" : ": " + done.error()));
        stmt->reset();
    }
}

// The SQL names ?1 twice, so the single bound value serves as both id and display name.
void add_student(const Connection& conn, const std::string& id) {
    insert_rows(conn, "INSERT INTO student_profiles (id, display_name) VALUES (?1, ?1)", {{id}});
}

// Progress rows "<prefix><l>" of the student for lessons l0 .. l<count - 1>, completed where
// `completed(l)` holds and in progress elsewhere.
void add_progress(const Connection& conn, const std::string& student, const std::string& prefix, int count,
                  bool (*completed)(int)) {
    std::vector<std::vector<std::string>> rows;
    for (int l = 0; l < count; ++l) {
        rows.push_back({prefix + std::to_string(l), student, "l" + std::to_string(l),
                        completed(l) ? "completed" : "in_progress"});
    }
    insert_rows(conn,
                "INSERT INTO lesson_progress (id, student_id, lesson_id, status) VALUES (?1, ?2, ?3, ?4)",
                rows);
}

// `sessions` practice sessions, `tests` results and a few lesson rows for one student.
void add_records(const Connection& conn, const std::string& student, int sessions, int tests) {
    auto practice = conn.prepare(
        "INSERT INTO practice_sessions (id, student_id, layout_id, started_at, duration_sec, gross_wpm, "
        "net_wpm, "
        "accuracy, keystrokes_total, errors_uncorrected) VALUES (?1, ?2, 'layout-en-qwerty', ?3, 60, 40, ?4, "
        "?5, "
        "300, 2)");
    check(practice.ok(), "prepare practice");
    for (int i = 0; i < sessions; ++i) {
        char started[40];
        // For i = 125 this gives 2025-06-14T02:05:00.000Z: month 1 + 5, day 1 + 13, hour 2, minute
        // 5. The combination does not repeat within the 2,000 sessions given to one student.
        std::snprintf(started, sizeof started, "2025-%02d-%02dT%02d:%02d:00.000Z", 1 + i % 12, 1 + i % 28,
                      i / 60 % 24, i % 60);
        practice->bind(1, student + "-p" + std::to_string(i))
            .bind(2, student)
            .bind(3, started)
            .bind(4, 20.0 + i % 40)
            .bind(5, 90.0 + i % 10);
        check(practice->run().ok(), "insert practice");
        practice->reset();
    }
    auto result = conn.prepare(
        "INSERT INTO typing_test_results (id, student_id, layout_id, started_at, completed_at, duration_sec, "
        "gross_wpm, net_wpm, cpm, accuracy, chars_correct, chars_incorrect, passed) VALUES (?1, ?2, "
        "'layout-en-qwerty', 's', ?3, 300, 40, ?4, 190, ?5, 900, 9, ?6)");
    check(result.ok(), "prepare result");
    // Every third test fails, starting with the first: of 40 tests, numbers 0, 3, up to 39 make 14
    // failures and leave 26 passes.
    for (int i = 0; i < tests; ++i) {
        char completed[40];
        // These times have a one-digit fraction and a numeric offset, while the practice sessions
        // use three digits and Z, so the data holds both forms.
        std::snprintf(completed, sizeof completed, "2025-%02d-%02dT%02d:%02d:30.5+00:00", 1 + i % 12,
                      1 + i % 28, i / 60 % 24, i % 60);
        result->bind(1, student + "-t" + std::to_string(i))
            .bind(2, student)
            .bind(3, completed)
            .bind(4, 25.0 + i % 30)
            .bind(5, 92.0 + i % 8)
            .bind(6, i % 3 != 0);
        check(result->run().ok(), "insert result");
        result->reset();
    }
}

// The measured student gets the same rows in both variants, so a difference in time comes from the
// neighbours: 50 students with 2,000 sessions and 400 results each.
std::unique_ptr<BenchDb> make_db(bool crowded) {
    auto bench = std::make_unique<BenchDb>();
    std::string pattern = (std::filesystem::temp_directory_path() / "velmoran-bench-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    bench->folder = pattern;
    auto opened = Database::open(bench->folder);
    check(opened.ok(), opened.ok() ? "" : opened.error());
    bench->db = std::move(*opened);

    auto guard = bench->db->lock();
    const Connection& conn = guard->conn();
    // One transaction around the whole fill spares a separate commit for each insert.
    run(conn, "BEGIN");
    run(conn,
        "INSERT INTO courses (id, code, title, language, layout_code) VALUES ('c', 'c', 'C', 'en', 'en')");
    std::vector<std::vector<std::string>> lessons;
    // Lessons l0 to l63 cover the ids that add_progress refers to, which reach l19 for the
    // measured student and l31 for the others.
    for (int i = 0; i < 64; ++i) lessons.push_back({"l" + std::to_string(i)});
    insert_rows(conn, "INSERT INTO lessons (id, course_id, title, content_text) VALUES (?1, 'c', 'L', 'x')",
                lessons);
    add_student(conn, kStudent);
    add_records(conn, kStudent, 200, 40);
    add_progress(conn, kStudent, "lp", 20, [](int) { return true; });
    if (crowded) {
        for (int s = 0; s < 50; ++s) {
            const std::string other = "other-" + std::to_string(s);
            add_student(conn, other);
            add_records(conn, other, 2000, 400);
            // The odd lessons are completed, 16 of the 32. The lambda must capture nothing,
            // because add_progress takes a plain function pointer.
            add_progress(conn, other, other + "-lp", 32, [](int l) { return l % 2 == 1; });
        }
    }
    run(conn, "COMMIT");
    // Run after the rows are in, so that SQLite's planner has statistics on the real table sizes
    // when it picks an index.
    run(conn, "ANALYZE");
    return bench;
}

// For a statement trace event SQLite passes the prepared statement as the third argument.
// sqlite3_sql returns its text with the parameters unexpanded, so the set keeps one copy however
// often it runs, and the text can be prepared again.
int collect_sql(unsigned, void* ctx, void* stmt, void*) {
    static_cast<std::set<std::string>*>(ctx)->insert(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
    return 0;
}

// Runs the summary once with statement tracing on and prints the plan of every statement it ran.
void print_plans(Database& db) {
    std::set<std::string> statements;
    {
        auto guard = db.lock();
        sqlite3_trace_v2(guard->conn().raw(), SQLITE_TRACE_STMT, collect_sql, &statements);
    }
    check(velmoran::reports::get_progress_summary(db, kStudent).ok(), "summary");
    auto guard = db.lock();
    const Connection& conn = guard->conn();
    // The callback writes to the local set, so tracing must be off before this function returns.
    sqlite3_trace_v2(conn.raw(), 0, nullptr, nullptr);
    for (const std::string& sql : statements) {
        std::fprintf(stderr, "%s\n", sql.c_str());
        auto plan = conn.prepare("EXPLAIN QUERY PLAN " + sql);
        check(plan.ok(), "explain");
        // Only ?1 receives the student; SQLite treats further parameters left unbound as NULL. In
        // the plan rows, column 3 is the readable description of the step.
        if (sqlite3_bind_parameter_count(plan->raw()) > 0) plan->bind(1, kStudent);
        while (*plan->step()) std::fprintf(stderr, "    %s\n", plan->row().text(3)->c_str());
    }
}

void summary_benchmark(benchmark::State& state, bool crowded) {
    // Google Benchmark may call the function several times while it settles on an iteration count.
    // The static array lets those calls share one filled database, and its folder is deleted at
    // normal exit.
    static std::unique_ptr<BenchDb> dbs[2];
    auto& bench = dbs[crowded ? 1 : 0];
    if (!bench) {
        bench = make_db(crowded);
        if (crowded) print_plans(*bench->db);
    }
    for (auto _ : state) {
        auto summary = velmoran::reports::get_progress_summary(*bench->db, kStudent);
        // The student has 40 results in both databases, so another total means that rows were
        // missed or that those of other students were counted.
        if (!summary.ok() || summary->totalTests != 40) state.SkipWithError("unexpected summary");
        benchmark::DoNotOptimize(summary);
    }
}

void BM_SummaryAlone(benchmark::State& state) { summary_benchmark(state, false); }
void BM_SummaryAmong50Students(benchmark::State& state) { summary_benchmark(state, true); }

BENCHMARK(BM_SummaryAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SummaryAmong50Students)->Unit(benchmark::kMicrosecond);

}  // namespace
