#pragma once
// The sync pass: reads the signed-in account, pulls content, registers the device, pushes at most
// 50 due outbox items in one request and settles each answered item. The outbox rows are never
// deleted; their status column carries the whole state between passes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/token_store.h"
#include "json/record.h"
#include "json/value.h"
#include "json/writer.h"
#include "util/result.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::sync {

// Each request of a pass has a client of its own with one of these time-outs; tests shorten them.
struct SyncTimeouts {
    std::chrono::milliseconds manifest{5000};
    std::chrono::milliseconds device_registration{8000};
    std::chrono::milliseconds push{15000};
};

inline constexpr int64_t kPushBatchLimit = 50;

inline constexpr const char* kSignedOutMessage = "Offline / Not signed in \u2014 local data preserved.";
inline constexpr const char* kNothingDueMessage = "All local records are already synchronized.";
inline constexpr const char* kRejectedByServer = "Rejected by server";

// One due outbox row.
struct SyncQueueItem {
    int64_t id = 0;
    std::string entity_type;
    std::string entity_id;
    std::string operation;
    std::string payload_json;
    std::string idempotency_key;
    int64_t retry_count = 0;

    static constexpr auto fields() {
        using T = SyncQueueItem;
        return json::fields("SyncQueueItem",
                            json::column("id", &T::id),
                            json::column("entity_type", &T::entity_type),
                            json::column("entity_id", &T::entity_id),
                            json::column("operation", &T::operation),
                            json::column("payload_json", &T::payload_json),
                            json::column("idempotency_key", &T::idempotency_key),
                            json::column("retry_count", &T::retry_count));
    }
};

struct SyncPushResultItem {
    std::string idempotencyKey;
    std::string status;
    std::optional<std::string> error;

    static constexpr auto fields() {
        using T = SyncPushResultItem;
        return json::fields("SyncPushResultItem",
                            json::field("idempotencyKey", &T::idempotencyKey),
                            json::field("status", &T::status),
                            json::optional("error", &T::error));
    }
};

struct SyncPushResponse {
    std::vector<SyncPushResultItem> results;
    std::string serverTime;

    static constexpr auto fields() {
        using T = SyncPushResponse;
        return json::fields("SyncPushResponse",
                            json::field("results", &T::results),
                            json::field("serverTime", &T::serverTime));
    }
    static Result<SyncPushResponse> from_json_bytes(std::string_view body) {
        return json::read_text<SyncPushResponse>(body);
    }
};

struct SyncResult {
    uint64_t pushedCount = 0;
    uint64_t duplicateCount = 0;
    uint64_t failedCount = 0;
    int64_t pendingRemaining = 0;
    std::optional<std::string> lastSyncAt;
    std::string message;

    static constexpr auto fields() {
        using T = SyncResult;
        return json::fields("SyncResult",
                            json::field("pushedCount", &T::pushedCount),
                            json::field("duplicateCount", &T::duplicateCount),
                            json::field("failedCount", &T::failedCount),
                            json::field("pendingRemaining", &T::pendingRemaining),
                            json::field("lastSyncAt", &T::lastSyncAt),
                            json::field("message", &T::message));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

// Seconds until the next attempt of an item that has failed `retry_count` times before:
// 5, 15, 45, ... capped at 30 minutes.
int64_t retry_delay_seconds(int64_t retry_count);

// SYNCED with no error; a synced practice session or test result is marked 'synced' as well.
Status mark_synced(db::Database& db, const SyncQueueItem& item);
// FAILED with the message, one more retry and the next retry time, all under one lock.
Status mark_failed(db::Database& db, const std::vector<SyncQueueItem>& items, std::string_view message);

// One event of the push body; a payload that is not one JSON value goes out as {}.
json::Value push_event_json(const SyncQueueItem& item);
std::vector<json::Value> build_push_events(const std::vector<SyncQueueItem>& items);

// Which failed items a pass takes. The background's passes wait for each item's retry time; a pass the
// student asks for (Sync Now, and the interface's own at start and when the network returns) tries every
// waiting item at once, so that it never reports all synchronized while items are still waiting.
enum class Retry { WhenDue, Now };

// One pass with the given token store.
Result<SyncResult> run_sync_pass(db::Database& db, std::string_view app_version, cloud::TokenStore& store,
                                 const SyncTimeouts& timeouts = {}, Retry retry = Retry::WhenDue);
// One pass with the desktop's credential store.
Result<SyncResult> run_sync_pass(db::Database& db, std::string_view app_version, Retry retry = Retry::WhenDue);

}  // namespace velmoran::sync
