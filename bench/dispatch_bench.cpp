// One db_status call through the dispatcher (JSON in, JSON out) against the same five queries run
// directly on the connection.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "commands/dispatch.h"
#include "db/database.h"

namespace velmoran {
namespace {

// Each benchmark opens its own database in a temporary folder before its loop. The first sends the
// command through dispatch with a context that borrows the database by plain pointer; the second
// prepares and reads the statements itself on a connection it keeps locked throughout.
void BM_DbStatusThroughDispatcher(benchmark::State& state) {
    bench::TempDir tmp;
    auto db = std::move(*db::Database::open(tmp.path()));
    commands::AppContext app;
    app.database = db.get();
    for (auto _ : state) {
        auto reply = commands::dispatch(app, "db_status", "{}");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_DbStatusThroughDispatcher);

void BM_DbStatusQueriesDirect(benchmark::State& state) {
    bench::TempDir tmp;
    auto db = std::move(*db::Database::open(tmp.path()));
    // Taken once outside the loop, so the direct figure contains no locking.
    auto guard = db->lock();
    const auto& conn = guard->conn();
    for (auto _ : state) {
        // Prepared inside the loop, so the prepare call counts towards the figure too.
        auto mode = conn.prepare("PRAGMA journal_mode;");
        auto row = mode->single_row();
        benchmark::DoNotOptimize(row->text(0));
        for (const char* sql : {"SELECT COALESCE(MAX(version), 0) FROM schema_migrations;",
                                "SELECT COUNT(*) FROM student_profiles;", "SELECT COUNT(*) FROM keyboard_layouts;",
                                "SELECT COUNT(*) FROM sync_queue WHERE status != 'SYNCED';"}) {
            benchmark::DoNotOptimize(conn.query_integer(sql));
        }
    }
}
BENCHMARK(BM_DbStatusQueriesDirect);

}  // namespace
}  // namespace velmoran
