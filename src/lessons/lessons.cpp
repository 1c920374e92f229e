#include "lessons/lessons.h"

#include <algorithm>

#include "db/outbox.h"
#include "json/parse.h"
#include "util/time.h"
#include "util/uuid.h"

namespace velmoran::lessons {
namespace {

constexpr const char* kLessonQuery =
    "SELECT l.id, l.course_id, c.title, c.language, l.title, l.lesson_type, l.target_keys_json, "
    "l.content_text, l.min_accuracy, l.min_wpm, l.sort_order, "
    "COALESCE(lp.status, 'not_started') AS status, COALESCE(lp.best_wpm, 0.0) AS best_wpm, "
    "COALESCE(lp.best_accuracy, 0.0) AS best_accuracy, COALESCE(lp.attempts_count, 0) AS attempts_count, "
    "lp.completed_at "
    "FROM lessons l JOIN courses c ON c.id = l.course_id "
    "LEFT JOIN lesson_progress lp ON lp.lesson_id = l.id AND lp.student_id = ?1";

Result<LessonWithProgress> read_lesson(const db::Connection& conn, std::string_view student_id,
                                       std::string_view lesson_id) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(std::string(kLessonQuery) + " WHERE l.id = ?2;"));
    stmt.bind(1, student_id).bind(2, lesson_id);
    VEL_ASSIGN_OR_RETURN(db::Row row, stmt.single_row());
    return map_lesson_row(row);
}

struct NewProgress {
    std::string status;
    double bestWpm = 0;
    double bestAccuracy = 0;
    int64_t attemptsCount = 0;
    std::optional<std::string> completedAt;
};

// The attempt rule: both thresholds inclusive; a completed lesson stays completed, the first
// completion time stays, and the best values never fall.
NewProgress next_progress(const LessonWithProgress& current, const RecordLessonAttemptInput& attempt,
                          bool passed, const std::string& now) {
    NewProgress next;
    next.status = passed || current.status == "completed" ? "completed" : "in_progress";
    next.bestWpm = std::max(current.bestWpm, attempt.netWpm);
    next.bestAccuracy = std::max(current.bestAccuracy, attempt.accuracy);
    next.attemptsCount = current.attemptsCount + 1;
    if (current.completedAt) {
        next.completedAt = current.completedAt;
    } else if (passed) {
        next.completedAt = now;
    }
    return next;
}

Status upsert_progress(const db::Connection& conn, const RecordLessonAttemptInput& attempt,
                       const NewProgress& next, const std::string& now) {
    VEL_ASSIGN_OR_RETURN(
        db::Statement stmt,
        conn.prepare(
            "INSERT INTO lesson_progress (id, student_id, lesson_id, status, best_wpm, best_accuracy, "
            "attempts_count, completed_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
            "ON CONFLICT(student_id, lesson_id) DO UPDATE SET status = excluded.status, "
            "best_wpm = excluded.best_wpm, best_accuracy = excluded.best_accuracy, "
            "attempts_count = excluded.attempts_count, updated_at = excluded.updated_at, "
            "completed_at = COALESCE(lesson_progress.completed_at, excluded.completed_at);"));
    stmt.bind(1, util::new_uuid_v4())
        .bind(2, attempt.studentId)
        .bind(3, attempt.lessonId)
        .bind(4, next.status)
        .bind(5, next.bestWpm)
        .bind(6, next.bestAccuracy)
        .bind(7, next.attemptsCount)
        .bind(8, next.completedAt)
        .bind(9, now);
    return stmt.run();
}

Status insert_attempt_run(const db::Connection& conn, const RecordLessonAttemptInput& attempt) {
    VEL_ASSIGN_OR_RETURN(
        db::Statement stmt,
        conn.prepare("INSERT INTO practice_sessions (id, student_id, lesson_id, layout_id, started_at, "
                     "duration_sec, gross_wpm, net_wpm, accuracy, keystrokes_total, errors_uncorrected, "
                     "errors_corrected, sync_status) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'pending');"));
    stmt.bind(1, util::new_uuid_v4())
        .bind(2, attempt.studentId)
        .bind(3, attempt.lessonId)
        .bind(4, attempt.layoutId)
        .bind(5, attempt.startedAt)
        .bind(6, attempt.durationSec)
        .bind(7, attempt.grossWpm)
        .bind(8, attempt.netWpm)
        .bind(9, attempt.accuracy)
        .bind(10, attempt.keystrokesTotal)
        .bind(11, attempt.errorsUncorrected)
        .bind(12, attempt.errorsCorrected);
    return stmt.run();
}

}  // namespace

void LessonWithProgress::serialize(json::Writer& w) const {
    w.begin_object()
        .field("id", id)
        .field("courseId", courseId)
        .field("courseTitle", courseTitle)
        .field("language", language)
        .field("title", title)
        .field("lessonType", lessonType);
    w.key("targetKeys").begin_array();
    for (const std::string& key : targetKeys) w.string(key);
    w.end_array()
        .field("contentText", contentText)
        .field("minAccuracy", minAccuracy)
        .field("minWpm", minWpm)
        .field("sortOrder", sortOrder)
        .field("status", status)
        .field("bestWpm", bestWpm)
        .field("bestAccuracy", bestAccuracy)
        .field("attemptsCount", attemptsCount)
        .field("completedAt", completedAt)
        .end_object();
}

std::string LessonWithProgress::to_reply_json() const {
    return json::to_text(*this);
}

void LessonAttemptResult::serialize(json::Writer& w) const {
    w.begin_object().key("lesson");
    lesson.serialize(w);
    w.field("passedThisAttempt", passedThisAttempt).end_object();
}

std::string LessonAttemptResult::to_reply_json() const {
    return json::to_text(*this);
}

const json::Record<RecordLessonAttemptInput>& RecordLessonAttemptInput::json_record() {
    using T = RecordLessonAttemptInput;
    static const json::Record<T> r{
        "RecordLessonAttemptInput",
        {json::required("studentId", &T::studentId), json::required("lessonId", &T::lessonId),
         json::required("layoutId", &T::layoutId), json::required("startedAt", &T::startedAt),
         json::required("durationSec", &T::durationSec), json::required("grossWpm", &T::grossWpm),
         json::required("netWpm", &T::netWpm), json::required("accuracy", &T::accuracy),
         json::required("keystrokesTotal", &T::keystrokesTotal),
         json::required("errorsUncorrected", &T::errorsUncorrected),
         json::required("errorsCorrected", &T::errorsCorrected)}};
    return r;
}

std::vector<std::string> parse_target_keys(std::string_view stored) {
    json::Value parsed;
    json::ParseError error;
    if (!json::parse(stored, parsed, error) || !parsed.is_array()) return {};
    std::vector<std::string> keys;
    keys.reserve(parsed.items.size());
    for (json::Value& item : parsed.items) {
        if (!item.is_string()) return {};
        keys.push_back(std::move(item.string));
    }
    return keys;
}

Result<LessonWithProgress> map_lesson_row(const db::Row& row) {
    LessonWithProgress l;
    // Unreadable target keys are no error: they only label the lesson.
    auto keys = row.text(6);
    if (keys) l.targetKeys = parse_target_keys(*keys);
    VEL_ASSIGN_OR_RETURN(l.id, row.text(0));
    VEL_ASSIGN_OR_RETURN(l.courseId, row.text(1));
    VEL_ASSIGN_OR_RETURN(l.courseTitle, row.text(2));
    VEL_ASSIGN_OR_RETURN(l.language, row.text(3));
    VEL_ASSIGN_OR_RETURN(l.title, row.text(4));
    VEL_ASSIGN_OR_RETURN(l.lessonType, row.text(5));
    VEL_ASSIGN_OR_RETURN(l.contentText, row.text(7));
    VEL_ASSIGN_OR_RETURN(l.minAccuracy, row.real(8));
    VEL_ASSIGN_OR_RETURN(l.minWpm, row.integer(9));
    VEL_ASSIGN_OR_RETURN(l.sortOrder, row.integer(10));
    VEL_ASSIGN_OR_RETURN(l.status, row.text(11));
    VEL_ASSIGN_OR_RETURN(l.bestWpm, row.real(12));
    VEL_ASSIGN_OR_RETURN(l.bestAccuracy, row.real(13));
    VEL_ASSIGN_OR_RETURN(l.attemptsCount, row.integer(14));
    VEL_ASSIGN_OR_RETURN(l.completedAt, row.optional_text(15));
    return l;
}

Result<LessonWithProgress> get_lesson_for_student(const db::Connection& conn, std::string_view student_id,
                                                  std::string_view lesson_id) {
    return context(read_lesson(conn, student_id, lesson_id), "Lesson not found: ");
}

std::string progress_payload_json(const LessonWithProgress& lesson) { return lesson.to_reply_json(); }

Result<std::vector<LessonWithProgress>> list_lessons_for_student(db::Database& db,
                                                                 std::string_view student_id) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    auto stmt =
        guard.conn().prepare(std::string(kLessonQuery) + " ORDER BY c.sort_order ASC, l.sort_order ASC;");
    if (!stmt) return fail("Failed to prepare list_lessons_with_progress: " + stmt.error());
    stmt->bind(1, student_id);
    std::vector<LessonWithProgress> lessons;
    for (;;) {
        auto has_row = stmt->step();
        if (!has_row) return fail("Failed to map lesson row: " + has_row.error());
        if (!*has_row) break;
        auto lesson = map_lesson_row(stmt->row());
        if (!lesson) return fail("Failed to map lesson row: " + lesson.error());
        lessons.push_back(std::move(*lesson));
    }
    return lessons;
}

Result<LessonAttemptResult> record_attempt(db::Database& db, const RecordLessonAttemptInput& input) {
    const std::string now = util::rfc3339_utc_now();

    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin record_lesson_attempt transaction: "));
    VEL_ASSIGN_OR_RETURN(LessonWithProgress current,
                         get_lesson_for_student(conn, input.studentId, input.lessonId));
    const bool passed =
        input.netWpm >= static_cast<double>(current.minWpm) && input.accuracy >= current.minAccuracy;
    const NewProgress next = next_progress(current, input, passed, now);
    VEL_TRY(context(upsert_progress(conn, input, next, now), "Failed to upsert lesson_progress: "));
    VEL_TRY(context(insert_attempt_run(conn, input), "Failed to insert lesson practice session: "));
    VEL_ASSIGN_OR_RETURN(LessonWithProgress stored,
                         get_lesson_for_student(conn, input.studentId, input.lessonId));
    const std::string payload = progress_payload_json(stored);
    const std::string entity_id = input.studentId + ":" + input.lessonId;
    VEL_TRY(context(db::enqueue_sync_event(conn, {"lesson_progress", entity_id, "UPSERT", payload}),
                    "Failed to enqueue lesson_progress sync: "));
    VEL_TRY(context(tx.commit(), "Failed to commit record_lesson_attempt: "));
    return LessonAttemptResult{std::move(stored), passed};
}

}  // namespace velmoran::lessons
