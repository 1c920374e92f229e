// The built-in lessons as stored after the first opening: the exact sequences that the typing
// engine compares keystrokes against, so they must be NFC, in logical order and free of the
// precomposed nukta letters and joiners that an input method never produces.

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/rows.h"
#include "json/writer.h"
#include "lessons/lessons.h"
#include "test_support.h"
#include "util/unicode.h"

namespace velmoran {
namespace {

// The members stand in the column order of the query below, because the rows are filled in by
// position.
struct StoredLesson {
    std::string id, course_id, title, lesson_type, target_keys_json, content_text;
    double min_accuracy = 0;
    int64_t min_wpm = 0, sort_order = 0;
};

// Read with SQL straight from the table, so the tests see the stored text. The ids carry a
// two-digit number, which makes ordering by id the lesson order within a course.
std::vector<StoredLesson> stored_lessons(db::Database& db) {
    auto guard = db.lock();
    auto stmt = guard->conn().prepare(
        "SELECT id, course_id, title, lesson_type, target_keys_json, content_text, min_accuracy, min_wpm, "
        "sort_order FROM lessons ORDER BY id");
    std::vector<StoredLesson> out;
    // step() gives false once the rows are used up, which ends the loop.
    while (*stmt->step()) {
        const db::Row row = stmt->row();
        out.push_back({*row.text(0), *row.text(1), *row.text(2), *row.text(3), *row.text(4), *row.text(5),
                       *row.real(6), *row.integer(7), *row.integer(8)});
    }
    return out;
}

// ICU owns the normalizer it returns, so it must not be deleted. An ICU error counts as "not
// normalized" and makes the test fail rather than pass.
bool is_nfc(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return false;
    const bool normalized = nfc->isNormalized(icu::UnicodeString::fromUTF8(text), status);
    return U_SUCCESS(status) && normalized;
}

// The first code point that a stored lesson text must not hold, or 0.
char32_t forbidden_code_point(const std::string& text) {
    // decode_utf8 moves pos past the code point it read, which is what makes the loop advance.
    size_t pos = 0;
    while (pos < text.size()) {
        const auto c = util::decode_utf8(text, pos);
        // Broken UTF-8 is reported as the replacement character, so it also counts as forbidden.
        if (!c) return 0xFFFD;
        // The range U+0958 to U+095F holds the precomposed nukta letters, and 200C and 200D are
        // the joiners. Tabs and line breaks fall under the control characters, so they are refused
        // too.
        if ((*c >= 0x0958 && *c <= 0x095F) || *c == 0x200C || *c == 0x200D || *c < 0x20 || *c == 0x7F)
            return *c;
    }
    return 0;
}

class Curriculum : public ::testing::Test {
  protected:
    // The folder is new for each test, so the rows are those that the first opening stored.
    void SetUp() override {
        auto opened = db::Database::open(tmp_.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        db_ = std::move(*opened);
        lessons_ = stored_lessons(*db_);
    }
    testing::TempDir tmp_;
    std::unique_ptr<db::Database> db_;
    std::vector<StoredLesson> lessons_;
};

TEST_F(Curriculum, EveryTextIsNfcWithoutPrecomposedNuktaLettersOrJoiners) {
    // The loop would pass on an empty table, so the number of lessons is checked first.
    ASSERT_EQ(lessons_.size(), 64u);
    for (const StoredLesson& l : lessons_) {
        for (const std::string* text : {&l.title, &l.target_keys_json, &l.content_text}) {
            EXPECT_TRUE(util::is_valid_utf8(*text)) << l.id;
            EXPECT_TRUE(is_nfc(*text)) << l.id << ": " << *text;
            EXPECT_EQ(forbidden_code_point(*text), 0u) << l.id << ": " << *text;
        }
    }
}

TEST_F(Curriculum, ShapeOfEveryLesson) {
    for (const StoredLesson& l : lessons_) {
        const bool english = l.course_id == "course-en-foundation";
        ASSERT_TRUE(english || l.course_id == "course-hi-foundation") << l.id;
        char expected_id[16];
        // Lesson 5 of the English course must be lesson-en-05. Such an id has 12 characters and
        // fits the buffer with its closing zero.
        std::snprintf(expected_id, sizeof expected_id, "lesson-%s-%02d", english ? "en" : "hi",
                      static_cast<int>(l.sort_order));
        EXPECT_EQ(l.id, expected_id);
        // Searching backwards from position 0 can only match at the very start. The number in a
        // title is not padded: lesson 5 starts with "5. ".
        EXPECT_EQ(l.title.rfind(std::to_string(l.sort_order) + ". ", 0), 0u) << l.id;
        // Compares two truth values, so it fails for another lesson typed as a milestone as well
        // as for a lesson 32 that is not one.
        EXPECT_EQ(l.lesson_type == "milestone", l.sort_order == 32) << l.id;
        EXPECT_TRUE(l.lesson_type == "drill" || l.lesson_type == "words" || l.lesson_type == "sentence" ||
                    l.lesson_type == "milestone")
            << l.id;
        EXPECT_GE(l.min_accuracy, 85.0) << l.id;
        EXPECT_LE(l.min_accuracy, 92.0) << l.id;
        EXPECT_GE(l.min_wpm, 10) << l.id;
        EXPECT_LE(l.min_wpm, 28) << l.id;
        // One line, single spaces, nothing around it.
        EXPECT_EQ(util::trim(l.content_text), l.content_text) << l.id;
        EXPECT_EQ(l.content_text.find("  "), std::string::npos) << l.id;
        // Target keys: a compact JSON array of strings.
        const auto keys = db::read_text_list(l.target_keys_json);
        ASSERT_FALSE(keys.empty()) << l.id;
        // Writing the parsed keys again must give the stored text back. An array stored with a
        // space after a comma would come back without it and fail.
        json::Writer w;
        w.begin_array();
        for (const auto& k : keys) w.string(k);
        w.end_array();
        EXPECT_EQ(w.text(), l.target_keys_json) << l.id;
        if (!english) {
            EXPECT_GT(util::count_code_points(l.content_text), 0u);
            // These two bytes begin the code points U+0900 to U+093F, where the Devanagari
            // consonants lie.
            EXPECT_NE(l.content_text.find("\xE0\xA4"), std::string::npos) << l.id;  // Devanagari block
        }
    }
}

TEST_F(Curriculum, NuktaLettersAreBasePlusNukta) {
    const std::string dda_nukta = "\xE0\xA4\xA1\xE0\xA4\xBC";  // U+0921 U+093C
    const std::string za = "\xE0\xA4\x9C\xE0\xA4\xBC";         // U+091C U+093C
    for (const StoredLesson& l : lessons_) {
        // Only this lesson is examined. The test returns once it has been found, so reaching the
        // end of the loop means it is missing.
        if (l.id != "lesson-hi-28") continue;
        EXPECT_NE(l.content_text.find(dda_nukta), std::string::npos);
        EXPECT_NE(l.content_text.find(za), std::string::npos);
        // The keys are the two letters U+0921 and U+0922, each followed by the nukta, and then the
        // nukta alone.
        EXPECT_EQ(l.target_keys_json,
                  "[\"" + dda_nukta + "\",\"\xE0\xA4\xA2\xE0\xA4\xBC\",\"\xE0\xA4\xBC\"]");
        return;
    }
    FAIL() << "lesson-hi-28 missing";
}

}  // namespace
}  // namespace velmoran
