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

// How long a finished run took and how fast it went: what every run holds, a typing test too.
struct RunSpeed {
    int64_t durationSec = 0;
    double grossWpm = 0;
    double netWpm = 0;

    static constexpr auto fields() {
        using T = RunSpeed;
        return json::fields("RunSpeed",
                            json::field("durationSec", &T::durationSec, "duration_sec"),
                            json::field("grossWpm", &T::grossWpm, "gross_wpm"),
                            json::field("netWpm", &T::netWpm, "net_wpm"));
    }
};

// The seven figures of a finished run, as a lesson attempt and a practice session hold them.
struct RunFigures : RunSpeed {
    double accuracy = 0;
    int64_t keystrokesTotal = 0;
    int64_t errorsUncorrected = 0;
    int64_t errorsCorrected = 0;

    static constexpr auto fields() {
        using T = RunFigures;
        return json::fields("RunFigures",
                            RunSpeed::fields(),
                            json::field("accuracy", &T::accuracy, "accuracy"),
                            json::field("keystrokesTotal", &T::keystrokesTotal, "keystrokes_total"),
                            json::field("errorsUncorrected", &T::errorsUncorrected, "errors_uncorrected"),
                            json::field("errorsCorrected", &T::errorsCorrected, "errors_corrected"));
    }
};

// A run as the interface saves it, and as its row holds it besides the id and sync status.
struct SavePracticeSessionInput : RunFigures {
    std::string studentId;
    std::optional<std::string> lessonId;
    std::string layoutId;
    std::string startedAt;

    static constexpr auto fields() {
        using T = SavePracticeSessionInput;
        return json::fields("SavePracticeSessionInput",
                            json::field("studentId", &T::studentId, "student_id"),
                            json::optional("lessonId", &T::lessonId, "lesson_id"),
                            json::field("layoutId", &T::layoutId, "layout_id"),
                            json::field("startedAt", &T::startedAt, "started_at"),
                            RunFigures::fields());
    }
};

struct PracticeSession : SavePracticeSessionInput {
    std::string id;
    std::string syncStatus;

    // The one JSON form of a run: the command reply, the list element and the sync payload alike.
    static constexpr auto fields() {
        using T = PracticeSession;
        return json::fields("PracticeSession",
                            json::field("id", &T::id, "id"),
                            SavePracticeSessionInput::fields(),
                            json::field("syncStatus", &T::syncStatus, "sync_status"));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

inline constexpr const char* kInvalidCounters = "Invalid practice session counters.";
inline constexpr int64_t kMinListLimit = 1;
inline constexpr int64_t kMaxListLimit = 50;

Result<PracticeSession> save_session(db::Database& db, const SavePracticeSessionInput& input);
// Newest first by the start time text; the limit is clamped to 1..50.
Result<std::vector<PracticeSession>> list_recent_sessions(db::Database& db, std::string_view student_id,
                                                          int64_t limit);

// Inserts the run's row, 'pending' for the cloud; the engine's text on failure.
Status insert_run(const db::Connection& conn, const std::string& id, const SavePracticeSessionInput& run);
Status enqueue_session_sync(const db::Connection& conn, const PracticeSession& session);

}  // namespace velmoran::sessions
