#pragma once
// Practice sessions: finished drill and coach runs of a student, each saved with its sync event in
// one transaction, and the listing of a student's newest runs.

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

namespace velmoran::sessions {

struct PracticeSession {
    std::string id;
    std::string studentId;
    std::optional<std::string> lessonId;
    std::string layoutId;
    std::string startedAt;
    int64_t durationSec = 0;
    double grossWpm = 0;
    double netWpm = 0;
    double accuracy = 0;
    int64_t keystrokesTotal = 0;
    int64_t errorsUncorrected = 0;
    int64_t errorsCorrected = 0;
    std::string syncStatus;

    // The one JSON form of a run: the command reply, the list element and the sync payload alike.
    void serialize(json::Writer& w) const;
    std::string to_reply_json() const;
};

struct SavePracticeSessionInput {
    std::string studentId;
    std::optional<std::string> lessonId;
    std::string layoutId;
    std::string startedAt;
    int64_t durationSec = 0;
    double grossWpm = 0;
    double netWpm = 0;
    double accuracy = 0;
    int64_t keystrokesTotal = 0;
    int64_t errorsUncorrected = 0;
    int64_t errorsCorrected = 0;

    static const json::Record<SavePracticeSessionInput>& json_record();
};

inline constexpr const char* kInvalidCounters = "Invalid practice session counters.";
inline constexpr int64_t kMinListLimit = 1;
inline constexpr int64_t kMaxListLimit = 50;

Result<PracticeSession> save_session(db::Database& db, const SavePracticeSessionInput& input);
// Newest first by the start time text; the limit is clamped to 1..50.
Result<std::vector<PracticeSession>> list_recent_sessions(db::Database& db, std::string_view student_id,
                                                          int64_t limit);

Result<PracticeSession> map_session_row(const db::Row& row);
Status enqueue_session_sync(const db::Connection& conn, const PracticeSession& session);

}  // namespace velmoran::sessions
