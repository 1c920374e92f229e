#pragma once
// The durable outbox: a write that must reach the cloud queues its row here inside its own
// transaction, so the record and its sync event are stored together or not at all.

#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "util/result.h"

namespace velmoran::db {

struct OutboxEvent {
    std::string_view entity_type;  // 'student_profile', 'lesson_progress', 'practice_session', 'typing_test_result'
    std::string_view entity_id;
    std::string_view operation;    // 'INSERT', 'UPDATE' or 'UPSERT'
    std::string_view payload_json;
};

// Inserts one 'PENDING' row with a fresh idempotency key; the engine's message on failure.
Status enqueue_sync_event(const Connection& conn, const OutboxEvent& event);

}  // namespace velmoran::db
