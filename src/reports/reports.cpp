/*
 * Condenses one student's stored runs into a progress summary and clears them again on request.
 * Small aggregate structs carry SQL expressions as their column names, so the same field list
 * writes the SELECT and receives its row. Sums and counts from both tables are then merged in
 * code, because an average across practice and tests needs both. The trend takes its own path:
 * read newest first, reversed, then labelled. The helpers work on a connection that is already
 * locked; only the two functions that take a Database lock it.
 */
#include "reports/reports.h"

#include <algorithm>
#include <cmath>

#include "db/database.h"
#include "db/rows.h"

namespace velmoran::reports {
namespace {

// Holds sums instead of averages so that tests can be merged in with the right weight: 3 sessions
// summing to 120 and 1 test at 60 give 180 / 4 = 45, while the mean of the two averages would be
// 50. SUM over no rows is NULL in SQL, so COALESCE turns it into 0 for a student without sessions.
struct PracticeAggregate {
    int64_t count = 0;
    int64_t seconds = 0;
    double net_wpm_sum = 0;
    double accuracy_sum = 0;

    static constexpr auto fields() {
        using T = PracticeAggregate;
        return json::fields("PracticeAggregate",
                            json::column("COUNT(*)", &T::count),
                            json::column("COALESCE(SUM(duration_sec), 0)", &T::seconds),
                            json::column("COALESCE(SUM(net_wpm), 0.0)", &T::net_wpm_sum),
                            json::column("COALESCE(SUM(accuracy), 0.0)", &T::accuracy_sum));
    }
};

struct TestAggregate {
    int64_t count = 0;
    // Counts rows whose passed column is 1; the ELSE branch makes any other value, NULL included,
    // add 0.
    int64_t passed = 0;
    int64_t seconds = 0;
    double net_wpm_sum = 0;
    double accuracy_sum = 0;
    double best_net_wpm = 0;

    static constexpr auto fields() {
        using T = TestAggregate;
        return json::fields("TestAggregate",
                            json::column("COUNT(*)", &T::count),
                            json::column("COALESCE(SUM(CASE WHEN passed = 1 THEN 1 ELSE 0 END), 0)",
                                         &T::passed),
                            json::column("COALESCE(SUM(duration_sec), 0)", &T::seconds),
                            json::column("COALESCE(SUM(net_wpm), 0.0)", &T::net_wpm_sum),
                            json::column("COALESCE(SUM(accuracy), 0.0)", &T::accuracy_sum),
                            json::column("COALESCE(MAX(net_wpm), 0.0)", &T::best_net_wpm));
    }
};

// Without a GROUP BY an aggregate query yields exactly one row even when nothing matches, which
// single_student_row relies on.
constexpr auto kPracticeAggregate =
    db::sql("SELECT ", db::columns<PracticeAggregate>, " FROM practice_sessions WHERE student_id = ?1");
constexpr auto kTestAggregate =
    db::sql("SELECT ", db::columns<TestAggregate>, " FROM typing_test_results WHERE student_id = ?1");
// Both halves name their time column recorded_at so that one ORDER BY can rank them together, and
// the limit applies to the merged list, not to each table. UNION ALL keeps rows that happen to be
// identical, which a plain UNION would merge. ?1 appears twice but is a single parameter, bound
// once.
constexpr auto kTrend = db::sql("SELECT ", db::columns<TrendRow>,
                                " FROM ("
                                "SELECT net_wpm, accuracy, started_at AS recorded_at, 'practice' AS source "
                                "FROM practice_sessions WHERE student_id = ?1 "
                                "UNION ALL "
                                "SELECT net_wpm, accuracy, completed_at AS recorded_at, 'test' AS source "
                                "FROM typing_test_results WHERE student_id = ?1"
                                ") ORDER BY recorded_at DESC LIMIT 10");

// The statement with the student bound to ?1, stepped to its one row.
Result<db::Row> single_student_row(const db::Connection& conn, db::Statement& stmt, std::string_view sql,
                                   const std::string& student_id) {
    // The statement is stored in the caller's variable, so it is still alive while the caller
    // reads the returned row.
    VEL_ASSIGN_OR_RETURN(stmt, conn.prepare(sql));
    stmt.bind(1, student_id);
    return stmt.single_row();
}

// The sql must select db::columns<Aggregate>, so that the columns match the fields being read.
template <class Aggregate>
Result<Aggregate> aggregate(const db::Connection& conn, std::string_view sql, const std::string& student_id) {
    db::Statement stmt;
    VEL_ASSIGN_OR_RETURN(db::Row row, single_student_row(conn, stmt, sql, student_id));
    return db::read_row<Aggregate>(row);
}

// Yields 0.0 for a student without sessions, which leaves the best test speed to win in
// get_progress_summary.
Result<double> best_practice_wpm(const db::Connection& conn, const std::string& student_id) {
    db::Statement stmt;
    VEL_ASSIGN_OR_RETURN(
        db::Row row,
        single_student_row(conn, stmt,
                           "SELECT COALESCE(MAX(net_wpm), 0.0) FROM practice_sessions WHERE student_id = ?1;",
                           student_id));
    return row.real(0);
}

// Returns the rows newest first, as the query orders them; the caller has to reverse them before
// labelling.
Result<std::vector<TrendRow>> read_trend(const db::Connection& conn, const std::string& student_id) {
    auto stmt = prepare_trend_query(conn, student_id);
    if (!stmt) return fail("Failed to prepare trend query: " + stmt.error());
    return db::read_all<TrendRow>(*stmt, "Failed to map trend point: ");
}

// The failure text is put in front of prepare and run errors alike. A DELETE that matches no rows
// is not an error, so resetting a student without data works.
Status delete_rows(const db::Connection& conn, std::string_view sql, const std::string& student_id,
                   std::string_view failure) {
    auto stmt = conn.prepare(sql);
    if (!stmt) return fail(std::string(failure) + stmt.error());
    stmt->bind(1, student_id);
    return context(stmt->run(), failure);
}

}  // namespace

double round_to_hundredths(double value) { return std::round(value * 100.0) / 100.0; }

Result<int64_t> count_lessons(const db::Connection& conn) {
    return context(conn.query_integer("SELECT COUNT(*) FROM lessons;"), "Failed to count lessons: ");
}

Result<int64_t> count_completed_lessons(const db::Connection& conn, const std::string& student_id) {
    db::Statement stmt;
    auto row = single_student_row(
        conn, stmt, "SELECT COUNT(*) FROM lesson_progress WHERE student_id = ?1 AND status = 'completed';",
        student_id);
    // A failing query and an unreadable column are reported with the same prefix.
    if (!row) return fail("Failed to count completed lessons: " + row.error());
    return context(row->integer(0), "Failed to count completed lessons: ");
}

Result<db::Statement> prepare_trend_query(const db::Connection& conn, const std::string& student_id) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(kTrend));
    stmt.bind(1, student_id);
    return stmt;
}

// Labels follow position, not time: of three rows the last gets "#3", which is the newest only if
// the caller passed them oldest first.
std::vector<TrendPoint> label_trend_points(std::vector<TrendRow> rows) {
    std::vector<TrendPoint> points;
    points.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        TrendPoint point;
        // Assigns only the TrendRow part of the point, moving its strings out of the row; the
        // label is set separately.
        static_cast<TrendRow&>(point) = std::move(rows[i]);
        point.label = "#" + std::to_string(i + 1);
        points.push_back(std::move(point));
    }
    return points;
}

Result<ProgressSummary> get_progress_summary(db::Database& db, const std::string& student_id) {
    // The guard lives until the function returns, so all the queries below run under one lock.
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    const db::Connection& conn = guard.conn();

    VEL_ASSIGN_OR_RETURN(PracticeAggregate practice,
                         context(aggregate<PracticeAggregate>(conn, kPracticeAggregate, student_id),
                                 "Failed to aggregate practice_sessions: "));
    VEL_ASSIGN_OR_RETURN(TestAggregate tests,
                         context(aggregate<TestAggregate>(conn, kTestAggregate, student_id),
                                 "Failed to aggregate typing_test_results: "));
    VEL_ASSIGN_OR_RETURN(double best_practice,
                         context(best_practice_wpm(conn, student_id), "Failed to query best session wpm: "));

    ProgressSummary summary;
    VEL_ASSIGN_OR_RETURN(summary.totalLessons, count_lessons(conn));
    VEL_ASSIGN_OR_RETURN(summary.lessonsCompleted, count_completed_lessons(conn, student_id));

    // With no runs at all the averages keep their default 0 instead of dividing zero by zero.
    if (const int64_t n = practice.count + tests.count; n > 0) {
        const auto count = static_cast<double>(n);
        summary.avgNetWpm = round_to_hundredths((practice.net_wpm_sum + tests.net_wpm_sum) / count);
        summary.avgAccuracy = round_to_hundredths((practice.accuracy_sum + tests.accuracy_sum) / count);
    }
    // Each side is 0 when it has no rows, so the maximum needs no check for missing data.
    summary.bestNetWpm = std::max(best_practice, tests.best_net_wpm);
    summary.totalPracticeSeconds = practice.seconds + tests.seconds;
    summary.testsPassed = tests.passed;
    summary.totalTests = tests.count;

    // The query must sort newest first for its limit to keep the latest runs, while the labels
    // need oldest first. Of 12 runs, numbers 12 down to 3 come back; after the reversal run 3 is
    // "#1" and run 12 is "#10".
    VEL_ASSIGN_OR_RETURN(std::vector<TrendRow> trend, read_trend(conn, student_id));
    std::reverse(trend.begin(), trend.end());
    summary.recentTrend = label_trend_points(std::move(trend));
    return summary;
}

Status reset_progress(db::Database& db, const std::string& student_id) {
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    const db::Connection& conn = guard.conn();
    // Declared after the guard and therefore destroyed before it, so the transaction ends while
    // the lock is still held. A failed delete returns before the commit is reached.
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
