/*
 * Sends practice sessions through the save and list commands as JSON text and compares the
 * replies, error texts and stored rows. Most cases start from one valid input and change a few
 * members, so each shows the effect of that change alone. A save writes both a session row and a
 * sync queue row, and the tests check that the two appear together or not at all. Listing is then
 * checked for its limit, its order and stored values that do not fit the reply.
 */
#include "sessions/sessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "learner_store_fixture.h"

namespace velmoran::sessions {
namespace {

using velmoran::testing::json_text_field;
using velmoran::testing::LearnerStoreTest;

// Builds arguments as text, not through a JSON library, so a test can send wrong types,
// out-of-range numbers and values of the wrong shape exactly as written.
class SessionStore : public LearnerStoreTest {
  protected:
    using Members = std::vector<std::pair<std::string, std::string>>;  // key, JSON value

    // An object input: the defaults with the given members replaced or added.
    std::string input(const Members& overrides = {}) {
        // There is no lessonId among the defaults, so the plain input also covers a run outside
        // any lesson, which is replied as null. Values are pasted in as raw JSON, so strings must
        // bring their own quotes.
        Members members = {{"studentId", "\"" + guest_id_ + "\""},
                           {"layoutId", R"("layout-en-qwerty")"},
                           {"startedAt", R"("2026-03-01T10:00:00Z")"},
                           {"durationSec", "60"},
                           {"grossWpm", "41.5"},
                           {"netWpm", "40"},
                           {"accuracy", "97.25"},
                           {"keystrokesTotal", "220"},
                           {"errorsUncorrected", "1"},
                           {"errorsCorrected", "3"}};
        for (const auto& [key, value] : overrides) {
            auto it =
                std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
            if (it != members.end()) {
                it->second = value;
            } else {
                // A key without a default, such as lessonId, goes to the end of the object.
                members.emplace_back(key, value);
            }
        }
        std::string out = R"({"input":{)";
        for (const auto& [key, value] : members) out += "\"" + key + "\":" + value + ",";
        // Every member was written with a comma after it. The last comma is replaced by the brace
        // that closes the inner object; the return adds the outer one.
        out.back() = '}';
        return out + "}";
    }
    std::string save(const std::string& args) { return ok("save_practice_session", args); }
    // Takes a whole member such as "limit":3, not just the number. That keeps a missing limit
    // distinct from an explicit null.
    std::string list(const std::string& limit_member = "") {
        return ok("list_recent_practice_sessions", R"({"studentId":")" + guest_id_ + R"(")" +
                                                       (limit_member.empty() ? "" : "," + limit_member) +
                                                       "}");
    }
    // Counts the places where an object opens with its id key, which is how each listed session
    // begins. An empty list gives 0.
    static size_t elements(const std::string& list_body) {
        size_t n = 0;
        for (size_t at = list_body.find(R"({"id":)"); at != std::string::npos;
             at = list_body.find(R"({"id":)", at + 1)) {
            ++n;
        }
        return n;
    }
    // The positional form has eleven values in the same order as the reply's fields, without
    // syncStatus. Each extra element appends a 0, so one extra makes twelve and is refused.
    std::string array_input(const std::string& lesson_element, int extra_elements = 0) {
        std::string items = R"([")" + guest_id_ + R"(",)" + lesson_element +
                            R"(,"layout-en-qwerty","2026-03-01T10:00:00Z",60,41.5,40,97.25,220,1,3)";
        for (int i = 0; i < extra_elements; ++i) items += ",0";
        return R"({"input":)" + items + "]}";
    }
};

// The queue payload must match the reply byte for byte, including 40 written back as 40.0. The
// text says "pending" in lower case while the queue row's own status is "PENDING".
TEST_F(SessionStore, SavedRunIsRepliedAndQueuedAsTheSameText) {
    const std::string reply = save(input());
    const std::string id = json_text_field(reply, "id");
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(reply,
              R"({"id":")" + id + R"(","studentId":")" + guest_id_ +
                  R"(","lessonId":null,"layoutId":"layout-en-qwerty","startedAt":"2026-03-01T10:00:00Z",)"
                  R"("durationSec":60,"grossWpm":41.5,"netWpm":40.0,"accuracy":97.25,"keystrokesTotal":220,)"
                  R"("errorsUncorrected":1,"errorsCorrected":3,"syncStatus":"pending"})");
    EXPECT_EQ(text("SELECT payload_json FROM sync_queue"), reply);
    EXPECT_EQ(
        text("SELECT entity_type || ' ' || entity_id || ' ' || operation || ' ' || status FROM sync_queue"),
        "practice_session " + id + " INSERT PENDING");
    // The same input again is a second run with its own id and key.
    const std::string again = save(input());
    // Saving does not merge repeats: equal content still gets a new id, a new idempotency key and
    // a second queue row.
    EXPECT_NE(json_text_field(again, "id"), id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM practice_sessions"), 2);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT idempotency_key) FROM sync_queue"), 2);
}

TEST_F(SessionStore, ValuesStoredUnchangedAndTheTwoCounterChecks) {
    struct Case {
        Members overrides;
        std::string expected_fragment;  // empty: refused with the counter text
    };
    // Only duration and keystrokes are checked, and 0 is the lowest accepted value for both.
    // Negative speeds or error counts, an accuracy of 250 and an empty start time are stored as
    // sent.
    const Case cases[] = {
        {{{"durationSec", "-1"}}, ""},
        {{{"keystrokesTotal", "-1"}}, ""},
        {{{"durationSec", "0"}, {"keystrokesTotal", "0"}}, R"("durationSec":0,)"},
        {{{"errorsUncorrected", "-3"}, {"netWpm", "-5"}, {"accuracy", "250"}},
         R"("netWpm":-5.0,"accuracy":250.0,"keystrokesTotal":220,"errorsUncorrected":-3,)"},
        {{{"lessonId", R"("lesson-hi-03")"}}, R"("lessonId":"lesson-hi-03",)"},
        {{{"lessonId", "null"}}, R"("lessonId":null,)"},
        {{{"startedAt", R"("")"}}, R"("startedAt":"",)"},
    };
    for (const Case& c : cases) {
        const std::string args = input(c.overrides);
        const int64_t rows = count("SELECT COUNT(*) FROM practice_sessions");
        if (c.expected_fragment.empty()) {
            EXPECT_EQ(error("save_practice_session", args), kInvalidCounters) << args;
            EXPECT_EQ(count("SELECT COUNT(*) FROM practice_sessions"), rows);
        } else {
            const std::string reply = save(args);
            EXPECT_NE(reply.find(c.expected_fragment), std::string::npos) << args << "\n" << reply;
            EXPECT_EQ(count("SELECT COUNT(*) FROM practice_sessions"), rows + 1);
        }
    }
    // Five of the seven cases are accepted, and each left one row in both tables; the refused ones
    // queued nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), count("SELECT COUNT(*) FROM practice_sessions"));
}

TEST_F(SessionStore, FailuresLeaveNothingBehind) {
    struct Case {
        std::string trigger;
        Members overrides;
        std::string expected;
    };
    const std::string fk = "Failed to insert practice session: FOREIGN KEY constraint failed";
    // The layout must be given by its id, layout-en-qwerty; the short form en_qwerty breaks the
    // foreign key just like an unknown lesson or student. The outbox case shows that a refused
    // queue insert also leaves no session row.
    const Case cases[] = {
        {"", {{"lessonId", R"("lesson-xx-99")"}}, fk},
        {"", {{"layoutId", R"("en_qwerty")"}}, fk},
        {"", {{"studentId", R"("nobody")"}}, fk},
        {"BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'outbox refused'); END",
         {},
         "Failed to enqueue practice session sync: outbox refused"},
        {"BEFORE INSERT ON practice_sessions BEGIN SELECT RAISE(ABORT, 'disk full'); END",
         {},
         "Failed to insert practice session: disk full"},
    };
    for (const Case& c : cases) {
        // Taken before the trigger is created and compared after it is dropped, so the trigger
        // itself cannot count as a difference.
        const std::string before = snapshot();
        if (!c.trigger.empty()) exec("CREATE TRIGGER refuse " + c.trigger);
        EXPECT_EQ(error("save_practice_session", input(c.overrides)), c.expected);
        if (!c.trigger.empty()) exec("DROP TRIGGER refuse");
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(SessionStore, ReaderErrorTexts) {
    struct Case {
        std::string args;
        std::string reason;
    };
    // A wrong type is reported as soon as it is read, missing fields only at the end: a lone
    // durationSec of 12.5 gives the type error although studentId is absent too. Keys are
    // case-sensitive, so StudentId does not count. Column 22 is where 1e400 begins, counted from 1
    // over the whole argument text.
    const Case cases[] = {
        {R"({"input":{}})", "missing field `studentId`"},
        {R"({"input":{"StudentId":"x","layoutId":"k"}})", "missing field `studentId`"},
        {R"({"input":{"studentId":"x","lessonId":5}})", "invalid type: integer `5`, expected a string"},
        {R"({"input":{"durationSec":12.5}})", "invalid type: floating point `12.5`, expected i64"},
        {R"({"input":{"accuracy":null}})", "invalid type: null, expected f64"},
        {R"({"input":"x"})", "invalid type: string \"x\", expected struct SavePracticeSessionInput"},
        {R"({"input":["s",null,"k","t",60,41.5,40,97.25,220,1]})",
         "invalid length 10, expected struct SavePracticeSessionInput with 11 elements"},
        {array_input("null", 1), "invalid length 12, expected fewer elements in array"},
        {R"({"input":{"grossWpm":1e400}})",
         "JSON error: number out of range at line 1 column 22"},
        {R"({"studentId":"x"})", "command save_practice_session missing required key input"},
    };
    const std::string before = snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(error("save_practice_session", c.args),
                  "invalid args `input` for command `save_practice_session`: " + c.reason)
            << c.args;
    }
    EXPECT_EQ(snapshot(), before);
    // The array form takes a null lesson; an integer is read as a float.
    const std::string reply = save(array_input("null"));
    EXPECT_NE(reply.find(R"("lessonId":null,)"), std::string::npos);
    EXPECT_NE(reply.find(R"("netWpm":40.0,)"), std::string::npos);
    EXPECT_NE(save(array_input(R"("lesson-en-02")")).find(R"("lessonId":"lesson-en-02",)"),
              std::string::npos);
}

// With 60 saved runs and one lesson attempt there are 61 to list, so a result of 50 comes from the
// upper bound and not from running out of rows.
TEST_F(SessionStore, ListClampsTheLimitAndPutsTheNewestFirst) {
    for (int i = 0; i < 60; ++i) {
        char started[32];
        std::snprintf(started, sizeof started, "2026-03-01T10:%02d:00Z", i);
        save(input({{"startedAt", std::string("\"") + started + "\""}}));
    }
    // A lesson attempt's run is listed too.
    ok("record_lesson_attempt",
       R"({"input":{"studentId":")" + guest_id_ +
           R"(","lessonId":"lesson-en-01","layoutId":"layout-en-qwerty","startedAt":"2026-03-02T00:00:00Z",)"
           R"("durationSec":60,"grossWpm":40,"netWpm":30,"accuracy":95,"keystrokesTotal":200,)"
           R"("errorsUncorrected":0,"errorsCorrected":0}})");
    struct Case {
        std::string limit;
        size_t expected;
    };
    // A missing or null limit means 10. Other integers are pulled into the range 1 to 50, so 0 and
    // -5 both return one run.
    const Case cases[] = {{"", 10},
                          {R"("limit":null)", 10},
                          {R"("limit":0)", 1},
                          {R"("limit":-5)", 1},
                          {R"("limit":3)", 3},
                          {R"("limit":50)", 50},
                          {R"("limit":51)", 50},
                          {R"("limit":1000)", 50}};
    for (const Case& c : cases) EXPECT_EQ(elements(list(c.limit)), c.expected) << c.limit;
    const std::string newest = list(R"("limit":3)");
    EXPECT_EQ(json_text_field(newest, "startedAt"), "2026-03-02T00:00:00Z");
    EXPECT_EQ(json_text_field(newest, "lessonId"), "lesson-en-01");
    // The list starts with a bracket and the first object opens at position 1, so searching from 2
    // finds the second run. It is the last one saved by the loop, at minute 59.
    const size_t second = newest.find(R"({"id":)", 2);
    EXPECT_EQ(json_text_field(newest.substr(second), "startedAt"), "2026-03-01T10:59:00Z");
    // An unknown student gets an empty list, not an error. A fractional limit, by contrast, is
    // refused and not cut down to 2.
    EXPECT_EQ(ok("list_recent_practice_sessions", R"({"studentId":"nobody"})"), "[]");
    EXPECT_EQ(
        error("list_recent_practice_sessions", R"({"studentId":"x","limit":2.5})"),
        "invalid args `limit` for command `list_recent_practice_sessions`: invalid type: floating point "
        "`2.5`, expected i64");
}

TEST_F(SessionStore, StoredValuesThatCannotBeWrittenFaithfully) {
    save(input());
    // A stored infinity is written as null; text that is not UTF-8 is a column-type error.
    exec("UPDATE practice_sessions SET net_wpm = 1e999");
    // SQLite turns 1e999 into infinity, for which JSON has no number. The row is still listed,
    // with null in that one field.
    EXPECT_NE(list().find(R"("netWpm":null,)"), std::string::npos);
    exec("UPDATE practice_sessions SET started_at = CAST(X'C3' AS TEXT)");
    // The byte C3 opens a two-byte UTF-8 sequence that never ends. One such row fails the whole
    // list and is not skipped; index 4 counts the columns from 0, in the order of the reply's
    // fields.
    EXPECT_EQ(error("list_recent_practice_sessions", R"({"studentId":")" + guest_id_ + R"("})"),
              "Failed to map session row: Invalid column type Text at index: 4, name: started_at");
    // The start time is made readable again first, otherwise column 4 would still fail before
    // column 5 is reached. A duration of 1.5 is refused, not truncated to 1.
    exec("UPDATE practice_sessions SET started_at = 'x', duration_sec = 1.5");
    EXPECT_EQ(error("list_recent_practice_sessions", R"({"studentId":")" + guest_id_ + R"("})"),
              "Failed to map session row: Invalid column type Real at index: 5, name: duration_sec");
}

}  // namespace
}  // namespace velmoran::sessions
