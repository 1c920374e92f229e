/*
 * Signs in through the real login code during SetUp, then lets a test queue events, run a pass and
 * compare the outbox with what the fake server stored. The fixture's database, credential store
 * and server are shared by all helpers, so each one sees the effects of those before it.
 * queue_items has to run before result_id means anything, and restart replaces the database
 * object.
 */
#pragma once
// A signed-in installation against the fake cloud server, an outbox to push, and the checks that
// every outbox row reached the server exactly once.

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "cloud/account.h"
#include "cloud_test_support.h"
#include "db/outbox.h"
#include "sync/pass.h"
#include "typing_tests/typing_tests.h"
#include "util/time.h"

namespace velmoran::testing {

inline constexpr const char* kPushPath = "/api/v1/sync/push/";
inline constexpr const char* kManifestPath = "/api/v1/content/manifest/";

inline sync::SyncTimeouts short_sync_timeouts() { return {kShortTimeout, kShortTimeout, kShortTimeout}; }

// A copy of one sync_queue row, so that tests can compare rows after the database guard is
// released. The optional fields are empty where the column is NULL.
struct OutboxRow {
    int64_t id = 0;
    std::string entity_type;
    std::string entity_id;
    std::string idempotency_key;
    std::string status;
    int64_t retry_count = 0;
    std::optional<std::string> next_retry_at;
    std::optional<std::string> last_error;
};

// The RFC 3339 text of now plus `seconds`.
inline std::string utc_in(int64_t seconds) {
    // Only whole seconds are moved, and a negative value gives a past time: utc_in(-1) makes a
    // failed row due.
    timespec at = util::now_realtime();
    at.tv_sec += static_cast<time_t>(seconds);
    return util::rfc3339_utc(at);
}

class SyncTest : public CloudTest {
  protected:
    void SetUp() override {
        CloudTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check login would run on a half-built fixture.
        if (HasFatalFailure()) return;
        auto signed_in =
            cloud::login(*db, store, cloud.base_url(), "asha", "s3cret pass", "0.1.62", short_timeouts());
        ASSERT_TRUE(signed_in.ok()) << signed_in.error();
        tokens = *cloud::StoredCloudTokens::from_stored_text(*store.secret);
        guest = text("SELECT id FROM student_profiles ORDER BY created_at LIMIT 1").value_or("");
        // Drops the requests made by login, so that tests count only those of their own passes.
        cloud.clear_requests();
    }

    // Runs with the default retry mode, which leaves failures alone until next_retry_at. Tests
    // that want them sent early call run_sync_pass themselves with Retry::Now.
    Result<sync::SyncResult> pass() {
        return sync::run_sync_pass(*db, "0.1.62", store, short_sync_timeouts());
    }

    // Points the stored account at another server (or back at the fake one).
    void use_server(const std::string& base) {
        // Changes a copy, so tokens keeps the values from login for later comparisons.
        cloud::StoredCloudTokens changed = tokens;
        changed.apiBaseUrl = base;
        store.secret = changed.to_stored_json();
    }

    // Generic events with nested payloads, plus one stored typing test result and its event.
    void queue_items(int generic) {
        {
            auto guard = db->lock();
            ASSERT_TRUE(guard.ok());
            auto tx = db::Transaction::begin(guard->conn());
            ASSERT_TRUE(tx.ok());
            // Numbering restarts at entity-0 on each call, so repeated calls queue further events
            // for the same entities.
            for (int i = 0; i < generic; ++i) {
                const std::string id = "entity-" + std::to_string(i);
                const std::string payload = R"({"z":)" + std::to_string(i) + R"(,"a":{"y":1,"b":[1.5,"x"]}})";
                ASSERT_TRUE(
                    db::enqueue_sync_event(guard->conn(), {"student_profile", id, "UPDATE", payload}).ok());
            }
            ASSERT_TRUE(tx->commit().ok());
        }
        // Added even when generic is 0, so a call with n queues n + 1 rows, the test result last.
        typing_tests::SaveTypingTestResultInput input;
        input.studentId = guest;
        input.layoutId = "layout-en-qwerty";
        input.startedAt = "2026-03-01T09:00:00Z";
        input.durationSec = 60;
        input.grossWpm = 40;
        input.netWpm = 38;
        input.cpm = 200;
        input.accuracy = 97.5;
        input.charsCorrect = 195;
        input.charsIncorrect = 5;
        input.passed = true;
        auto saved = typing_tests::save_result(*db, input);
        ASSERT_TRUE(saved.ok()) << saved.error();
        result_id = saved->id;
    }

    std::vector<OutboxRow> outbox() {
        std::vector<OutboxRow> rows;
        auto guard = db->lock();
        auto stmt = guard->conn().prepare(
            "SELECT id, entity_type, entity_id, idempotency_key, status, retry_count, next_retry_at, "
            "last_error "
            "FROM sync_queue ORDER BY id");
        EXPECT_TRUE(stmt.ok());
        // A plain return follows EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        if (!stmt.ok()) return rows;
        while (*stmt->step()) {
            const db::Row r = stmt->row();
            rows.push_back({*r.integer(0), *r.text(1), *r.text(2), *r.text(3), *r.text(4), *r.integer(5),
                            *r.optional_text(6), *r.optional_text(7)});
        }
        return rows;
    }

    std::vector<std::string> outbox_keys() {
        std::vector<std::string> keys;
        for (const auto& row : outbox()) keys.push_back(row.idempotency_key);
        return keys;
    }

    // Every idempotency key the server stored, each once, and only keys of this outbox.
    void expect_server_holds_each_once(const std::vector<std::string>& keys) {
        // A multiset keeps repeats, so an event stored twice fails the comparison; a set would
        // hide it.
        std::multiset<std::string> stored;
        for (const auto& e : cloud.stored_events()) stored.insert(e.idempotency_key);
        EXPECT_EQ(stored, std::multiset<std::string>(keys.begin(), keys.end()));
    }

    // A restart sets interrupted items back to PENDING.
    void restart() {
        // The old connection is closed before the folder is opened again, as in a real restart.
        // Pointers taken from db.get() earlier are invalid afterwards.
        db.reset();
        auto opened = db::Database::open(dir.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        db = std::move(*opened);
    }

    cloud::StoredCloudTokens tokens;
    std::string guest;
    // The record from the latest queue_items call; earlier ids are overwritten.
    std::string result_id;
};

}  // namespace velmoran::testing
