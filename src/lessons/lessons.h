#pragma once
// Lessons with a student's progress, and the lesson attempt: judged against the lesson's two
// thresholds, stored as progress and as a practice run, and queued for the cloud, in one transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "db/sqlite.h"
#include "json/record.h"
#include "json/writer.h"
#include "sessions/sessions.h"
#include "util/result.h"

namespace velmoran::lessons {

struct LessonWithProgress {
    std::string id;
    std::string courseId;
    std::string courseTitle;
    std::string language;
    std::string title;
    std::string lessonType;
    std::vector<std::string> targetKeys;
    std::string contentText;
    double minAccuracy = 0;
    int64_t minWpm = 0;
    int64_t sortOrder = 0;
    std::string status;
    double bestWpm = 0;
    double bestAccuracy = 0;
    int64_t attemptsCount = 0;
    std::optional<std::string> completedAt;

    // The one JSON form: list element, the attempt reply's `lesson` and the progress sync payload.
    // The columns are those of the lesson query, which joins the course (c) and the student's
    // progress (lp, the not-started defaults where the student has no row) to the lesson (l).
    static constexpr auto fields() {
        using T = LessonWithProgress;
        return json::fields("LessonWithProgress",
                            json::field("id", &T::id, "l.id"),
                            json::field("courseId", &T::courseId, "l.course_id"),
                            json::field("courseTitle", &T::courseTitle, "c.title"),
                            json::field("language", &T::language, "c.language"),
                            json::field("title", &T::title, "l.title"),
                            json::field("lessonType", &T::lessonType, "l.lesson_type"),
                            json::field("targetKeys", &T::targetKeys, "l.target_keys_json"),
                            json::field("contentText", &T::contentText, "l.content_text"),
                            json::field("minAccuracy", &T::minAccuracy, "l.min_accuracy"),
                            json::field("minWpm", &T::minWpm, "l.min_wpm"),
                            json::field("sortOrder", &T::sortOrder, "l.sort_order"),
                            json::field("status", &T::status, "COALESCE(lp.status, 'not_started') AS status"),
                            json::field("bestWpm", &T::bestWpm, "COALESCE(lp.best_wpm, 0.0) AS best_wpm"),
                            json::field("bestAccuracy", &T::bestAccuracy,
                                        "COALESCE(lp.best_accuracy, 0.0) AS best_accuracy"),
                            json::field("attemptsCount", &T::attemptsCount,
                                        "COALESCE(lp.attempts_count, 0) AS attempts_count"),
                            json::field("completedAt", &T::completedAt, "lp.completed_at"));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

struct RecordLessonAttemptInput : sessions::RunFigures {
    std::string studentId;
    std::string lessonId;
    std::string layoutId;
    std::string startedAt;

    static constexpr auto fields() {
        using T = RecordLessonAttemptInput;
        return json::fields("RecordLessonAttemptInput",
                            json::field("studentId", &T::studentId),
                            json::field("lessonId", &T::lessonId),
                            json::field("layoutId", &T::layoutId),
                            json::field("startedAt", &T::startedAt),
                            sessions::RunFigures::fields());
    }
};

struct LessonAttemptResult {
    LessonWithProgress lesson;
    bool passedThisAttempt = false;

    static constexpr auto fields() {
        using T = LessonAttemptResult;
        return json::fields("LessonAttemptResult",
                            json::field("lesson", &T::lesson),
                            json::field("passedThisAttempt", &T::passedThisAttempt));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

// Every lesson of every course, by course order then lesson order, with the student's progress
// (the not-started defaults where the student has no row).
Result<std::vector<LessonWithProgress>> list_lessons_for_student(db::Database& db,
                                                                 std::string_view student_id);
Result<LessonAttemptResult> record_attempt(db::Database& db, const RecordLessonAttemptInput& input);

// Inner steps, run while the caller holds the lock.
Result<LessonWithProgress> get_lesson_for_student(const db::Connection& conn, std::string_view student_id,
                                                  std::string_view lesson_id);
std::string progress_payload_json(const LessonWithProgress& lesson);

// Run by the opening on the bare connection: inserts only the built-in content that is missing,
// so a start on a complete database writes nothing.
Status seed_builtin_courses(const db::Connection& conn);

}  // namespace velmoran::lessons
