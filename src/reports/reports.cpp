#include "reports/reports.h"

#include <algorithm>
#include <cmath>

#include "db/database.h"

namespace velmoran::reports {
namespace {

struct PracticeAggregate {
    int64_t count = 0;
    int64_t seconds = 0;
    double net_wpm_sum = 0;
    double accuracy_sum = 0;
};

struct TestAggregate {
    int64_t count = 0;
    int64_t passed = 0;
    int64_t seconds = 0;
    double net_wpm_sum = 0;
    double accuracy_sum = 0;
    double best_net_wpm = 0;
};

Result<db::Row> single_student_row(const db::Connection& conn, db::Statement& stmt, std::string_view sql,
                                   const std::string& student_id) {
    VEL_ASSIGN_OR_RETURN(stmt, conn.prepare(sql));
    stmt.bind(1, student_id);
    return stmt.single_row();
}

Result<PracticeAggregate> aggregate_practice(const db::Connection& conn, const std::string& student_id) {
    db::Statement stmt;
    VEL_ASSIGN_OR_RETURN(db::Row row,
                         single_student_row(conn, stmt,
                                            "SELECT COUNT(*), COALESCE(SUM(duration_sec), 0), "
                                            "COALESCE(SUM(net_wpm), 0.0), COALESCE(SUM(accuracy), 0.0) "
                                            "FROM practice_sessions WHERE student_id = ?1",
                                            student_id));
    PracticeAggregate a;
    VEL_ASSIGN_OR_RETURN(a.count, row.integer(0));
    VEL_ASSIGN_OR_RETURN(a.seconds, row.integer(1));
    VEL_ASSIGN_OR_RETURN(a.net_wpm_sum, row.real(2));
    VEL_ASSIGN_OR_RETURN(a.accuracy_sum, row.real(3));
    return a;
}

Result<TestAggregate> aggregate_tests(const db::Connection& conn, const std::string& student_id) {
    db::Statement stmt;
    VEL_ASSIGN_OR_RETURN(
        db::Row row,
        single_student_row(conn, stmt,
                           "SELECT COUNT(*), COALESCE(SUM(CASE WHEN passed = 1 THEN 1 ELSE 0 END), 0), "
                           "COALESCE(SUM(duration_sec), 0), COALESCE(SUM(net_wpm), 0.0), "
                           "COALESCE(SUM(accuracy), 0.0), COALESCE(MAX(net_wpm), 0.0) "
                           "FROM typing_test_results WHERE student_id = ?1",
                           student_id));
    TestAggregate a;
    VEL_ASSIGN_OR_RETURN(a.count, row.integer(0));
    VEL_ASSIGN_OR_RETURN(a.passed, row.integer(1));
    VEL_ASSIGN_OR_RETURN(a.seconds, row.integer(2));
    VEL_ASSIGN_OR_RETURN(a.net_wpm_sum, row.real(3));
    VEL_ASSIGN_OR_RETURN(a.accuracy_sum, row.real(4));
    VEL_ASSIGN_OR_RETURN(a.best_net_wpm, row.real(5));
    return a;
}

Result<double> best_practice_wpm(const db::Connection& conn, const std::string& student_id) {
    db::Statement stmt;
    VEL_ASSIGN_OR_RETURN(
        db::Row row,
        single_student_row(conn, stmt,
                           "SELECT COALESCE(MAX(net_wpm), 0.0) FROM practice_sessions WHERE student_id = ?1;",
                           student_id));
    return row.real(0);
}

Result<std::vector<TrendRow>> read_trend(const db::Connection& conn, const std::string& student_id) {
    auto stmt = prepare_trend_query(conn, student_id);
    if (!stmt) return fail("Failed to prepare trend query: " + stmt.error());
    std::vector<TrendRow> rows;
    for (;;) {
        auto has_row = stmt->step();
        if (!has_row) return fail("Failed to map trend point: " + has_row.error());
        if (!*has_row) break;
        VEL_ASSIGN_OR_RETURN(TrendRow row,
                             context(map_trend_row(stmt->row()), "Failed to map trend point: "));
        rows.push_back(std::move(row));
    }
    return rows;
}

Status delete_rows(const db::Connection& conn, std::string_view sql, const std::string& student_id,
                   std::string_view failure) {
    auto stmt = conn.prepare(sql);
    if (!stmt) return fail(std::string(failure) + stmt.error());
    stmt->bind(1, student_id);
    return context(stmt->run(), failure);
}

}  // namespace

void TrendPoint::serialize(json::Writer& w) const {
    w.begin_object()
        .field("label", label)
        .field("netWpm", netWpm)
        .field("accuracy", accuracy)
        .field("recordedAt", recordedAt)
        .field("source", source)
        .end_object();
}

void ProgressSummary::serialize(json::Writer& w) const {
    w.begin_object()
        .field("avgNetWpm", avgNetWpm)
        .field("bestNetWpm", bestNetWpm)
        .field("avgAccuracy", avgAccuracy)
        .field("totalPracticeSeconds", totalPracticeSeconds)
        .field("lessonsCompleted", lessonsCompleted)
        .field("totalLessons", totalLessons)
        .field("testsPassed", testsPassed)
        .field("totalTests", totalTests)
        .key("recentTrend")
        .begin_array();
    for (const TrendPoint& point : recentTrend) point.serialize(w);
    w.end_array().end_object();
}

std::string ProgressSummary::to_reply_json() const {
    return json::to_text(*this);
}

double round_to_hundredths(double value) { return std::round(value * 100.0) / 100.0; }

Result<int64_t> count_lessons(const db::Connection& conn) {
    return context(conn.query_integer("SELECT COUNT(*) FROM lessons;"), "Failed to count lessons: ");
}

Result<int64_t> count_completed_lessons(const db::Connection& conn, const std::string& student_id) {
    db::Statement stmt;
    auto row = single_student_row(
        conn, stmt, "SELECT COUNT(*) FROM lesson_progress WHERE student_id = ?1 AND status = 'completed';",
        student_id);
    if (!row) return fail("Failed to count completed lessons: " + row.error());
    return context(row->integer(0), "Failed to count completed lessons: ");
}

Result<db::Statement> prepare_trend_query(const db::Connection& conn, const std::string& student_id) {
    VEL_ASSIGN_OR_RETURN(
        db::Statement stmt,
        conn.prepare("SELECT net_wpm, accuracy, recorded_at, source FROM ("
                     "SELECT net_wpm, accuracy, started_at AS recorded_at, 'practice' AS source "
                     "FROM practice_sessions WHERE student_id = ?1 "
                     "UNION ALL "
                     "SELECT net_wpm, accuracy, completed_at AS recorded_at, 'test' AS source "
                     "FROM typing_test_results WHERE student_id = ?1"
                     ") ORDER BY recorded_at DESC LIMIT 10"));
    stmt.bind(1, student_id);
    return stmt;
}

Result<TrendRow> map_trend_row(const db::Row& row) {
    TrendRow r;
    VEL_ASSIGN_OR_RETURN(r.net_wpm, row.real(0));
    VEL_ASSIGN_OR_RETURN(r.accuracy, row.real(1));
    VEL_ASSIGN_OR_RETURN(r.recorded_at, row.text(2));
    VEL_ASSIGN_OR_RETURN(r.source, row.text(3));
    return r;
}

std::vector<TrendPoint> label_trend_points(std::vector<TrendRow> rows) {
    std::vector<TrendPoint> points;
    points.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        TrendRow& row = rows[i];
        points.push_back({"#" + std::to_string(i + 1), row.net_wpm, row.accuracy, std::move(row.recorded_at),
                          std::move(row.source)});
    }
    return points;
}

Result<ProgressSummary> get_progress_summary(db::Database& db, const std::string& student_id) {
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    const db::Connection& conn = guard.conn();

    VEL_ASSIGN_OR_RETURN(PracticeAggregate practice, context(aggregate_practice(conn, student_id),
                                                             "Failed to aggregate practice_sessions: "));
    VEL_ASSIGN_OR_RETURN(TestAggregate tests, context(aggregate_tests(conn, student_id),
                                                      "Failed to aggregate typing_test_results: "));
    VEL_ASSIGN_OR_RETURN(double best_practice,
                         context(best_practice_wpm(conn, student_id), "Failed to query best session wpm: "));

    ProgressSummary summary;
    VEL_ASSIGN_OR_RETURN(summary.totalLessons, count_lessons(conn));
    VEL_ASSIGN_OR_RETURN(summary.lessonsCompleted, count_completed_lessons(conn, student_id));

    if (const int64_t n = practice.count + tests.count; n > 0) {
        const auto count = static_cast<double>(n);
        summary.avgNetWpm = round_to_hundredths((practice.net_wpm_sum + tests.net_wpm_sum) / count);
        summary.avgAccuracy = round_to_hundredths((practice.accuracy_sum + tests.accuracy_sum) / count);
    }
    summary.bestNetWpm = std::max(best_practice, tests.best_net_wpm);
    summary.totalPracticeSeconds = practice.seconds + tests.seconds;
    summary.testsPassed = tests.passed;
    summary.totalTests = tests.count;

    VEL_ASSIGN_OR_RETURN(std::vector<TrendRow> trend, read_trend(conn, student_id));
    std::reverse(trend.begin(), trend.end());
    summary.recentTrend = label_trend_points(std::move(trend));
    return summary;
}

Status reset_progress(db::Database& db, const std::string& student_id) {
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    const db::Connection& conn = guard.conn();
    auto tx = db::Transaction::begin(conn);
    if (!tx) return fail("Failed to start reset_student_progress transaction: " + tx.error());
    VEL_TRY(delete_rows(conn, "DELETE FROM lesson_progress WHERE student_id = ?1;", student_id,
                        "Failed to clear lesson_progress: "));
    VEL_TRY(delete_rows(conn, "DELETE FROM practice_sessions WHERE student_id = ?1;", student_id,
                        "Failed to clear practice_sessions: "));
    VEL_TRY(delete_rows(conn, "DELETE FROM typing_test_results WHERE student_id = ?1;", student_id,
                        "Failed to clear typing_test_results: "));
    if (auto s = tx->commit(); !s) return fail("Failed to commit reset_student_progress: " + s.error());
    return {};
}

}  // namespace velmoran::reports
