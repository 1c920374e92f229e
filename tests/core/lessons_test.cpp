/*
 * Exercises lesson progress and course seeding against a real database. Attempts go through the
 * command dispatcher as JSON; the tests then compare the reply with the rows left in
 * `lesson_progress`, `practice_sessions` and `sync_queue`, which one attempt changes together or
 * not at all. `LessonStore` starts each test with a fresh database from the shared fixture.
 * `CourseSeeding` instead opens one folder several times, because seeding happens during the
 * opening and has to respect what earlier openings and edits left there.
 */
#include "lessons/lessons.h"

#include <gtest/gtest.h>

#include "db/rows.h"
#include "learner_store_fixture.h"

namespace velmoran::lessons {
namespace {

using velmoran::testing::json_text_field;
using velmoran::testing::LearnerStoreTest;

TEST(TargetKeys, ParsedOrEmpty) {
    struct Case {
        const char* stored;
        std::vector<std::string> keys;
    };
    // The result is the full list or nothing: `["F", 1]` gives an empty list, not `F` alone. Space
    // around the array is accepted, other text after it is not.
    const Case cases[] = {
        {R"(["F","J"])", {"F", "J"}}, {"[]", {}},         {R"(["F", 1])", {}},    {"F J", {}}, {"null", {}},
        {R"({"F":1})", {}},           {R"(["F"] x)", {}}, {" [\"F\"] \n", {"F"}}, {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(db::read_text_list(c.stored), c.keys) << c.stored;
}

class LessonStore : public LearnerStoreTest {
  protected:
    // Builds the arguments of `record_lesson_attempt`. An empty `student` stands for the guest
    // profile, whose id is known only at run time. Texts are pasted in without escaping, so ids
    // must not contain quotes or backslashes.
    std::string attempt_args(double net_wpm, double accuracy, const std::string& lesson = "lesson-en-01",
                             const std::string& student = "",
                             const std::string& layout = "layout-en-qwerty") {
        return R"({"input":{"studentId":")" + (student.empty() ? guest_id_ : student) + R"(","lessonId":")" +
               lesson + R"(","layoutId":")" + layout +
               R"(","startedAt":"2026-03-01T10:00:00Z","durationSec":60,"grossWpm":40,"netWpm":)" +
               json::format_float(net_wpm) + R"(,"accuracy":)" + json::format_float(accuracy) +
               R"(,"keystrokesTotal":200,"errorsUncorrected":1,"errorsCorrected":2}})";
    }
    // Goes through `ok`, so a refused attempt fails the test at once with the reply in the
    // message.
    std::string attempt(double net_wpm, double accuracy, const std::string& lesson = "lesson-en-01") {
        return ok("record_lesson_attempt", attempt_args(net_wpm, accuracy, lesson));
    }
    // Puts the row into one text such as `completed 30.0 95.0 3`: status, best speed, best
    // accuracy, attempts. The outer COALESCE turns a missing row into `none`. The query does not
    // filter by student, so it suits tests where a single student has attempted the lesson.
    std::string progress(const std::string& lesson = "lesson-en-01") {
        return text(
            "SELECT COALESCE((SELECT status || ' ' || best_wpm || ' ' || best_accuracy || ' ' || "
            "attempts_count FROM lesson_progress WHERE lesson_id = '" +
            lesson + "'), 'none')");
    }
};

TEST_F(LessonStore, TheAttemptRuleAtItsThresholds) {
    // lesson-en-01 asks for 12 net WPM at 88 %.
    struct Case {
        double net_wpm, accuracy;
        bool passed;
    };
    // Both limits are inclusive and both must be met: 12.0 at 88.0 passes, while 11.99 fails
    // despite full accuracy and 87.99 fails despite high speed.
    const Case cases[] = {
        {30.0, 95.0, true},
        {12.0, 88.0, true},
        {11.99, 100.0, false},
        {50.0, 87.99, false},
    };
    for (const Case& c : cases) {
        // A completed lesson stays completed, so without this the row from a passing case would
        // hide the `in_progress` status expected of the failing ones.
        exec("DELETE FROM lesson_progress");
        const std::string reply = attempt(c.net_wpm, c.accuracy);
        EXPECT_NE(reply.find(c.passed ? R"(,"passedThisAttempt":true})" : R"(,"passedThisAttempt":false})"),
                  std::string::npos)
            << c.net_wpm << " " << c.accuracy << " " << reply;
        EXPECT_EQ(json_text_field(reply, "status"), c.passed ? "completed" : "in_progress");
        // The completion time must be set exactly when the attempt passes.
        EXPECT_EQ(count("SELECT COUNT(*) FROM lesson_progress WHERE completed_at IS NOT NULL"),
                  c.passed ? 1 : 0);
    }
}

TEST_F(LessonStore, ProgressThroughASeriesOfAttempts) {
    struct Step {
        double net_wpm, accuracy;
        bool passed;
        const char* stored;  // status, bests, count
    };
    // The two bests move independently and need not come from one attempt: after 10 WPM at 95 %
    // and 30 WPM at 90 % the row holds 30.0 and 95.0. A failed attempt can still raise one, as 5
    // WPM at 99 % does for accuracy. The steps share one row, so their order matters.
    const Step steps[] = {
        {-5.0, 40.0, false, "in_progress 0.0 40.0 1"},  // a negative speed leaves the 0.0 default
        {10.0, 95.0, false, "in_progress 10.0 95.0 2"}, {30.0, 90.0, true, "completed 30.0 95.0 3"},
        {5.0, 99.0, false, "completed 30.0 99.0 4"},  // a completed lesson never goes back
        {40.0, 89.0, true, "completed 40.0 99.0 5"},
    };
    std::string row_id, completed_at;
    for (const Step& s : steps) {
        const std::string reply = attempt(s.net_wpm, s.accuracy);
        EXPECT_EQ(reply.ends_with(R"("passedThisAttempt":true})"), s.passed) << reply;
        EXPECT_EQ(progress(), s.stored);
        const std::string id = text("SELECT id FROM lesson_progress");
        if (row_id.empty()) row_id = id;
        EXPECT_EQ(id, row_id);  // the row keeps the id of its first attempt
        const std::string stored_completion = text("SELECT completed_at FROM lesson_progress");
        // Remembers the time of the first pass. The last step passes again and must leave that
        // time as it was; before the first pass the column is NULL, which `text` returns as
        // `<null>`.
        if (completed_at.empty() && s.passed) completed_at = stored_completion;
        EXPECT_EQ(stored_completion, completed_at.empty() ? "<null>" : completed_at);
    }
    EXPECT_NE(completed_at.find("+00:00"), std::string::npos);
}

TEST_F(LessonStore, EachAttemptStoresARunAndQueuesThePayloadItReplies) {
    // Two attempts at the same lesson, both fast enough to pass, show that a second one adds new
    // rows to the queue and the sessions instead of replacing the first.
    for (int i = 0; i < 2; ++i) {
        const std::string reply = attempt(20.0 + i, 90.0, "lesson-hi-28");
        const std::string prefix = R"({"lesson":)";
        const std::string suffix = R"(,"passedThisAttempt":true})";
        ASSERT_EQ(reply.rfind(prefix, 0), 0u);
        // The reply is `{"lesson":` + object + `,"passedThisAttempt":true}`. Cutting off both ends
        // leaves the lesson object, which must match the queued payload byte for byte.
        const std::string lesson = reply.substr(prefix.size(), reply.size() - prefix.size() - suffix.size());
        EXPECT_EQ(text("SELECT payload_json FROM sync_queue ORDER BY id DESC LIMIT 1"), lesson);
        // The entity id joins student and lesson, so both attempts queue under the same entity.
        EXPECT_EQ(
            text(
                "SELECT entity_type || ' ' || entity_id || ' ' || operation || ' ' || status FROM sync_queue "
                "ORDER BY id DESC LIMIT 1"),
            "lesson_progress " + guest_id_ + ":lesson-hi-28 UPSERT PENDING");
    }
    // The entity is the same both times, so the distinct key is what tells the two queued changes
    // apart.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT idempotency_key) FROM sync_queue"), 2);
    // The arguments give `grossWpm` as the integer 40. The `typeof` test is needed because SQLite
    // treats 40 and 40.0 as equal and would not reveal a stored integer.
    EXPECT_EQ(count("SELECT COUNT(*) FROM practice_sessions WHERE lesson_id = 'lesson-hi-28' AND "
                    "sync_status = 'pending' AND gross_wpm = 40.0 AND typeof(gross_wpm) = 'real'"),
              2);
    // The practice session is marked pending in its own table but gets no queue entry of its own
    // here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE entity_type != 'lesson_progress'"), 0);
}

TEST_F(LessonStore, ListingShowsOnlyThatStudentsProgress) {
    attempt(30.0, 95.0, "lesson-hi-02");
    const std::string mine = ok("list_lessons_with_progress", R"({"studentId":")" + guest_id_ + R"("})");
    // A student id without a profile is no error for the listing; it shows the lessons as not
    // started.
    const std::string stranger = ok("list_lessons_with_progress", R"({"studentId":"nobody"})");
    // Relies on `id` being the first key of a lesson object: the search includes the opening
    // brace, so keys such as `studentId` do not match.
    auto lessons_of = [](const std::string& body) {
        std::vector<std::string> ids;
        for (size_t at = body.find(R"({"id":")"); at != std::string::npos;
             at = body.find(R"({"id":")", at + 1)) {
            ids.push_back(json_text_field(body.substr(at), "id"));
        }
        return ids;
    };
    const auto ids = lessons_of(stranger);
    // An assertion that ends the test, because the fixed indexes below need the 64 entries: 0 to
    // 31 are English, 32 to 63 Hindi.
    ASSERT_EQ(ids.size(), 64u);
    EXPECT_EQ(ids.front(), "lesson-en-01");
    EXPECT_EQ(ids[31], "lesson-en-32");
    EXPECT_EQ(ids[32], "lesson-hi-01");
    EXPECT_EQ(ids.back(), "lesson-hi-32");
    // Progress must not change which lessons are listed or their order.
    EXPECT_EQ(lessons_of(mine), ids);
    const std::string untouched =
        R"("status":"not_started","bestWpm":0.0,"bestAccuracy":0.0,"attemptsCount":0,)"
        R"("completedAt":null})";
    size_t fresh = 0;
    for (size_t at = stranger.find(untouched); at != std::string::npos; at = stranger.find(untouched, at + 1))
        ++fresh;
    EXPECT_EQ(fresh, 64u);
    fresh = 0;
    for (size_t at = mine.find(untouched); at != std::string::npos; at = mine.find(untouched, at + 1))
        ++fresh;
    // One fewer than for the stranger: the attempt changed a single lesson.
    EXPECT_EQ(fresh, 63u);
    EXPECT_NE(
        mine.find(
            R"("sortOrder":2,"status":"completed","bestWpm":30.0,"bestAccuracy":95.0,"attemptsCount":1,)"
            R"("completedAt":")"),
        std::string::npos);
}

TEST_F(LessonStore, FailedAttemptsLeaveNothingBehind) {
    attempt(5.0, 50.0);  // an earlier progress row that a failed attempt must not touch
    struct Case {
        std::string trigger;  // empty: none
        std::string args;
        std::string expected;
    };
    // The failures strike at different steps: the lesson lookup, the progress row (unknown
    // student), the session row (unknown layout) and the queue entry. `en_qwerty` is a layout
    // code, not an id, so the foreign key refuses it. The triggers force errors that valid
    // arguments would not cause, and their RAISE text becomes the tail of the message.
    const Case cases[] = {
        {"", attempt_args(30, 95, "lesson-xx-99"), "Lesson not found: Query returned no rows"},
        {"", attempt_args(30, 95, "lesson-en-01", "nobody"),
         "Failed to upsert lesson_progress: FOREIGN KEY constraint failed"},
        {"", attempt_args(30, 95, "lesson-en-01", "", "en_qwerty"),
         "Failed to insert lesson practice session: FOREIGN KEY constraint failed"},
        {"BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'outbox refused'); END", attempt_args(30, 95),
         "Failed to enqueue lesson_progress sync: outbox refused"},
        {"BEFORE INSERT ON practice_sessions BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         attempt_args(30, 95), "Failed to insert lesson practice session: disk full"},
    };
    for (const Case& c : cases) {
        // Taken before the trigger exists and compared after it is dropped, so a difference can
        // come only from the failed attempt.
        const std::string before = snapshot();
        if (!c.trigger.empty()) exec("CREATE TRIGGER refuse " + c.trigger);
        EXPECT_EQ(error("record_lesson_attempt", c.args), c.expected);
        // The next case creates a trigger under the same name, which would fail if this one
        // remained.
        if (!c.trigger.empty()) exec("DROP TRIGGER refuse");
        EXPECT_EQ(snapshot(), before) << c.expected;
    }
    // The count is still 1: none of the failed attempts on this lesson was added to it.
    EXPECT_EQ(progress(), "in_progress 5.0 50.0 1");
}

TEST_F(LessonStore, ReaderErrorTexts) {
    // Written without braces so that a case can append one more key before closing the object.
    const std::string full =
        R"("studentId":"s","lessonId":"l","layoutId":"k","startedAt":"t","durationSec":1,)"
        R"("grossWpm":1,"netWpm":1,"accuracy":1,"keystrokesTotal":1,"errorsUncorrected":0,)"
        R"("errorsCorrected":0)";
    struct Case {
        std::string input;
        std::string reason;
    };
    // Type errors appear while the given keys are read, missing fields once they are done:
    // `{"lessonId":null}` complains of the null although `studentId` is absent too. Among several
    // missing fields the first in record order is named. A repeated key is refused before its
    // value is checked, so `"durationSec":[]` gives the duplicate error. The array form needs
    // exactly eleven elements; ten and twelve have different messages.
    const Case cases[] = {
        {"{}", "missing field `studentId`"},
        {R"({"lessonId":null})", "invalid type: null, expected a string"},
        {R"({"studentId":"s","layoutId":"k","startedAt":"t","durationSec":1,"grossWpm":1,"netWpm":1,)"
         R"("accuracy":1,"keystrokesTotal":1,"errorsUncorrected":0,"errorsCorrected":0})",
         "missing field `lessonId`"},
        {R"({"lessonId":"l","startedAt":"t"})", "missing field `studentId`"},
        {R"({"studentId":"s","lessonId":"l","accuracy":true})", "invalid type: boolean `true`, expected f64"},
        {R"({"durationSec":12.5})", "invalid type: floating point `12.5`, expected i64"},
        {R"({"netWpm":"40"})", "invalid type: string \"40\", expected f64"},
        {R"({"keystrokesTotal":18446744073709551615})",
         "invalid value: integer `18446744073709551615`, expected i64"},
        {R"(["s","l","k","t",1,1,1,1,1,0])",
         "invalid length 10, expected struct RecordLessonAttemptInput with 11 elements"},
        {R"(["s","l","k","t",1,1,1,1,1,0,0,0])", "invalid length 12, expected fewer elements in array"},
        {R"(["s",null,"k","t",1,1,1,1,1,0,0])", "invalid type: null, expected a string"},
        {"true", "invalid type: boolean `true`, expected struct RecordLessonAttemptInput"},
        {"{" + full + R"(,"durationSec":[]})", "duplicate field `durationSec`"},
    };
    const std::string before = snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(error("record_lesson_attempt", R"({"input":)" + c.input + "}"),
                  "invalid args `input` for command `record_lesson_attempt`: " + c.reason)
            << c.input;
    }
    // One key more than the eleven is passed over; the store then fails on the made-up ids.
    EXPECT_EQ(error("record_lesson_attempt", R"({"input":{)" + full + R"(,"extra":[1]}})"),
              "Lesson not found: Query returned no rows");
    // Neither the refused arguments nor the attempt that got as far as the store may have written
    // anything.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LessonStore, UnreadableLessonRowsAreErrors) {
    // E0 A4 is a three-byte UTF-8 character without its last byte. The cast stores it as TEXT
    // unchecked, so the fault shows up only when the row is read.
    exec("UPDATE lessons SET content_text = CAST(X'E0A4' AS TEXT) WHERE id = 'lesson-en-05'");
    EXPECT_EQ(error("list_lessons_with_progress", R"({"studentId":"x"})"),
              "Failed to map lesson row: Invalid column type Text at index: 7, name: content_text");
    // The same column error reaches both commands; just the leading words differ.
    EXPECT_EQ(error("record_lesson_attempt", attempt_args(30, 95, "lesson-en-05")),
              "Lesson not found: Invalid column type Text at index: 7, name: content_text");
    // Target keys never fail; a stored value out of the float range is written as null.
    exec(
        "UPDATE lessons SET content_text = 'x', target_keys_json = X'00', min_accuracy = 1e999 "
        "WHERE id = 'lesson-en-05'");
    // X'00' is a blob and not text, so the keys come out empty. SQLite reads 1e999 as infinity,
    // which JSON cannot express, hence the null.
    const std::string body = ok("list_lessons_with_progress", R"({"studentId":"x"})");
    EXPECT_NE(body.find(R"("targetKeys":[],"contentText":"x","minAccuracy":null,)"), std::string::npos);
}

// Seeding runs at every opening of the database.
class CourseSeeding : public ::testing::Test {
  protected:
    // Works on the same folder at each call, so rows, edits and triggers from an earlier opening
    // are still there.
    Result<std::unique_ptr<db::Database>> reopen() { return db::Database::open(tmp_.path()); }
    // Joins lesson columns into one text for comparing two openings. The inner SELECT sorts by id
    // because `group_concat` has no order of its own. It takes the database lock itself, so the
    // tests call it before they take their own guard.
    static std::string all_content(db::Database& db) {
        auto guard = db.lock();
        auto stmt = guard->conn().prepare(
            "SELECT group_concat(id || title || lesson_type || target_keys_json || content_text || "
            "min_accuracy || "
            "min_wpm || sort_order || course_id, '|') FROM (SELECT * FROM lessons ORDER BY id)");
        return *stmt->single_row()->text(0);
    }
    velmoran::testing::TempDir tmp_;
};

TEST_F(CourseSeeding, AddsOnlyWhatIsMissing) {
    std::string original;
    {
        auto db = reopen();
        ASSERT_TRUE(db.ok()) << db.error();
        original = all_content(**db);
        // Declared after `db`, so it is destroyed first: the lock is released before the database
        // closes at the end of the block.
        auto guard = (*db)->lock();
        const auto& conn = guard->conn();
        EXPECT_EQ(*conn.query_integer("SELECT COUNT(*) FROM courses"), 2);
        auto courses = conn.prepare(
            "SELECT group_concat(id || ',' || code || ',' || title || ',' || language || ',' || "
            "layout_code || ',' || sort_order || ',' || version, '|') "
            "FROM (SELECT * FROM courses ORDER BY id)");
        EXPECT_EQ(*courses->single_row()->text(0),
                  "course-en-foundation,en_foundation,English Touch Typing Foundation,en,en_qwerty,1,1|"
                  "course-hi-foundation,hi_foundation,Hindi Unicode (Mangal) Foundation,hi,hi_inscript,2,1");
        EXPECT_EQ(
            *conn.query_integer("SELECT COUNT(*) FROM lessons WHERE course_id = 'course-en-foundation'"), 32);
        EXPECT_EQ(
            *conn.query_integer("SELECT COUNT(*) FROM lessons WHERE course_id = 'course-hi-foundation'"), 32);
        // A second run on the same connection finds every row.
        const int64_t changes = *conn.query_integer("SELECT total_changes()");
        // `total_changes()` also counts updates that write an identical value, so an equal count
        // shows that no row was written, not merely that the contents match.
        ASSERT_TRUE(seed_builtin_courses(conn).ok());
        EXPECT_EQ(*conn.query_integer("SELECT total_changes()"), changes);
    }
    {
        auto db = reopen();
        ASSERT_TRUE(db.ok());
        // A second opening must not alter a single lesson.
        EXPECT_EQ(all_content(**db), original);
        auto guard = (*db)->lock();
        // Prepares the two situations the next opening must tell apart: rows that exist with
        // changed values, and a row that is gone.
        ASSERT_TRUE(
            guard->conn()
                .execute_batch("UPDATE lessons SET title = 'Edited', min_wpm = 99 WHERE id = 'lesson-en-03';"
                               "UPDATE courses SET title = 'Downloaded' WHERE id = 'course-en-foundation';"
                               "DELETE FROM lessons WHERE id = 'lesson-hi-17';")
                .ok());
    }
    auto db = reopen();
    ASSERT_TRUE(db.ok());
    auto guard = (*db)->lock();
    const auto& conn = guard->conn();
    // 64 again: the deleted lesson has been added back.
    EXPECT_EQ(*conn.query_integer("SELECT COUNT(*) FROM lessons"), 64);
    // The edited title and speed survive, because seeding goes by whether the row exists and not
    // by what it contains.
    EXPECT_EQ(
        *conn.query_integer("SELECT COUNT(*) FROM lessons WHERE id = 'lesson-en-03' AND title = 'Edited' "
                            "AND min_wpm = 99"),
        1);
    EXPECT_EQ(*conn.query_integer("SELECT COUNT(*) FROM courses WHERE title = 'Downloaded'"), 1);
    // The restored row has its built-in values and its old place in the course, not just its id.
    EXPECT_EQ(
        *conn.query_integer("SELECT COUNT(*) FROM lessons WHERE id = 'lesson-hi-17' AND min_wpm = 16 AND "
                            "sort_order = 17 AND course_id = 'course-hi-foundation'"),
        1);
}

TEST_F(CourseSeeding, TheFirstFailingStatementStopsTheOpening) {
    struct Case {
        const char* trigger;
        const char* expected;
        int64_t english_lessons, hindi_lessons;
    };
    // The counts show the order of seeding: English course, its lessons, then the Hindi course and
    // its lessons. A refused Hindi course leaves 32 English lessons and no Hindi ones; a refusal
    // at `lesson-hi-05` leaves the four before it. Rows written before the failure therefore stay.
    const Case cases[] = {
        {"BEFORE INSERT ON courses WHEN NEW.id = 'course-hi-foundation' BEGIN SELECT RAISE(ABORT, 'no "
         "course'); END",
         "Failed to seed Hindi course: no course", 32, 0},
        {"BEFORE INSERT ON lessons WHEN NEW.id = 'lesson-hi-05' BEGIN SELECT RAISE(ABORT, 'no lesson'); END",
         "Failed to seed lesson lesson-hi-05: no lesson", 32, 4},
        {"BEFORE INSERT ON lessons WHEN NEW.id = 'lesson-en-01' BEGIN SELECT RAISE(ABORT, 'no lesson'); END",
         "Failed to seed lesson lesson-en-01: no lesson", 0, 0},
    };
    for (const Case& c : cases) {
        {
            auto db = reopen();
            ASSERT_TRUE(db.ok());
            auto guard = (*db)->lock();
            // Deleting the courses gives seeding something to insert, which is what fires the
            // trigger. The trigger is stored in the database file, so it is in force at the next
            // opening.
            ASSERT_TRUE(
                guard->conn()
                    .execute_batch(std::string("DELETE FROM courses; CREATE TRIGGER refuse ") + c.trigger)
                    .ok());
        }
        auto failed = reopen();
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error(), c.expected);
        // A plain connection is used because `Database::open` would seed again and run into the
        // trigger.
        auto conn = db::Connection::open((tmp_.path() / "data" / "velmoran.db").native(), 5000);
        ASSERT_TRUE(conn.ok());
        EXPECT_EQ(*conn->query_integer("SELECT COUNT(*) FROM lessons WHERE id LIKE 'lesson-en-%'"),
                  c.english_lessons);
        EXPECT_EQ(*conn->query_integer("SELECT COUNT(*) FROM lessons WHERE id LIKE 'lesson-hi-%'"),
                  c.hindi_lessons);
        // Without this the next case could not open the database at all.
        ASSERT_TRUE(conn->execute_batch("DROP TRIGGER refuse").ok());
    }
    // With the obstacle gone, an opening succeeds on the partly seeded data that the last case
    // left.
    auto db = reopen();
    ASSERT_TRUE(db.ok());
}

}  // namespace
}  // namespace velmoran::lessons
