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
    void serialize(json::Writer& w) const;
    std::string to_reply_json() const;
};

struct RecordLessonAttemptInput {
    std::string studentId;
    std::string lessonId;
    std::string layoutId;
    std::string startedAt;
    int64_t durationSec = 0;
    double grossWpm = 0;
    double netWpm = 0;
    double accuracy = 0;
    int64_t keystrokesTotal = 0;
    int64_t errorsUncorrected = 0;
    int64_t errorsCorrected = 0;

    static const json::Record<RecordLessonAttemptInput>& json_record();
};

struct LessonAttemptResult {
    LessonWithProgress lesson;
    bool passedThisAttempt = false;

    void serialize(json::Writer& w) const;
    std::string to_reply_json() const;
};

// A JSON array of strings, white space allowed around it; anything else gives an empty list.
std::vector<std::string> parse_target_keys(std::string_view stored);

// Every lesson of every course, by course order then lesson order, with the student's progress
// (the not-started defaults where the student has no row).
Result<std::vector<LessonWithProgress>> list_lessons_for_student(db::Database& db,
                                                                 std::string_view student_id);
Result<LessonAttemptResult> record_attempt(db::Database& db, const RecordLessonAttemptInput& input);

// Inner steps, run while the caller holds the lock.
Result<LessonWithProgress> map_lesson_row(const db::Row& row);
Result<LessonWithProgress> get_lesson_for_student(const db::Connection& conn, std::string_view student_id,
                                                  std::string_view lesson_id);
std::string progress_payload_json(const LessonWithProgress& lesson);

// Run by the opening on the bare connection: inserts only the built-in content that is missing,
// so a start on a complete database writes nothing.
Status seed_builtin_courses(const db::Connection& conn);

}  // namespace velmoran::lessons
