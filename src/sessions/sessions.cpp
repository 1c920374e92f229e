/*
 * Stores finished practice runs and lists a student's newest ones. Saving inserts the row, reads
 * it back and queues that copy for sync, with one commit at the end. insert_run and
 * enqueue_session_sync open no transaction themselves, so a caller who wants the row and its event
 * to stand or fall together must begin one first.
 */
#include "sessions/sessions.h"

#include <algorithm>

#include "db/outbox.h"
#include "db/rows.h"
#include "util/uuid.h"

namespace velmoran::sessions {
namespace {

constexpr auto kSelectById =
    db::sql("SELECT ", db::columns<PracticeSession>, " FROM practice_sessions WHERE id = ?1;");
constexpr auto kSelectRecent = db::sql("SELECT ", db::columns<PracticeSession>,
                                       " FROM practice_sessions WHERE student_id = ?1 "
                                       "ORDER BY started_at DESC LIMIT ?2;");
// ?1 is the id and ?2 to ?12 are the input's eleven columns: four of its own, then the seven run
// figures. A field added to the input needs another placeholder here.
constexpr auto kInsertRun =
    db::sql("INSERT INTO practice_sessions (id, sync_status, ", db::columns<SavePracticeSessionInput>,
            ") VALUES (?1, 'pending', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);");

Result<PracticeSession> read_session(const db::Connection& conn, const std::string& id) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(kSelectById));
    stmt.bind(1, id);
    return db::read_one<PracticeSession>(stmt);
}

}  // namespace

Status insert_run(const db::Connection& conn, const std::string& id, const SavePracticeSessionInput& run) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(kInsertRun));
    stmt.bind(1, id);
    // Binding starts at 2 because 1 holds the id; the fields follow in the order that db::columns
    // listed them.
    return db::bind_fields(stmt, 2, run).run();
}

Status enqueue_session_sync(const db::Connection& conn, const PracticeSession& session) {
    const std::string payload = session.to_reply_json();
    return context(db::enqueue_sync_event(conn, {"practice_session", session.id, "INSERT", payload}),
                   "Failed to enqueue practice session sync: ");
}

Result<PracticeSession> save_session(db::Database& db, const SavePracticeSessionInput& input) {
    // Refused before the lock is taken or an id is made; zero is accepted.
    if (input.durationSec < 0 || input.keystrokesTotal < 0) return fail(kInvalidCounters);
    const std::string id = util::new_uuid_v4();

    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin save_practice_session transaction: "));
    VEL_TRY(context(insert_run(conn, id, input), "Failed to insert practice session: "));
    // Read on the same connection, so the row is visible before the commit. The reply and the sync
    // payload both come from this stored copy.
    VEL_ASSIGN_OR_RETURN(PracticeSession stored,
                         context(read_session(conn, id), "Failed to fetch saved practice session: "));
    VEL_TRY(enqueue_session_sync(conn, stored));
    VEL_TRY(context(tx.commit(), "Failed to commit save_practice_session: "));
    return stored;
}

Result<std::vector<PracticeSession>> list_recent_sessions(db::Database& db, std::string_view student_id,
                                                          int64_t limit) {
    // A limit of 0 or -5 becomes 1 and 500 becomes 50. SQLite treats a negative LIMIT as no limit,
    // so an unclamped value could return every row.
    const int64_t clamped = std::clamp(limit, kMinListLimit, kMaxListLimit);
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    auto stmt = guard.conn().prepare(kSelectRecent);
    if (!stmt) return fail("Failed to prepare list_recent_practice_sessions: " + stmt.error());
    stmt->bind(1, student_id).bind(2, clamped);
    return db::read_all<PracticeSession>(*stmt, "Failed to map session row: ");
}

}  // namespace velmoran::sessions
