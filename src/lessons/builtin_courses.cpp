// The built-in curriculum: two foundation courses of 32 lessons each, inserted where missing at
// every start. Existing rows are never refreshed, so downloaded or edited content survives restarts.

#include <string>

#include "lessons/lessons.h"

namespace velmoran::lessons {
namespace {

// One lesson as constant data. The members are declared in the order in which insert_lesson binds
// them to ?1 through ?8, so a new column means changing this struct, the bindings and both INSERT
// texts together.
struct BuiltinLessonRow {
    const char* id;
    const char* title;
    const char* lesson_type;
    const char* target_keys_json;
    const char* content_text;
    double min_accuracy;
    int64_t min_wpm;
    int64_t sort_order;
};

#include "lessons/builtin_courses_data.inc"

Status run_plain(const db::Connection& conn, const char* sql) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(sql));
    return stmt.run();
}

Status insert_lesson(const db::Connection& conn, const char* sql, const BuiltinLessonRow& row) {
    // The statement is borrowed: nothing here frees it, unlike the one run_plain holds by value.
    VEL_ASSIGN_OR_RETURN(db::Statement * stmt, conn.reused(sql));
    stmt->bind(1, row.id)
        .bind(2, row.title)
        .bind(3, row.lesson_type)
        .bind(4, row.target_keys_json)
        .bind(5, row.content_text)
        .bind(6, row.min_accuracy)
        .bind(7, row.min_wpm)
        .bind(8, row.sort_order);
    return stmt->run();
}

// N is deduced from the array, so added rows are picked up without a count to maintain.
template <size_t N>
Status seed_lessons(const db::Connection& conn, const char* sql, const BuiltinLessonRow (&rows)[N]) {
    for (const BuiltinLessonRow& row : rows) {
        // Stops at the first row that fails and names its id; rows inserted before it are not
        // undone here.
        if (auto done = insert_lesson(conn, sql, row); !done) {
            return fail("Failed to seed lesson " + std::string(row.id) + ": " + done.error());
        }
    }
    return {};
}

}  // namespace

// Each course row goes in before the lessons that refer to it by course_id. Any failure returns at
// once, so an error in the English course leaves the Hindi one unseeded.
Status seed_builtin_courses(const db::Connection& conn) {
    VEL_TRY(context(
        run_plain(conn,
                  "INSERT OR IGNORE INTO courses (id, code, title, language, layout_code, sort_order, "
                  "version) VALUES ('course-en-foundation', 'en_foundation', "
                  "'English Touch Typing Foundation', 'en', 'en_qwerty', 1, 1);"),
        "Failed to seed English course: "));
    // The course id is a literal in this text and must equal the one inserted above. The conflict
    // clause covers only a clash on id; other constraint failures still surface as errors.
    VEL_TRY(seed_lessons(
        conn,
        "INSERT INTO lessons (id, course_id, title, lesson_type, target_keys_json, content_text, "
        "min_accuracy, min_wpm, sort_order) "
        "VALUES (?1, 'course-en-foundation', ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
        "ON CONFLICT(id) DO NOTHING;",
        kEnFoundationLessons));
    VEL_TRY(context(
        run_plain(conn,
                  "INSERT OR IGNORE INTO courses (id, code, title, language, layout_code, sort_order, "
                  "version) VALUES ('course-hi-foundation', 'hi_foundation', "
                  "'Hindi Unicode (Mangal) Foundation', 'hi', 'hi_inscript', 2, 1);"),
        "Failed to seed Hindi course: "));
    // Differs from the English statement only in its course id, so a change to the columns has to
    // be made in both.
    VEL_TRY(seed_lessons(
        conn,
        "INSERT INTO lessons (id, course_id, title, lesson_type, target_keys_json, content_text, "
        "min_accuracy, min_wpm, sort_order) "
        "VALUES (?1, 'course-hi-foundation', ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
        "ON CONFLICT(id) DO NOTHING;",
        kHiFoundationLessons));
    return {};
}

}  // namespace velmoran::lessons
