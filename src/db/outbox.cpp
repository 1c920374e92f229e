/*
 * Queues one sync event on the caller's connection and leaves beginning and committing to the
 * caller.
 */
#include "db/outbox.h"

#include "util/uuid.h"

namespace velmoran::db {

Status enqueue_sync_event(const Connection& conn, const OutboxEvent& event) {
    VEL_ASSIGN_OR_RETURN(Statement stmt,
                         conn.prepare("INSERT INTO sync_queue (entity_type, entity_id, operation, payload_json, "
                                      "idempotency_key, status) VALUES (?1, ?2, ?3, ?4, ?5, 'PENDING')"));
    // The key is new on each call, so queueing the same event twice stores two rows.
    stmt.bind(1, event.entity_type)
        .bind(2, event.entity_id)
        .bind(3, event.operation)
        .bind(4, event.payload_json)
        .bind(5, util::new_uuid_v4());
    return stmt.run();
}

}  // namespace velmoran::db
