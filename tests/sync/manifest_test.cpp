/*
 * Feeds literal JSON to the readers of the content manifest and of the push response, and checks
 * what they accept and how they refuse. Both take an object with named members or an array with
 * the values in order, and skip members they do not know. A single fault anywhere refuses the
 * whole body. The valid samples are joined into larger bodies, and lesson_with() breaks one member
 * of a lesson at a time. The refusal tables pair a body with the start of its error text, so the
 * rest of the message may vary.
 */
#include "sync/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sync/pass.h"

namespace velmoran::sync {
namespace {

const std::string kCourse =
    R"({"id":"c1","code":"x1","title":"T","language":"en","layoutCode":"en_qwerty","sortOrder":3,"version":1})";
// targetKeysJson is a string that itself holds JSON text, hence the escaped quotes. minAccuracy is
// written without a fraction on purpose of the reading test, which expects 95.0, and "-5" occurs
// once, so the refusal table can replace it.
const std::string kLesson =
    R"({"id":"l1","courseId":"c1","title":"T","lessonType":"drill",)"
    R"("targetKeysJson":"[\"A\",\"S\"]","contentText":"as","minAccuracy":95,"minWpm":-5,)"
    R"("sortOrder":1,"version":2})";
const std::string kPassage = R"({"id":"","title":"P","language":"hi","category":"ssc","difficulty":"hard",)"
                             R"("contentText":"\u0915","wordCount":1,"version":1})";

// The lesson with one member's text replaced.
std::string lesson_with(const std::string& from, const std::string& to) {
    // Only the first match is replaced, and `from` must occur in the lesson: otherwise find()
    // gives npos and replace() throws. Keeping the quotes in "id" stops it from matching inside
    // "courseId".
    std::string l = kLesson;
    l.replace(l.find(from), from.size(), to);
    return l;
}

struct Refusal {
    std::string body;
    std::string error;  // the start of the reader's text
};

TEST(ContentManifest, ReadsEveryFormTheServerMaySend) {
    // Covers several liberties at once: an unknown member with a nested value is skipped, the same
    // course listed twice is kept twice, and whitespace after the closing brace is allowed.
    auto full = RemoteContentManifest::from_json_bytes("{\"serverTime\":[1,{\"x\":null}],\"courses\":[" +
                                                       kCourse + "," + kCourse + "],\"lessons\":[" + kLesson +
                                                       "],\"passages\":[" + kPassage + "]}\r\n\t ");
    ASSERT_TRUE(full.ok()) << full.error();
    ASSERT_EQ(full->courses.size(), 2u);
    EXPECT_EQ(full->courses[1].layoutCode, "en_qwerty");
    ASSERT_EQ(full->lessons.size(), 1u);
    EXPECT_EQ(full->lessons[0].targetKeysJson, R"(["A","S"])");
    EXPECT_EQ(full->lessons[0].minAccuracy, 95.0);
    EXPECT_EQ(full->lessons[0].minWpm, -5);
    EXPECT_EQ(full->passages.at(0).id, "");
    EXPECT_EQ(full->passages.at(0).contentText, "\xE0\xA4\x95");

    // Lists that are absent read as empty, in the object form and in the array form alike. This
    // leniency holds for the manifest's own lists only; a course given as an array needs all seven
    // values.
    for (const std::string body : {"{}", "[]", "[[]]", "  {\"courses\":[]}"}) {
        auto empty = RemoteContentManifest::from_json_bytes(body);
        ASSERT_TRUE(empty.ok()) << body << ": " << empty.error();
        EXPECT_TRUE(empty->courses.empty() && empty->lessons.empty() && empty->passages.empty()) << body;
    }
    // In the array form the position decides the field: courses, lessons, passages outside, and
    // id, code, title, language, layoutCode, sortOrder, version within a course.
    auto arrays = RemoteContentManifest::from_json_bytes(R"([[["c1","x1","T","en","en_qwerty",1,1]],[],[]])");
    ASSERT_TRUE(arrays.ok()) << arrays.error();
    EXPECT_EQ(arrays->courses.at(0).code, "x1");
}

TEST(ContentManifest, RefusesTheWholeBodyForAnyFault) {
    // Integer fields take neither 20.0 nor 2e1, although both are whole numbers, nor -0.
    // 9223372036854775808 is one more than a signed 64-bit integer can hold. An unknown member is
    // skipped only if its value is valid JSON, so {"x":[1,} is refused. The last entry has a good
    // course and passage before the empty one and is still refused, so no partial manifest comes
    // back.
    const std::vector<Refusal> table{
        {"", "EOF while parsing a value"},
        {"  \n", "EOF while parsing a value"},
        {"null", "invalid type: null, expected struct RemoteContentManifest"},
        {"42", "invalid type: integer `42`, expected struct RemoteContentManifest"},
        {"{\"lessons\":null}", "invalid type: null, expected a sequence"},
        {"{\"lessons\":{}}", "invalid type: map, expected a sequence"},
        {"{\"courses\":[],\"courses\":[]}", "duplicate field `courses`"},
        {"[[],[],[],[]]", "trailing characters"},
        {"{} {}", "trailing characters"},
        {"{}x", "trailing characters"},
        {"{\"x\":[1,}", ""},
        {"{\"courses\":[{\"id\":\"c\",\"code\":\"c\",\"title\":null,\"language\":\"en\",\"layoutCode\":\"l\","
         "\"sortOrder\":1,\"version\":1}]}",
         "invalid type: null, expected a string"},
        {"{\"courses\":[" + kCourse.substr(0, kCourse.size() - 1) + ",\"title\":\"U\"}]}",
         "duplicate field `title`"},
        {R"({"courses":[["c1","x1","T","en","en_qwerty",1]]})",
         "invalid length 6, expected struct RemoteCourse with 7 elements"},
        {R"({"courses":[["c1","x1","T","en","en_qwerty",1,1,1]]})", "trailing characters"},
        {R"({"courses":["c1"]})", "invalid type: string \"c1\", expected struct RemoteCourse"},
        {"{\"lessons\":[" + lesson_with(",\"version\":2", "") + "]}", "missing field `version`"},
        {"{\"lessons\":[" + lesson_with("\"id\"", "\"Id\"") + "]}", "missing field `id`"},
        {"{\"lessons\":[" + lesson_with("\"courseId\"", "\"CourseId\"") + "]}", "missing field `courseId`"},
        {"{\"lessons\":[" + lesson_with("-5", "20.0") + "]}", "invalid type: floating point `20.0`"},
        {"{\"lessons\":[" + lesson_with("-5", "2e1") + "]}", "invalid type: floating point"},
        {"{\"lessons\":[" + lesson_with("-5", "-0") + "]}", "invalid type"},
        {"{\"lessons\":[" + lesson_with("-5", "\"20\"") + "]}", "invalid type: string \"20\""},
        {"{\"lessons\":[" + lesson_with("\"sortOrder\":1", "\"sortOrder\":9223372036854775808") + "]}",
         "invalid value"},
        {"{\"lessons\":[" + lesson_with(R"("[\"A\",\"S\"]")", R"(["A","S"])") + "]}",
         "invalid type: sequence"},
        {"{\"courses\":[" + kCourse + "],\"passages\":[" + kPassage + ",{}]}", "missing field `id`"},
    };
    for (const auto& [body, error] : table) {
        auto read = RemoteContentManifest::from_json_bytes(body);
        ASSERT_FALSE(read.ok()) << body;
        // rfind() with position 0 tests for a prefix. The position in the body that follows it is
        // checked only for being there, so the table need not spell out lines and columns.
        EXPECT_EQ(read.error().rfind(error, 0), 0u) << body << " gave " << read.error();
        EXPECT_NE(read.error().find(" at line "), std::string::npos) << read.error();
    }
}

TEST(SyncPushResponse, ReadsObjectAndArrayFormsAndRefusesFaults) {
    // One list mixes both item forms. The object form may leave `error` out, while the array form
    // has to hold its place with null.
    auto object = SyncPushResponse::from_json_bytes(
        R"({"serverTime":"t","extra":1,"results":[{"idempotencyKey":"k","status":"accepted"},["k2","rejected",null]]})");
    ASSERT_TRUE(object.ok()) << object.error();
    ASSERT_EQ(object->results.size(), 2u);
    EXPECT_FALSE(object->results[0].error);
    EXPECT_EQ(object->results[1].status, "rejected");
    // In the array form `results` comes first and the server time second.
    ASSERT_TRUE(SyncPushResponse::from_json_bytes(R"([[],"t"])").ok());

    // This reader is stricter than the manifest's about absent parts: [[]] is a valid manifest but
    // is refused here, because the server time is required in both forms.
    const std::vector<Refusal> table{
        {R"({"results":[]})", "missing field `serverTime`"},
        {R"({"results":[],"serverTime":"t","results":[]})", "duplicate field `results`"},
        {R"([[]])", "invalid length 1, expected struct SyncPushResponse with 2 elements"},
        {R"({"results":[["k","accepted"]],"serverTime":"t"})",
         "invalid length 2, expected struct SyncPushResultItem with 3 elements"},
        {R"({"results":[{"IdempotencyKey":"k","status":"accepted"}],"serverTime":"t"})",
         "missing field `idempotencyKey`"},
        {R"({"results":[],"serverTime":null})", "invalid type: null, expected a string"},
        {R"({"results":[],"serverTime":"t"}])", "trailing characters"},
    };
    for (const auto& [body, error] : table) {
        auto read = SyncPushResponse::from_json_bytes(body);
        ASSERT_FALSE(read.ok()) << body;
        EXPECT_EQ(read.error().rfind(error, 0), 0u) << body << " gave " << read.error();
    }
}

}  // namespace
}  // namespace velmoran::sync
