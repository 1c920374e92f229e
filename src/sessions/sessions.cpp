#include "sessions/sessions.h"

#include <algorithm>

#include "db/outbox.h"
#include "util/uuid.h"

namespace velmoran::sessions {
namespace {

constexpr const char* kColumns =
    "SELECT id, student_id, lesson_id, layout_id, started_at, duration_sec, gross_wpm, net_wpm, accuracy, "
    "keystrokes_total, errors_uncorrected, errors_corrected, sync_status FROM practice_sessions";

Result<PracticeSession> read_session(const db::Connection& conn, const std::string& id) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(std::string(kColumns) + " WHERE id = ?1;"));
    stmt.bind(1, id);
    VEL_ASSIGN_OR_RETURN(db::Row row, stmt.single_row());
    return map_session_row(row);
}

}  // namespace

void PracticeSession::serialize(json::Writer& w) const {
    w.begin_object()
        .field("id", id)
        .field("studentId", studentId)
        .field("lessonId", lessonId)
        .field("layoutId", layoutId)
        .field("startedAt", startedAt)
        .field("durationSec", durationSec)
        .field("grossWpm", grossWpm)
        .field("netWpm", netWpm)
        .field("accuracy", accuracy)
        .field("keystrokesTotal", keystrokesTotal)
        .field("errorsUncorrected", errorsUncorrected)
        .field("errorsCorrected", errorsCorrected)
        .field("syncStatus", syncStatus)
        .end_object();
}

std::string PracticeSession::to_reply_json() const {
    return json::to_text(*this);
}

const json::Record<SavePracticeSessionInput>& SavePracticeSessionInput::json_record() {
    using T = SavePracticeSessionInput;
    static const json::Record<T> r{
        "SavePracticeSessionInput",
        {json::required("studentId", &T::studentId), json::optional("lessonId", &T::lessonId),
         json::required("layoutId", &T::layoutId), json::required("startedAt", &T::startedAt),
         json::required("durationSec", &T::durationSec), json::required("grossWpm", &T::grossWpm),
         json::required("netWpm", &T::netWpm), json::required("accuracy", &T::accuracy),
         json::required("keystrokesTotal", &T::keystrokesTotal),
         json::required("errorsUncorrected", &T::errorsUncorrected),
         json::required("errorsCorrected", &T::errorsCorrected)}};
    return r;
}

Result<PracticeSession> map_session_row(const db::Row& row) {
    PracticeSession s;
    VEL_ASSIGN_OR_RETURN(s.id, row.text(0));
    VEL_ASSIGN_OR_RETURN(s.studentId, row.text(1));
    VEL_ASSIGN_OR_RETURN(s.lessonId, row.optional_text(2));
    VEL_ASSIGN_OR_RETURN(s.layoutId, row.text(3));
    VEL_ASSIGN_OR_RETURN(s.startedAt, row.text(4));
    VEL_ASSIGN_OR_RETURN(s.durationSec, row.integer(5));
    VEL_ASSIGN_OR_RETURN(s.grossWpm, row.real(6));
    VEL_ASSIGN_OR_RETURN(s.netWpm, row.real(7));
    VEL_ASSIGN_OR_RETURN(s.accuracy, row.real(8));
    VEL_ASSIGN_OR_RETURN(s.keystrokesTotal, row.integer(9));
    VEL_ASSIGN_OR_RETURN(s.errorsUncorrected, row.integer(10));
    VEL_ASSIGN_OR_RETURN(s.errorsCorrected, row.integer(11));
    VEL_ASSIGN_OR_RETURN(s.syncStatus, row.text(12));
    return s;
}

Status enqueue_session_sync(const db::Connection& conn, const PracticeSession& session) {
    const std::string payload = session.to_reply_json();
    return context(db::enqueue_sync_event(conn, {"practice_session", session.id, "INSERT", payload}),
                   "Failed to enqueue practice session sync: ");
}

Result<PracticeSession> save_session(db::Database& db, const SavePracticeSessionInput& input) {
    if (input.durationSec < 0 || input.keystrokesTotal < 0) return fail(kInvalidCounters);
    const std::string id = util::new_uuid_v4();

    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin save_practice_session transaction: "));
    {
        auto stmt = conn.prepare(
            "INSERT INTO practice_sessions (id, student_id, lesson_id, layout_id, started_at, duration_sec, "
            "gross_wpm, net_wpm, accuracy, keystrokes_total, errors_uncorrected, errors_corrected, "
            "sync_status) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'pending');");
        if (!stmt) return fail("Failed to insert practice session: " + stmt.error());
        stmt->bind(1, id)
            .bind(2, input.studentId)
            .bind(3, input.lessonId)
            .bind(4, input.layoutId)
            .bind(5, input.startedAt)
            .bind(6, input.durationSec)
            .bind(7, input.grossWpm)
            .bind(8, input.netWpm)
            .bind(9, input.accuracy)
            .bind(10, input.keystrokesTotal)
            .bind(11, input.errorsUncorrected)
            .bind(12, input.errorsCorrected);
        VEL_TRY(context(stmt->run(), "Failed to insert practice session: "));
    }
    VEL_ASSIGN_OR_RETURN(PracticeSession stored,
                         context(read_session(conn, id), "Failed to fetch saved practice session: "));
    VEL_TRY(enqueue_session_sync(conn, stored));
    VEL_TRY(context(tx.commit(), "Failed to commit save_practice_session: "));
    return stored;
}

Result<std::vector<PracticeSession>> list_recent_sessions(db::Database& db, std::string_view student_id,
                                                          int64_t limit) {
    const int64_t clamped = std::clamp(limit, kMinListLimit, kMaxListLimit);
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    auto stmt = guard.conn().prepare(std::string(kColumns) +
                                     " WHERE student_id = ?1 ORDER BY started_at DESC LIMIT ?2;");
    if (!stmt) return fail("Failed to prepare list_recent_practice_sessions: " + stmt.error());
    stmt->bind(1, student_id).bind(2, clamped);
    std::vector<PracticeSession> sessions;
    for (;;) {
        auto has_row = stmt->step();
        if (!has_row) return fail("Failed to map session row: " + has_row.error());
        if (!*has_row) break;
        auto session = map_session_row(stmt->row());
        if (!session) return fail("Failed to map session row: " + session.error());
        sessions.push_back(std::move(*session));
    }
    return sessions;
}

}  // namespace velmoran::sessions
