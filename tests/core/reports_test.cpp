/*
 * Fills the store with practice runs, typing tests and lesson progress by plain SQL, then checks
 * the progress summary and the reset that clears it. Rows are inserted directly, so each test
 * picks exact times and scores, and an empty student argument means the guest. Results are read
 * either as a ProgressSummary struct or as the JSON reply of the matching command. A second
 * student, "other", often gets rows too, so a query that forgets to filter by student changes an
 * expected number.
 */
#include "reports/reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store_fixture.h"

namespace velmoran::reports {
namespace {

using velmoran::testing::StoreTest;

class Progress : public StoreTest {
  protected:
    // The two courses differ in language, which lets the lesson total show that it is not limited
    // to one language. The base SetUp goes first because these rows are added to the store it
    // prepares.
    void SetUp() override {
        StoreTest::SetUp();
        exec(
            "INSERT INTO courses (id, code, title, language, layout_code) VALUES "
            "('c-en', 'c_en', 'English', 'en', 'en_qwerty'), ('c-hi', 'c_hi', 'Hindi', 'hi', 'hi_inscript');"
            "INSERT INTO lessons (id, course_id, title, content_text) VALUES "
            "('l1', 'c-en', 'One', 'asdf'), ('l2', 'c-en', 'Two', 'jkl;'), ('l3', 'c-hi', 'Three', 'x');");
        add_student("other");
    }

    // The run is written straight to the table with gross speed and counters at 0. Those columns
    // play no part in the expectations here; start time, duration, net speed and accuracy do.
    void practice(const std::string& started_at, double net, double accuracy, int duration = 60,
                  const std::string& student = "") {
        exec(
            "INSERT INTO practice_sessions (id, student_id, layout_id, started_at, duration_sec, gross_wpm, "
            "net_wpm, accuracy, keystrokes_total, errors_uncorrected) VALUES (lower(hex(randomblob(16))), '" +
            who(student) + "', 'layout-en-qwerty', '" + started_at + "', " + std::to_string(duration) +
            ", 0, " + number(net) + ", " + number(accuracy) + ", 0, 0)");
    }

    // The start is the text 's', not a date, so a trend that ordered or labelled tests by their
    // start would show it at once. Only completed_at carries a real time.
    void test(const std::string& completed_at, double net, double accuracy, bool passed, int duration = 300,
              const std::string& student = "") {
        exec(
            "INSERT INTO typing_test_results (id, student_id, layout_id, started_at, completed_at, "
            "duration_sec, "
            "gross_wpm, net_wpm, cpm, accuracy, chars_correct, chars_incorrect, passed) VALUES "
            "(lower(hex(randomblob(16))), '" +
            who(student) + "', 'layout-en-qwerty', 's', '" + completed_at + "', " + std::to_string(duration) +
            ", 0, " + number(net) + ", 0, " + number(accuracy) + ", 0, 0, " + (passed ? "1" : "0") + ")");
    }

    // The status is stored as given. Only "completed" counts towards lessonsCompleted;
    // "in_progress" does not.
    void lesson(const std::string& lesson_id, const std::string& status, const std::string& student = "") {
        exec(
            "INSERT INTO lesson_progress (id, student_id, lesson_id, status) VALUES "
            "(lower(hex(randomblob(16))), '" +
            who(student) + "', '" + lesson_id + "', '" + status + "')");
    }

    // A failed read is recorded as a test failure and yields a default summary, so the caller
    // still has a value to compare. ASSERT_TRUE cannot be used here because it needs a function
    // returning void.
    ProgressSummary summary(const std::string& student = "") {
        auto s = get_progress_summary(db(), who(student));
        EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error());
        return s.ok() ? *s : ProgressSummary{};
    }

    // Every lesson of every course, built-in ones included, whatever the language.
    int64_t all_lessons() { return count("SELECT COUNT(*) FROM lessons"); }

    std::string who(const std::string& student) const { return student.empty() ? guest() : student; }
    // Seventeen significant digits bring any double back unchanged from its text. std::to_string
    // stops at six decimals, which could alter the value before rounding is tested.
    static std::string number(double d) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        return buf;
    }

    // Adds up the student's rows in the three tables a reset clears. One lesson, one practice run
    // and one test therefore give 3, and 0 means that all three are empty.
    int64_t rows_of(const std::string& student) {
        const std::string where = " WHERE student_id = '" + student + "'";
        return count("SELECT (SELECT COUNT(*) FROM lesson_progress" + where + ") + (SELECT COUNT(*) FROM " +
                     "practice_sessions" + where + ") + (SELECT COUNT(*) FROM typing_test_results" + where +
                     ")");
    }
};

// An unknown id gets the same zero-filled reply as a guest with no runs, not an error. The run
// stored for "other" would show up as 50 if the student filter were lost.
TEST_F(Progress, StudentWithoutRecordsGetsAnEmptySummary) {
    practice("2026-01-01T00:00:00Z", 50, 99, 60, "other");
    for (const std::string& id : {guest(), std::string("no-such-student")}) {
        auto reply = call("get_student_progress_summary", R"({"studentId":")" + id + R"("})");
        ASSERT_TRUE(reply.ok) << reply.body;
        EXPECT_EQ(reply.body,
                  R"({"avgNetWpm":0.0,"bestNetWpm":0.0,"avgAccuracy":0.0,"totalPracticeSeconds":0,)"
                  R"("lessonsCompleted":0,"totalLessons":)" +
                      std::to_string(all_lessons()) + R"(,"testsPassed":0,"totalTests":0,"recentTrend":[]})");
    }
}

// With two runs of each kind, pooling them and averaging the two means both give 25. The uneven
// counts after the delete further down are what separate the two methods.
TEST_F(Progress, EveryRunWeighsTheSameAndFailedTestsCountEverywhereButPassed) {
    practice("2026-01-01T10:00:00.000Z", 20, 90, 60);
    practice("2026-01-02T10:00:00.000Z", 30, 95, 120);
    test("2026-01-03T10:00:00+00:00", 40, 97, true, 300);
    test("2026-01-04T10:00:00+00:00", 10, 70, false, 600);
    lesson("l1", "completed");
    lesson("l2", "in_progress");
    lesson("l3", "completed", "other");
    test("2026-01-05T10:00:00+00:00", 99, 100, true, 60, "other");

    ProgressSummary s = summary();
    EXPECT_EQ(s.avgNetWpm, 25.0);    // (20 + 30 + 40 + 10) / 4, not the mean of the two means
    EXPECT_EQ(s.avgAccuracy, 88.0);  // (90 + 95 + 97 + 70) / 4
    EXPECT_EQ(s.bestNetWpm, 40.0);
    // Test time is part of the total: 60 + 120 + 300 + 600.
    EXPECT_EQ(s.totalPracticeSeconds, 1080);
    EXPECT_EQ(s.lessonsCompleted, 1);
    EXPECT_EQ(s.totalLessons, all_lessons());
    EXPECT_EQ(s.testsPassed, 1);
    EXPECT_EQ(s.totalTests, 2);
    ASSERT_EQ(s.recentTrend.size(), 4u);
    EXPECT_EQ(s.recentTrend[3].source, "test");
    EXPECT_EQ(s.recentTrend[3].netWpm, 10.0);

    // Two practice runs at 20 and 30 and one test at 40 average 30, not 32.5; the passed test still counts
    // once the failed one is gone, so the count follows `passed` rather than the number of other tests.
    exec("DELETE FROM typing_test_results WHERE net_wpm = 10");
    ProgressSummary only_passed = summary();
    EXPECT_EQ(only_passed.avgNetWpm, 30.0);
    EXPECT_EQ(only_passed.testsPassed, 1);
    EXPECT_EQ(only_passed.totalTests, 1);
}

TEST_F(Progress, AveragesRoundHalvesAwayFromZeroOnTheDoubleProduct) {
    // The value is multiplied by 100 before rounding, so the double product decides. 2.675 gives
    // exactly 267.5 and goes up to 2.68, while 1.005 gives slightly less than 100.5 and goes down
    // to 1.0.
    const std::pair<double, double> cases[] = {
        {30.125, 30.13}, {1.005, 1.0}, {2.675, 2.68}, {-30.125, -30.13}, {41.37, 41.37}, {0.004, 0.0},
    };
    for (const auto& [value, rounded] : cases) EXPECT_EQ(round_to_hundredths(value), rounded) << value;

    practice("2026-01-01T00:00:00Z", 30.125, 2.675);
    ProgressSummary one = summary();
    EXPECT_EQ(one.avgNetWpm, 30.13);
    EXPECT_EQ(one.avgAccuracy, 2.68);

    // The best speed is passed on as stored.
    test("2026-01-02T00:00:00+00:00", 41.37, 90, true);
    // Slower than the stored 41.37 but equal to it once rounded, so the best stays 41.37. The
    // later 55.555 would change under any rounding to hundredths.
    practice("2026-01-03T00:00:00Z", 41.3699, 90);
    EXPECT_EQ(summary().bestNetWpm, 41.37);
    practice("2026-01-04T00:00:00Z", 55.555, 90);
    EXPECT_EQ(summary().bestNetWpm, 55.555);
}

// Net speed doubles as a tag for the day: a practice run on day 6 has 6, a test on day 11 has 111.
// The guest ends up with 15 runs, and the five oldest, practice days 1 to 5, drop out.
TEST_F(Progress, TrendHoldsTheTenNewestRunsOldestFirst) {
    practice("2026-01-01T10:00:00.000Z", 1, 50);
    EXPECT_EQ(summary().recentTrend.size(), 1u);
    EXPECT_EQ(summary().recentTrend[0].label, "#1");

    // Practice sessions are placed by their start, tests by their completion.
    for (int day = 2; day <= 12; ++day) {
        char at[32];
        std::snprintf(at, sizeof at, "2026-01-%02dT10:00:00.000Z", day);
        practice(at, day, 50 + day);
    }
    // Two hours after that day's practice run, which makes this test the oldest of the ten kept
    // and therefore "#1". Labels number the places in the window, not the student's whole history.
    test("2026-01-05T12:00:00+00:00", 105, 95, true);
    test("2026-01-11T12:00:00+00:00", 111, 96, false);
    test("2026-01-13T00:00:00+00:00", 113, 97, true);
    practice("2026-01-13T00:00:00Z", 99, 99, 60, "other");

    auto reply = call("get_student_progress_summary", R"({"studentId":")" + guest() + R"("})");
    ASSERT_TRUE(reply.ok);
    const auto trend = summary().recentTrend;
    ASSERT_EQ(trend.size(), 10u);
    std::vector<std::string> seen;
    for (size_t i = 0; i < trend.size(); ++i) {
        EXPECT_EQ(trend[i].label, "#" + std::to_string(i + 1));
        seen.push_back(trend[i].source + ":" + std::to_string(static_cast<int>(trend[i].netWpm)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"test:105", "practice:6", "practice:7", "practice:8",
                                              "practice:9", "practice:10", "practice:11", "test:111",
                                              "practice:12", "test:113"}));
    EXPECT_EQ(trend[0].recordedAt, "2026-01-05T12:00:00+00:00");
    EXPECT_EQ(trend[0].accuracy, 95.0);
    EXPECT_EQ(trend[9].recordedAt, "2026-01-13T00:00:00+00:00");
    EXPECT_NE(reply.body.find(R"({"label":"#10","netWpm":113.0,"accuracy":97.0,)"
                              R"("recordedAt":"2026-01-13T00:00:00+00:00","source":"test"}]})"),
              std::string::npos)
        << reply.body;
}

// Profiles, lessons and queued sync entries survive a reset. The queue still holds its single
// PENDING row afterwards, so the reset neither drops waiting work nor queues any of its own.
TEST_F(Progress, ResetClearsOnlyTheStudentsRecords) {
    practice("2026-01-01T00:00:00Z", 20, 90);
    test("2026-01-02T00:00:00+00:00", 30, 90, true);
    lesson("l1", "completed");
    practice("2026-01-01T00:00:00Z", 20, 90, 60, "other");
    lesson("l1", "completed", "other");
    exec(
        "INSERT INTO sync_queue (entity_type, entity_id, operation, payload_json, idempotency_key) "
        "VALUES ('typing_test_result', 'r1', 'INSERT', '{}', 'k1')");

    const int64_t lessons_before = all_lessons();
    auto reply = call("reset_student_progress", R"({"studentId":")" + guest() + R"("})");
    ASSERT_TRUE(reply.ok) << reply.body;
    EXPECT_EQ(reply.body, "null");
    EXPECT_EQ(rows_of(guest()), 0);
    EXPECT_EQ(rows_of("other"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_profiles"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons"), lessons_before);
    EXPECT_EQ(text("SELECT status FROM sync_queue"), "PENDING");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), 1);
    EXPECT_EQ(summary().totalLessons, lessons_before);

    // Resetting an unknown student succeeds without deleting anything, just as for one with no
    // records.
    auto unknown = call("reset_student_progress", R"({"studentId":"nobody"})");
    EXPECT_TRUE(unknown.ok);
    EXPECT_EQ(unknown.body, "null");
    EXPECT_EQ(rows_of("other"), 2);
}

// RAISE(ABORT) undoes only the failing statement and leaves an open transaction open. Rows deleted
// earlier from the other tables come back only if the reset rolls back itself, whichever table
// refuses.
TEST_F(Progress, ResetThatFailsPartWayDeletesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"lesson_progress", "Failed to clear lesson_progress: kept"},
        {"practice_sessions", "Failed to clear practice_sessions: kept"},
        {"typing_test_results", "Failed to clear typing_test_results: kept"},
    };
    // Each table needs a guest row, because the trigger fires once per deleted row and would stay
    // silent on an empty match.
    practice("2026-01-01T00:00:00Z", 20, 90);
    test("2026-01-02T00:00:00+00:00", 30, 90, true);
    lesson("l1", "completed");
    for (const auto& [table, expected] : cases) {
        SCOPED_TRACE(table);
        exec(std::string("CREATE TRIGGER keep BEFORE DELETE ON ") + table +
             " BEGIN SELECT RAISE(ABORT, 'kept'); END;");
        Status reset = reset_progress(db(), guest());
        ASSERT_FALSE(reset.ok());
        EXPECT_EQ(reset.error(), expected);
        EXPECT_EQ(rows_of(guest()), 3);
        exec("DROP TRIGGER keep");
        // A transaction left open would spoil the next reset on this connection. The guard lives
        // until the end of the iteration, so the lock is free again before that reset.
        auto guard = db().lock();
        EXPECT_FALSE(guard->conn().in_transaction());
    }
    ASSERT_TRUE(reset_progress(db(), guest()).ok());
    EXPECT_EQ(rows_of(guest()), 0);
}

}  // namespace
}  // namespace velmoran::reports
