// Opening an existing database (the start-up cost on every launch) and backing up a database
// that holds 100,000 outbox rows.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "db/database.h"

namespace velmoran {
namespace {

// Both benchmarks build their own database in a temporary folder before the timed loop, so that
// work is not measured. The open benchmark opens and closes the folder once beforehand, so each
// timed open finds a database already there. The backup benchmark fills sync_queue, then times
// create_backup alone.
void BM_OpenExistingDatabase(benchmark::State& state) {
    bench::TempDir tmp;
    { auto first = db::Database::open(tmp.path()); }
    for (auto _ : state) {
        // The result is destroyed at the end of each iteration, so the time covers closing as well
        // as opening.
        auto db = db::Database::open(tmp.path());
        if (!db) state.SkipWithError(db.error().c_str());
        benchmark::DoNotOptimize(db);
    }
}
BENCHMARK(BM_OpenExistingDatabase)->Unit(benchmark::kMillisecond);

void BM_Backup100kRows(benchmark::State& state) {
    bench::TempDir tmp;
    auto db = std::move(*db::Database::open(tmp.path()));
    {
        // The lock ends with this block and is not held while the backups run.
        auto guard = db->lock();
        const auto& conn = guard->conn();
        (void)conn.execute_batch("BEGIN");
        auto stmt = conn.prepare(
            "INSERT INTO sync_queue (entity_type, entity_id, operation, payload_json, idempotency_key) "
            "VALUES ('practice_session', ?1, 'INSERT', ?2, ?3)");
        for (int i = 0; i < 100000; ++i) {
            const std::string id = "entity-" + std::to_string(i);
            stmt->bind(1, id).bind(2, R"({"id":")" + id + R"(","netWpm":42.5,"accuracy":97.25})").bind(3, "key-" + id);
            (void)stmt->run();
            stmt->reset();
        }
        (void)conn.execute_batch("COMMIT");
    }
    for (auto _ : state) {
        auto path = db->create_backup();
        if (!path) state.SkipWithError(path.error().c_str());
        state.PauseTiming();
        // Deleted with the clock paused, so that backups neither pile up on disk nor add their
        // removal to the figure.
        std::filesystem::remove(*path);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(db->db_path())) / 1e6;
}
BENCHMARK(BM_Backup100kRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace velmoran
