/*
 * Reads lessons joined with one student's progress and records attempts at them. One select text
 * serves the single lesson and the ordered list, so both fill the same record. An attempt runs
 * under the database lock in one transaction: read the lesson, judge the attempt, write progress,
 * add a practice run, read the lesson back, queue that state for sync, commit. A failing step
 * returns before the commit. The helpers that take a connection do not lock, so their caller must
 * hold the guard.
 */
#include "lessons/lessons.h"

#include <algorithm>

#include "db/outbox.h"
#include "db/rows.h"
#include "util/time.h"
#include "util/uuid.h"

namespace velmoran::lessons {
namespace {

// The student id stands in the join condition, not in a WHERE clause, so a lesson the student
// never tried still gives a row, with null progress columns that the column list turns into
// defaults. Both statements built on this text take the student as ?1.
constexpr auto kLessonQuery =
    db::sql("SELECT ", db::columns<LessonWithProgress>,
            " FROM lessons l JOIN courses c ON c.id = l.course_id "
            "LEFT JOIN lesson_progress lp ON lp.lesson_id = l.id AND lp.student_id = ?1");
constexpr auto kLessonById = db::sql(kLessonQuery, " WHERE l.id = ?2;");
constexpr auto kLessonsInOrder = db::sql(kLessonQuery, " ORDER BY c.sort_order ASC, l.sort_order ASC;");

Result<LessonWithProgress> read_lesson(const db::Connection& conn, std::string_view student_id,
                                       std::string_view lesson_id) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(kLessonById));
    stmt.bind(1, student_id).bind(2, lesson_id);
    return db::read_one<LessonWithProgress>(stmt);
}

// Complete new values, not increments: the upsert writes them over the old row, so they must be
// computed from progress read in the same transaction.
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
    // The `||` binds before the `?:`, so either a pass now or an earlier completion gives
    // "completed".
    next.status = passed || current.status == "completed" ? "completed" : "in_progress";
    // The two bests rise independently and may come from different attempts: stored 32 wpm at 91
    // and an attempt of 28 wpm at 97 give 32 and 97.
    next.bestWpm = std::max(current.bestWpm, attempt.netWpm);
    next.bestAccuracy = std::max(current.bestAccuracy, attempt.accuracy);
    // Failed attempts count too. A student without a row reads as 0, so the first attempt stores
    // 1.
    next.attemptsCount = current.attemptsCount + 1;
    // When neither branch applies the time stays empty, which is the state of a lesson not yet
    // passed.
    if (current.completedAt) {
        next.completedAt = current.completedAt;
    } else if (passed) {
        next.completedAt = now;
    }
    return next;
}

Status upsert_progress(const db::Connection& conn, const RecordLessonAttemptInput& attempt,
                       const NewProgress& next, const std::string& now) {
    // The conflict target is the student and lesson pair, so a repeated attempt updates the
    // existing row. That row keeps its own id, and the COALESCE keeps a completion time already
    // stored whatever value is bound here.
    VEL_ASSIGN_OR_RETURN(
        db::Statement stmt,
        conn.prepare(
            "INSERT INTO lesson_progress (id, student_id, lesson_id, status, best_wpm, best_accuracy, "
            "attempts_count, completed_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
            "ON CONFLICT(student_id, lesson_id) DO UPDATE SET status = excluded.status, "
            "best_wpm = excluded.best_wpm, best_accuracy = excluded.best_accuracy, "
            "attempts_count = excluded.attempts_count, updated_at = excluded.updated_at, "
            "completed_at = COALESCE(lesson_progress.completed_at, excluded.completed_at);"));
    // The fresh id is used only when the insert makes a new row; on a conflict it is dropped.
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

// The practice run that an attempt also is.
sessions::SavePracticeSessionInput practice_run(const RecordLessonAttemptInput& attempt) {
    sessions::SavePracticeSessionInput run;
    // Assigning through the base reference copies only the shared run figures. The other four
    // members are declared separately in the two types and have to be copied by name.
    static_cast<sessions::RunFigures&>(run) = attempt;
    run.studentId = attempt.studentId;
    run.lessonId = attempt.lessonId;
    run.layoutId = attempt.layoutId;
    run.startedAt = attempt.startedAt;
    return run;
}

}  // namespace

Result<LessonWithProgress> get_lesson_for_student(const db::Connection& conn, std::string_view student_id,
                                                  std::string_view lesson_id) {
    return context(read_lesson(conn, student_id, lesson_id), "Lesson not found: ");
}

std::string progress_payload_json(const LessonWithProgress& lesson) { return lesson.to_reply_json(); }

Result<std::vector<LessonWithProgress>> list_lessons_for_student(db::Database& db,
                                                                 std::string_view student_id) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    auto stmt = guard.conn().prepare(kLessonsInOrder);
    if (!stmt) return fail("Failed to prepare list_lessons_with_progress: " + stmt.error());
    stmt->bind(1, student_id);
    return db::read_all<LessonWithProgress>(*stmt, "Failed to map lesson row: ");
}

Result<LessonAttemptResult> record_attempt(db::Database& db, const RecordLessonAttemptInput& input) {
    // One time serves the whole attempt, so a first pass stores the same value as completion and
    // update time.
    const std::string now = util::rfc3339_utc_now();

    // Declared before the transaction, so on every return the transaction object is destroyed
    // first and the guard last.
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin record_lesson_attempt transaction: "));
    VEL_ASSIGN_OR_RETURN(LessonWithProgress current,
                         get_lesson_for_student(conn, input.studentId, input.lessonId));
    // Judges this attempt alone: with minimums of 25 and 90, an attempt of 25.0 at 90.0 passes and
    // 24.9 at 99 does not. It can be false while the lesson's status stays "completed".
    const bool passed =
        input.netWpm >= static_cast<double>(current.minWpm) && input.accuracy >= current.minAccuracy;
    const NewProgress next = next_progress(current, input, passed, now);
    VEL_TRY(context(upsert_progress(conn, input, next, now), "Failed to upsert lesson_progress: "));
    VEL_TRY(context(sessions::insert_run(conn, util::new_uuid_v4(), practice_run(input)),
                    "Failed to insert lesson practice session: "));
    // Read again after the upsert, so the reply and the sync payload show the row as stored,
    // including a completion time that the upsert kept.
    VEL_ASSIGN_OR_RETURN(LessonWithProgress stored,
                         get_lesson_for_student(conn, input.studentId, input.lessonId));
    const std::string payload = progress_payload_json(stored);
    // Built from the pair and not from the row's own id: student "s1" and lesson "l7" give "s1:l7"
    // on every attempt.
    const std::string entity_id = input.studentId + ":" + input.lessonId;
    VEL_TRY(context(db::enqueue_sync_event(conn, {"lesson_progress", entity_id, "UPSERT", payload}),
                    "Failed to enqueue lesson_progress sync: "));
    VEL_TRY(context(tx.commit(), "Failed to commit record_lesson_attempt: "));
    // The payload text was made above, so the record can be moved out here.
    return LessonAttemptResult{std::move(stored), passed};
}

}  // namespace velmoran::lessons
