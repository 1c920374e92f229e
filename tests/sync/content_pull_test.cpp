#include "sync/content_pull.h"

#include <gtest/gtest.h>

#include "store_fixture.h"

namespace velmoran::sync {
namespace {

RemoteCourse course(std::string id, std::string code, std::string title = "Remote course") {
    return {std::move(id), std::move(code), std::move(title), "en", "en_qwerty", 7, 2};
}

RemoteLesson lesson(std::string id, std::string course_id, std::string title = "Remote lesson") {
    return {
        std::move(id), std::move(course_id), std::move(title), "words", R"(["Q"])", "qqq", 88.5, 12, 40, 3};
}

RemotePassage passage(std::string id, std::string title = "Remote passage") {
    return {std::move(id), std::move(title), "hi", "story", "easy", "text", 1, 4};
}

class ContentPull : public testing::StoreTest {
  protected:
    std::string first_builtin_lesson() {
        return text(
            "SELECT id FROM lessons WHERE course_id = 'course-en-foundation' ORDER BY sort_order LIMIT 1");
    }
};

TEST_F(ContentPull, UpsertsInPlaceWithoutCascadingAndKeepsCourseCodes) {
    const std::string builtin = first_builtin_lesson();
    const int64_t builtin_lessons =
        count("SELECT COUNT(*) FROM lessons WHERE course_id = 'course-en-foundation'");
    exec("INSERT INTO lesson_progress (id, student_id, lesson_id, status) VALUES ('lp-1', '" + guest() +
         "', '" + builtin + "', 'completed')");

    // The update differs from the built-in lesson in every column it carries.
    RemoteLesson updated = lesson(builtin, "course-en-foundation", "Updated lesson");
    updated.minWpm = 99;
    RemoteContentManifest m;
    m.courses = {course("course-en-foundation", "changed_code", "Renamed"), course("", "blank_id_course"),
                 course("remote-c", "remote_code", "First"), course("remote-c", "other_code", "Second")};
    m.lessons = {updated, lesson(" \t", "remote-c"), lesson("remote-l", "remote-c")};
    m.passages = {passage("remote-p"), passage("\xC2\xA0")};
    const PullOutcome outcome = apply_manifest(db(), m);
    EXPECT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.lessons, 3u);
    EXPECT_EQ(outcome.passages, 2u);

    // The built-in course is updated in place and keeps its code; its other lessons and the
    // student's progress on the updated lesson survive.
    EXPECT_EQ(text("SELECT code || '|' || title || '|' || sort_order || '|' || version FROM courses "
                   "WHERE id = 'course-en-foundation'"),
              "en_foundation|Renamed|7|2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE course_id = 'course-en-foundation'"),
              builtin_lessons);
    EXPECT_EQ(
        text("SELECT course_id || '|' || title || '|' || lesson_type || '|' || target_keys_json || '|' || "
             "content_text || '|' || min_accuracy || '|' || min_wpm || '|' || sort_order FROM lessons "
             "WHERE id = '" +
             builtin + "'"),
        "course-en-foundation|Updated lesson|words|[\"Q\"]|qqq|88.5|99|40");
    EXPECT_EQ(text("SELECT status FROM lesson_progress WHERE id = 'lp-1'"), "completed");

    // A course with an empty id is written; blank lesson and passage ids are not; the later of two
    // elements with one id wins except for the code.
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE id = ''"), 1);
    EXPECT_EQ(text("SELECT code || '|' || title FROM courses WHERE id = 'remote-c'"), "remote_code|Second");
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE trim(id) = ''"), 0);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM passages WHERE id = 'remote-p' AND language = 'hi' AND version = 4"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages WHERE id = '\xC2\xA0'"), 0);

    // A later manifest without them leaves earlier rows where they are.
    RemoteContentManifest later;
    later.passages = {passage("remote-p2")};
    EXPECT_TRUE(apply_manifest(db(), later).committed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE id = 'remote-l'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages WHERE id IN ('remote-p', 'remote-p2')"), 2);

    // Pulled again with every field changed, a known lesson and passage are rewritten column by column.
    RemoteContentManifest again;
    again.lessons = {
        {"remote-l", "course-hi-foundation", "Moved", "drill", R"(["W"])", "www", 91.5, 99, 41, 5}};
    again.passages = {{{"remote-p", "Retitled", "en", "news", "hard", "new text", 7}, 5}};
    EXPECT_TRUE(apply_manifest(db(), again).committed);
    EXPECT_EQ(
        text("SELECT course_id || '|' || title || '|' || lesson_type || '|' || target_keys_json || '|' || "
             "content_text || '|' || min_accuracy || '|' || min_wpm || '|' || sort_order FROM lessons "
             "WHERE id = 'remote-l'"),
        "course-hi-foundation|Moved|drill|[\"W\"]|www|91.5|99|41");
    EXPECT_EQ(text("SELECT title || '|' || language || '|' || category || '|' || difficulty || '|' || "
                   "content_text || '|' || word_count || '|' || version FROM passages WHERE id = 'remote-p'"),
              "Retitled|en|news|hard|new text|7|5");
}

TEST_F(ContentPull, AFailingElementLosesOnlyItself) {
    RemoteContentManifest m;
    // 'en_foundation' is the built-in course's code: the new course is refused, and so is its lesson.
    m.courses = {course("clash", "en_foundation")};
    m.lessons = {lesson("clash-lesson", "clash"), lesson("orphan", "no-such-course"),
                 lesson("fine", "course-hi-foundation")};
    m.passages = {passage("fine-p")};
    const PullOutcome outcome = apply_manifest(db(), m);
    EXPECT_TRUE(outcome.committed);
    EXPECT_EQ(outcome.lessons, 3u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE id = 'clash'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE id IN ('clash-lesson', 'orphan')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE id = 'fine'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages WHERE id = 'fine-p'"), 1);
}

TEST_F(ContentPull, WritesNothingForCoursesAlone) {
    RemoteContentManifest m;
    m.courses = {course("only-course", "only_code")};
    EXPECT_FALSE(apply_manifest(db(), m).committed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE id = 'only-course'"), 0);
}

TEST_F(ContentPull, StopsWhenTheEngineEndsTheTransactionItself) {
    // A statement that makes the engine roll back on its own: what follows it must not be
    // written outside the transaction, and what preceded it is gone with the rollback.
    exec(
        "CREATE TEMP TRIGGER poison BEFORE INSERT ON lessons WHEN NEW.id = 'poison' "
        "BEGIN SELECT RAISE(ROLLBACK, 'engine rolled back'); END;");
    RemoteContentManifest m;
    m.courses = {course("before", "before_code")};
    m.lessons = {lesson("early", "before"), lesson("poison", "before"), lesson("late", "before")};
    m.passages = {passage("after")};
    EXPECT_FALSE(apply_manifest(db(), m).committed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM courses WHERE id = 'before'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE id IN ('early', 'late')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages WHERE id = 'after'"), 0);
    auto guard = db().lock();
    EXPECT_FALSE(guard->conn().in_transaction());
}

TEST_F(ContentPull, SkipsWhenTheServerCannotBeReached) {
    const int64_t before = count("SELECT COUNT(*) FROM passages");
    const PullOutcome outcome = pull_content(db(), "http://127.0.0.1:1", std::chrono::milliseconds(400));
    EXPECT_FALSE(outcome.committed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages"), before);
}

}  // namespace
}  // namespace velmoran::sync
