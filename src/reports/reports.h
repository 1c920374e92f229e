#pragma once
// A student's progress condensed from practice sessions, lesson attempts and typing tests, and
// the reset that clears it. Nothing here is stored; the summary is computed on every call.

#include <cstdint>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "json/writer.h"
#include "util/result.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::reports {

// One row of the trend query: the newest practice sessions and tests together.
struct TrendRow {
    double netWpm = 0;
    double accuracy = 0;
    std::string recordedAt;
    std::string source;  // 'practice' or 'test'

    static constexpr auto fields() {
        using T = TrendRow;
        return json::fields("TrendRow",
                            json::field("netWpm", &T::netWpm, "net_wpm"),
                            json::field("accuracy", &T::accuracy, "accuracy"),
                            json::field("recordedAt", &T::recordedAt, "recorded_at"),
                            json::field("source", &T::source, "source"));
    }
};

struct TrendPoint : TrendRow {
    std::string label;

    static constexpr auto fields() {
        return json::fields("TrendPoint",
                            json::field("label", &TrendPoint::label),
                            TrendRow::fields());
    }
};

struct ProgressSummary {
    double avgNetWpm = 0;
    double bestNetWpm = 0;
    double avgAccuracy = 0;
    int64_t totalPracticeSeconds = 0;
    int64_t lessonsCompleted = 0;
    int64_t totalLessons = 0;
    int64_t testsPassed = 0;
    int64_t totalTests = 0;
    std::vector<TrendPoint> recentTrend;

    static constexpr auto fields() {
        using T = ProgressSummary;
        return json::fields("ProgressSummary",
                            json::field("avgNetWpm", &T::avgNetWpm),
                            json::field("bestNetWpm", &T::bestNetWpm),
                            json::field("avgAccuracy", &T::avgAccuracy),
                            json::field("totalPracticeSeconds", &T::totalPracticeSeconds),
                            json::field("lessonsCompleted", &T::lessonsCompleted),
                            json::field("totalLessons", &T::totalLessons),
                            json::field("testsPassed", &T::testsPassed),
                            json::field("totalTests", &T::totalTests),
                            json::field("recentTrend", &T::recentTrend));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

// To two decimals, halves away from zero, on the double product.
double round_to_hundredths(double value);

Result<int64_t> count_lessons(const db::Connection& conn);
Result<int64_t> count_completed_lessons(const db::Connection& conn, const std::string& student_id);
// The ten newest practice sessions and tests, newest first, with the student bound.
Result<db::Statement> prepare_trend_query(const db::Connection& conn, const std::string& student_id);
// Oldest first in, labelled "#1".. out.
std::vector<TrendPoint> label_trend_points(std::vector<TrendRow> rows);

Result<ProgressSummary> get_progress_summary(db::Database& db, const std::string& student_id);

// Deletes the student's lesson progress, practice sessions and test results in one transaction.
// Queues nothing: items already in the outbox are still pushed.
Status reset_progress(db::Database& db, const std::string& student_id);

}  // namespace velmoran::reports
