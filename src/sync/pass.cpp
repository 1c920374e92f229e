#include "sync/pass.h"

#include <algorithm>

#include "cloud/device.h"
#include "cloud/http.h"
#include "cloud/secret_service_store.h"
#include "db/database.h"
#include "db/rows.h"
#include "json/parse.h"
#include "sync/content_pull.h"
#include "util/time.h"

namespace velmoran::sync {

namespace {

// Rows that are due fill the batch first, so that a batch's worth of failures tried early on the student's
// request cannot keep a new record out of every batch; the batch itself goes out in outbox order, so a
// record's changes reach the server in the order they were made.
constexpr auto kDueItemsQuery = db::sql(
    "SELECT ", db::columns<SyncQueueItem>, " FROM (SELECT ", db::columns<SyncQueueItem>,
    " FROM sync_queue "
    "WHERE (status = 'PENDING' OR status = 'FAILED') AND (?3 OR next_retry_at IS NULL OR next_retry_at <= ?1) "
    "ORDER BY (next_retry_at IS NULL OR next_retry_at <= ?1) DESC, id ASC LIMIT ?2) ORDER BY id ASC");

Result<std::vector<SyncQueueItem>> select_due_items(db::Database& db, const std::string& now, Retry retry) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    auto stmt = guard.conn().prepare(kDueItemsQuery);
    if (!stmt) return fail("Failed to prepare sync_queue query: " + stmt.error());
    stmt->bind(1, now).bind(2, kPushBatchLimit).bind(3, int64_t{retry == Retry::Now ? 1 : 0});
    return db::read_all<SyncQueueItem>(*stmt,
                                       "Failed to map sync item: ", "Failed to query due sync items: ");
}

// The outbox marks. Each runs one statement per item, kept prepared by the connection, and is
// made under the caller's hold of the lock.
constexpr std::string_view kMarkInFlight = "UPDATE sync_queue SET status = 'IN_FLIGHT' WHERE id = ?1";
constexpr std::string_view kMarkSynced =
    "UPDATE sync_queue SET status = 'SYNCED', last_error = NULL WHERE id = ?1";
constexpr std::string_view kMarkFailed =
    "UPDATE sync_queue SET status = 'FAILED', retry_count = retry_count + 1, next_retry_at = ?1, last_error "
    "= ?2 "
    "WHERE id = ?3";
constexpr std::string_view kTestSynced =
    "UPDATE typing_test_results SET sync_status = 'synced' WHERE id = ?1";
constexpr std::string_view kSessionSynced =
    "UPDATE practice_sessions SET sync_status = 'synced' WHERE id = ?1";

// Marks made together are one commit: one flush of the disk instead of one per item, each of which
// every command (a finished run's save among them) would wait for behind the lock.
template <class Marks>
Status in_one_commit(db::Database& db, std::string_view failure, Marks&& marks) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    auto tx = db::Transaction::begin(conn);
    if (!tx) return fail(std::string(failure) + tx.error());
    VEL_TRY(marks(conn));
    return context(tx->commit(), failure);
}

Status mark_in_flight(db::Database& db, const std::vector<SyncQueueItem>& items) {
    return in_one_commit(db, "Failed to mark IN_FLIGHT: ", [&items](const db::Connection& conn) -> Status {
        for (const SyncQueueItem& item : items) {
            auto stmt = conn.reused(kMarkInFlight);
            if (!stmt) return fail("Failed to mark IN_FLIGHT: " + stmt.error());
            VEL_TRY(context((*stmt)->bind(1, item.id).run(), "Failed to mark IN_FLIGHT: "));
        }
        return {};
    });
}

Status set_synced(const db::Connection& conn, const SyncQueueItem& item) {
    auto stmt = conn.reused(kMarkSynced);
    if (!stmt) return fail("Failed to mark SYNCED: " + stmt.error());
    VEL_TRY(context((*stmt)->bind(1, item.id).run(), "Failed to mark SYNCED: "));

    std::string_view record_update;
    if (item.entity_type == "typing_test_result") {
        record_update = kTestSynced;
    } else if (item.entity_type == "practice_session") {
        record_update = kSessionSynced;
    }
    // The outbox row is what matters; the record's own flag is informational. But an error that
    // made the engine roll back on its own ends the settling: the marks after it would each be
    // saved on their own while the pass reports failure.
    if (!record_update.empty()) {
        if (auto update = conn.reused(record_update)) {
            Status flagged = (*update)->bind(1, item.entity_id).run();
            if (!flagged && !conn.in_transaction())
                return context(std::move(flagged), "Failed to mark SYNCED: ");
        }
    }
    return {};
}

Status set_failed(const db::Connection& conn, const std::vector<SyncQueueItem>& items,
                  std::string_view message) {
    for (const SyncQueueItem& item : items) {
        timespec at = util::now_realtime();
        at.tv_sec += static_cast<time_t>(retry_delay_seconds(item.retry_count));
        auto stmt = conn.reused(kMarkFailed);
        if (!stmt) return fail("Failed to mark FAILED: " + stmt.error());
        (*stmt)->bind(1, util::rfc3339_utc(at)).bind(2, message).bind(3, item.id);
        VEL_TRY(context((*stmt)->run(), "Failed to mark FAILED: "));
    }
    return {};
}

Result<int64_t> pending_count(db::Database& db) {
    VEL_ASSIGN_OR_RETURN(const db::DbStatus status, db.status());
    return status.pendingSyncCount;
}

// The push was not taken: every due item fails with the same message.
Result<SyncResult> fail_all(db::Database& db, const std::vector<SyncQueueItem>& items, std::string message) {
    VEL_TRY(mark_failed(db, items, message));
    SyncResult result;
    result.failedCount = items.size();
    VEL_ASSIGN_OR_RETURN(result.pendingRemaining, pending_count(db));
    result.message = std::move(message);
    return result;
}

// Only a poisoned lock fails; the statement's own failure is disregarded.
Status record_last_sync(db::Database& db, const std::string& server_time, const std::string& device_id) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    auto stmt = guard.conn().prepare("UPDATE devices SET last_sync_at = ?1 WHERE id = ?2");
    if (stmt) (void)stmt->bind(1, server_time).bind(2, device_id).run();
    return {};
}

}  // namespace

int64_t retry_delay_seconds(int64_t retry_count) {
    const int64_t exponent = std::clamp<int64_t>(retry_count, 0, 6);
    int64_t delay = 5;
    for (int64_t i = 0; i < exponent; ++i) delay *= 3;
    return std::min<int64_t>(delay, 1800);
}

Status mark_synced(db::Database& db, const SyncQueueItem& item) {
    // One transaction: a process killed between the two updates would otherwise leave the record
    // 'pending' for ever, since its outbox row is never due again.
    return in_one_commit(db, "Failed to mark SYNCED: ",
                         [&item](const db::Connection& conn) { return set_synced(conn, item); });
}

Status mark_failed(db::Database& db, const std::vector<SyncQueueItem>& items, std::string_view message) {
    return in_one_commit(db, "Failed to mark FAILED: ",
                         [&](const db::Connection& conn) { return set_failed(conn, items, message); });
}

json::Value push_event_json(const SyncQueueItem& item) {
    auto payload = json::parse_text(item.payload_json);
    json::Value event = json::Value::object();
    event.set("entityId", json::Value::of(item.entity_id));
    event.set("entityType", json::Value::of(item.entity_type));
    event.set("idempotencyKey", json::Value::of(item.idempotency_key));
    event.set("operation", json::Value::of(item.operation));
    event.set("payload", payload ? std::move(*payload) : json::Value::object());
    return event;
}

std::vector<json::Value> build_push_events(const std::vector<SyncQueueItem>& items) {
    std::vector<json::Value> events;
    events.reserve(items.size());
    for (const SyncQueueItem& item : items) events.push_back(push_event_json(item));
    return events;
}

Result<SyncResult> run_sync_pass(db::Database& db, std::string_view app_version, cloud::TokenStore& store,
                                 const SyncTimeouts& timeouts, Retry retry) {
    VEL_ASSIGN_OR_RETURN(const int64_t pending_before, pending_count(db));

    const auto tokens = cloud::load_cloud_tokens(store);
    if (!tokens) {
        SyncResult result;
        result.pendingRemaining = pending_before;
        result.message = kSignedOutMessage;
        return result;
    }

    const PullOutcome pulled = pull_content(db, tokens->apiBaseUrl, timeouts.manifest);

    VEL_ASSIGN_OR_RETURN(const cloud::DeviceIdentity device,
                         cloud::ensure_device_identity(db, app_version));
    if (auto client = cloud::HttpClient::create(timeouts.device_registration)) {
        (void)cloud::register_device(*client, tokens->apiBaseUrl, tokens->access, device, app_version);
    }

    VEL_ASSIGN_OR_RETURN(const std::vector<SyncQueueItem> items,
                         select_due_items(db, util::rfc3339_utc_now(), retry));
    if (items.empty()) {
        SyncResult result;
        result.pendingRemaining = pending_before;
        result.message = kNothingDueMessage;
        if (pulled.committed) {
            result.message += " Synced " + std::to_string(pulled.lessons) + " lessons & " +
                              std::to_string(pulled.passages) + " passages from portal.";
        }
        return result;
    }

    VEL_TRY(mark_in_flight(db, items));
    json::Value request = json::Value::object();
    request.set("events", json::Value::array(build_push_events(items)));

    auto client = cloud::HttpClient::create(timeouts.push);
    if (!client) return fail("HTTP client error: " + client.error());
    auto reply = client->post_json(tokens->apiBaseUrl + "/api/v1/sync/push/",
                                   {cloud::bearer(tokens->access), {"X-Device-Id", device.id}}, request,
                                   cloud::ReadBody::on_success);
    if (!reply) return fail_all(db, items, "Server unreachable: " + reply.error());
    if (!reply->success())
        return fail_all(db, items, "Sync failed with HTTP " + cloud::status_text(reply->status));

    // An unreadable reply settles nothing: the items stay in flight until the next start.
    if (!reply->body_complete) return fail(std::string("Invalid sync push response: ") + cloud::kDecodeError);
    auto response = SyncPushResponse::from_json_bytes(reply->body);
    if (!response) return fail(std::string("Invalid sync push response: ") + cloud::kDecodeError);

    // The answers are settled together, in one commit.
    SyncResult result;
    const auto settle = [&](const db::Connection& conn) -> Status {
        for (const SyncQueueItem& item : items) {
            const auto& results = response->results;
            const auto answer = std::find_if(
                results.begin(), results.end(),
                [&item](const SyncPushResultItem& r) { return r.idempotencyKey == item.idempotency_key; });
            if (answer == results.end()) continue;  // unanswered: stays in flight
            if (answer->status == "duplicate" || answer->status == "accepted") {
                VEL_TRY(set_synced(conn, item));
                ++(answer->status == "accepted" ? result.pushedCount : result.duplicateCount);
            } else {
                VEL_TRY(set_failed(conn, {item}, answer->error.value_or(kRejectedByServer)));
                ++result.failedCount;
            }
        }
        return {};
    };
    VEL_TRY(in_one_commit(db, "Failed to record the sync outcome: ", settle));

    VEL_TRY(record_last_sync(db, response->serverTime, device.id));

    VEL_ASSIGN_OR_RETURN(result.pendingRemaining, pending_count(db));
    result.lastSyncAt = response->serverTime;
    result.message = "Synced " + std::to_string(result.pushedCount) + " new, " +
                     std::to_string(result.duplicateCount) + " already synced, " +
                     std::to_string(result.failedCount) + " failed.";
    return result;
}

Result<SyncResult> run_sync_pass(db::Database& db, std::string_view app_version, Retry retry) {
    cloud::SecretServiceStore store;
    return run_sync_pass(db, app_version, store, {}, retry);
}

}  // namespace velmoran::sync
