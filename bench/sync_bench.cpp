// One sync pass pushing 50 outbox items to the fake cloud server on loopback, against the same
// HTTP requests made with no database work: the pass's own cost beyond the network.

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "cloud/account.h"
#include "cloud/device.h"
#include "cloud/http.h"
#include "cloud/messages.h"
#include "db/database.h"
#include "db/outbox.h"
#include "fake_cloud.h"
#include "memory_token_store.h"
#include "sync/pass.h"
#include "util/build_config.h"

namespace velmoran {
namespace {

// Setup logs in to the fake server, queues 50 practice sessions and reads them back as items. The
// first benchmark runs the whole sync pass on that queue; the other two send requests by hand with
// the tokens, device and items that Setup kept, so the database stays idle. Restoring the queue
// and clearing the server's recorded requests happen with the clock paused. Comparing the three
// separates the cost of the requests from that of the pass around them.
constexpr const char* kVersion = build::kVersion;

// Members are destroyed in reverse order, so the database closes before the server stops and
// before the temporary folder goes.
struct Setup {
    bench::TempDir tmp;
    testing::FakeCloud cloud;
    std::unique_ptr<db::Database> db;
    testing::MemoryTokenStore store;
    cloud::StoredCloudTokens tokens;
    cloud::DeviceIdentity device;
    std::vector<sync::SyncQueueItem> items;

    Setup() {
        db = std::move(*db::Database::open(tmp.path()));
        cloud.add_account({.username = "bench", .password = "bench pass", .email = "b@example.com"});
        (void)cloud::login(*db, store, cloud.base_url(), "bench", "bench pass", kVersion);
        // Reads back the text that the login put in the store, so it must come after it.
        tokens = *cloud::StoredCloudTokens::from_stored_text(*store.secret);
        device = *cloud::ensure_device_identity(*db, kVersion);
        auto guard = db->lock();
        for (int i = 0; i < 50; ++i) {
            // This item only carries the fields into the queue; the ones used for requests are
            // read from the table below.
            sync::SyncQueueItem item;
            item.id = i + 1;
            item.entity_type = "practice_session";
            item.entity_id = "session-" + std::to_string(i);
            item.operation = "INSERT";
            item.payload_json =
                R"({"id":")" + item.entity_id +
                R"(","studentId":"s","lessonId":null,"layoutId":"layout-en-qwerty",)"
                R"("startedAt":"2026-03-01T09:00:00Z","durationSec":60,"grossWpm":41.5,)"
                R"("netWpm":39.25,"accuracy":97.5,"keystrokesTotal":250,"errorsUncorrected":2,)"
                R"("errorsCorrected":3,"syncStatus":"pending"})";
            (void)db::enqueue_sync_event(
                guard->conn(), {item.entity_type, item.entity_id, item.operation, item.payload_json});
        }
        // Reading the rows back picks up the ids and idempotency keys stored in the queue. The
        // column order must match the list that fills each item by position.
        auto keys = guard->conn().prepare(
            "SELECT id, entity_type, entity_id, operation, payload_json, "
            "idempotency_key, retry_count FROM sync_queue ORDER BY id");
        while (*keys->step()) {
            const db::Row r = keys->row();
            items.push_back(
                {*r.integer(0), *r.text(1), *r.text(2), *r.text(3), *r.text(4), *r.text(5), *r.integer(6)});
        }
    }

    // Puts every row back to PENDING, so that the next pass has the same 50 to push. Clearing the
    // recorded requests keeps them from piling up over the iterations.
    void make_all_due() {
        auto guard = db->lock();
        (void)guard->conn().execute_batch("UPDATE sync_queue SET status = 'PENDING'");
        cloud.clear_requests();
    }
};

// The whole pass: content pull, device registration and the push, with every database step.
void BM_SyncPassPushing50(benchmark::State& state) {
    Setup s;
    for (auto _ : state) {
        state.PauseTiming();
        s.make_all_due();
        state.ResumeTiming();
        auto result = sync::run_sync_pass(*s.db, kVersion, s.store);
        // Each iteration sends the same rows again, so the server may report them as duplicates
        // instead of new ones. Both kinds count: 50 pushed and none duplicate passes, and so does
        // the reverse.
        if (!result || result->pushedCount + result->duplicateCount != 50)
            state.SkipWithError("pass did not push 50");
    }
}
BENCHMARK(BM_SyncPassPushing50)->Unit(benchmark::kMicrosecond);

// The push request alone, with the same body, and no database work.
void BM_PushRequestOnly(benchmark::State& state) {
    Setup s;
    json::Value request = json::Value::object();
    // Built once before the loop, so the figure leaves out turning items into events.
    request.set("events", json::Value::array(sync::build_push_events(s.items)));
    for (auto _ : state) {
        state.PauseTiming();
        s.cloud.clear_requests();
        state.ResumeTiming();
        // Created in every iteration, so setting up the client is part of the figure.
        auto client = cloud::HttpClient::create(std::chrono::milliseconds(15000));
        auto reply =
            client->post_json(s.tokens.apiBaseUrl + "/api/v1/sync/push/",
                              {cloud::bearer(s.tokens.access), {"X-Device-Id", s.device.id}}, request);
        if (!reply || !reply->success()) state.SkipWithError("push failed");
    }
}
BENCHMARK(BM_PushRequestOnly)->Unit(benchmark::kMicrosecond);

// All three requests of a pass (manifest, device registration, push), with no database work.
void BM_PassRequestsOnly(benchmark::State& state) {
    Setup s;
    json::Value request = json::Value::object();
    request.set("events", json::Value::array(sync::build_push_events(s.items)));
    for (auto _ : state) {
        state.PauseTiming();
        s.cloud.clear_requests();
        state.ResumeTiming();
        {
            // The block ends this client before the next request gets its own with a different
            // timeout. The results of the manifest and registration requests are dropped; only a
            // failed push marks the run as an error.
            auto client = cloud::HttpClient::create(std::chrono::milliseconds(5000));
            (void)client->get(s.tokens.apiBaseUrl + "/api/v1/content/manifest/", {});
        }
        {
            auto client = cloud::HttpClient::create(std::chrono::milliseconds(8000));
            (void)cloud::register_device(*client, s.tokens.apiBaseUrl, s.tokens.access, s.device,
                                            kVersion);
        }
        // This client is made after the other two are gone, so the three requests run strictly one
        // after another.
        auto client = cloud::HttpClient::create(std::chrono::milliseconds(15000));
        auto reply =
            client->post_json(s.tokens.apiBaseUrl + "/api/v1/sync/push/",
                              {cloud::bearer(s.tokens.access), {"X-Device-Id", s.device.id}}, request);
        if (!reply || !reply->success()) state.SkipWithError("push failed");
    }
}
BENCHMARK(BM_PassRequestsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmoran
