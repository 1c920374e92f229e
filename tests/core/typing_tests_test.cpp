/*
 * Saves and lists typing test results against a real database in a temporary folder, partly as
 * JSON commands through the dispatcher and partly by direct calls to save_result and list_results.
 * A save that succeeds must leave a result row plus an outbox row in sync_queue whose payload is
 * the reply itself, and a save that is refused must leave neither. The listing tests put rows in
 * with raw SQL instead, because a save stamps its own completion time. Assertions look at the
 * reply and at the stored tables, so the two cannot drift apart unnoticed.
 */
#include "typing_tests/typing_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <regex>

#include "json/parse.h"
#include "store_fixture.h"

namespace velmoran::typing_tests {
namespace {

using velmoran::testing::StoreTest;

// Uses EXPECT because ASSERT can only stand in a function returning void; after a parse failure
// the test is marked failed and goes on with a default value.
json::Value parse(const std::string& text) {
    auto v = json::parse_text(text);
    EXPECT_TRUE(v.ok()) << text;
    return v.ok() ? *v : json::Value{};
}

// passage_member is spliced in right after the student id, so it must be empty or begin with a
// comma, as in ,"passageId":null. The speeds 41.25 and 206.25 have exact binary forms, which lets
// tests compare them with EXPECT_EQ.
std::string input_json(const std::string& student, const std::string& passage_member, bool passed,
                       const std::string& layout = "layout-en-qwerty") {
    return R"({"input":{"studentId":")" + student + "\"" + passage_member + R"(,"layoutId":")" + layout +
           R"(","startedAt":"2026-03-01T09:15:02.123Z","durationSec":120,"grossWpm":44.5,"netWpm":41.25,)"
           R"("cpm":206.25,"accuracy":96.5,"charsCorrect":410,"charsIncorrect":7,"backspaceCount":12,"passed":)" +
           (passed ? "true" : "false") + "}}";
}

// tm_year counts from 1900, so 126 stands for 2026. UTC is used rather than local time because the
// certificate code is expected to carry the UTC year of the save, not the year of startedAt.
int utc_year() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    return parts.tm_year + 1900;
}

// StoreTest opens a new folder for each test, so row counts start from zero and the tests need no
// cleaning up.
class TestResults : public StoreTest {
  protected:
    // Smallest input that saves: the student and the layout must name stored rows because of the
    // foreign keys. Members not set here keep the defaults of the struct.
    SaveTypingTestResultInput input() const {
        SaveTypingTestResultInput in;
        in.studentId = guest();
        in.layoutId = "layout-hi-inscript";
        in.startedAt = "2026-03-01T09:15:02.123Z";
        in.durationSec = 60;
        in.netWpm = 30;
        in.accuracy = 95;
        return in;
    }

    // A stored result with a chosen completion time, for listing order and limits.
    void add_result(const std::string& id, const std::string& completed_at, const std::string& student = "") {
        // Goes past save_result, so no outbox row appears. The values are pasted into the SQL
        // unescaped and must not hold a single quote; an empty student means the guest.
        exec(
            "INSERT INTO typing_test_results (id, student_id, layout_id, started_at, completed_at, "
            "duration_sec, "
            "gross_wpm, net_wpm, cpm, accuracy, chars_correct, chars_incorrect) VALUES ('" +
            id + "', '" + (student.empty() ? guest() : student) + "', 'layout-en-qwerty', 's', '" +
            completed_at + "', 60, 1, 1, 1, 1, 1, 1)");
    }

    std::vector<std::string> listed_ids(const std::string& args) {
        auto reply = call("list_typing_test_results", args);
        EXPECT_TRUE(reply.ok) << reply.body;
        std::vector<std::string> ids;
        // The loop binds to a data member of the temporary, which keeps the whole parsed value
        // alive until the loop ends. The ids stay in reply order, so comparing them also checks
        // the sorting.
        for (const auto& item : parse(reply.body).items) ids.push_back(item.find("id")->string);
        return ids;
    }
};

TEST_F(TestResults, PassedSaveGetsCertificateAndOutboxRowWithTheReplyAsPayload) {
    auto reply =
        call("save_typing_test_result", input_json(guest(), R"(,"passageId":"passage-en-office")", true));
    ASSERT_TRUE(reply.ok) << reply.body;
    json::Value v = parse(reply.body);

    // Keys are compared as an ordered list: a member that moves fails the test just as one that is
    // added or dropped.
    std::vector<std::string> keys;
    for (const auto& m : v.members) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "studentId", "passageId", "layoutId", "startedAt",
                                              "completedAt", "durationSec", "grossWpm", "netWpm", "cpm",
                                              "accuracy", "charsCorrect", "charsIncorrect", "backspaceCount",
                                              "passed", "certificateCode", "syncStatus"}));
    const std::string id = v.find("id")->string;
    // The fixed 4 is the UUID version and the digit 8, 9, a or b opening the fourth group is its
    // variant.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // The code is built from the first eight hex digits of the id in upper case. An id starting
    // 3fa85f64 saved in 2026 gives VLR-2026-3FA85F64, which is 4 + 5 + 8 = 17 characters.
    std::string group = id.substr(0, 8);
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : group) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(v.find("certificateCode")->string, "VLR-" + std::to_string(utc_year()) + "-" + group);
    EXPECT_EQ(v.find("certificateCode")->string.size(), 17u);
    EXPECT_EQ(v.find("passageId")->string, "passage-en-office");
    EXPECT_EQ(v.find("startedAt")->string, "2026-03-01T09:15:02.123Z");
    // The completion time has 0, 3, 6 or 9 fraction digits and ends in +00:00, while startedAt
    // comes back with the Z it was sent with.
    EXPECT_TRUE(
        std::regex_match(v.find("completedAt")->string,
                         std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")));
    EXPECT_EQ(v.find("netWpm")->number, 41.25);
    EXPECT_TRUE(v.find("passed")->boolean);
    EXPECT_EQ(v.find("syncStatus")->string, "pending");

    EXPECT_EQ(count("SELECT COUNT(*) FROM typing_test_results WHERE id = '" + id +
                    "' AND passed = 1 AND test_id IS NULL AND certificate_code = '" +
                    v.find("certificateCode")->string + "' AND sync_status = 'pending'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), 1);
    // In SQL, joining NULL with || makes the whole text NULL, so the two nullable columns need
    // coalesce or the comparison would only see "<null>".
    EXPECT_EQ(
        text("SELECT entity_type || '|' || entity_id || '|' || operation || '|' || status || '|' || "
             "retry_count || '|' || coalesce(next_retry_at, 'none') || '|' || coalesce(last_error, 'none') "
             "FROM sync_queue"),
        "typing_test_result|" + id + "|INSERT|PENDING|0|none|none");
    // Compared as text, so the payload must match the reply byte for byte, member order and number
    // format included.
    EXPECT_EQ(text("SELECT payload_json FROM sync_queue"), reply.body);
    // The outbox row has a key of its own, 32 hex digits and four hyphens, distinct from the id of
    // the result.
    const std::string key = text("SELECT idempotency_key FROM sync_queue");
    EXPECT_NE(key, id);
    EXPECT_EQ(key.size(), 36u);
}

TEST_F(TestResults, PassageIdAndPassFlagAreStoredAsGiven) {
    struct Case {
        const char* name;
        std::string passage_member;
        bool passed;
        const char* stored_passage;  // nullptr: NULL
    };
    // A passage id that has no stored row is turned into NULL instead of failing the foreign key,
    // unlike an unknown student or layout.
    const Case cases[] = {
        {"failed run, no passage key", "", false, nullptr},
        {"null passage", R"(,"passageId":null)", true, nullptr},
        {"stored passage", R"(,"passageId":"passage-hi-digital")", false, "passage-hi-digital"},
        // The exam simulator's own passages are not rows of passages: the result is kept without one.
        {"exam passage that is not stored", R"(,"passageId":"exam-ssc-cgl-2019-set-2")", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = call("save_typing_test_result", input_json(guest(), c.passage_member, c.passed));
        ASSERT_TRUE(reply.ok) << reply.body;
        json::Value v = parse(reply.body);
        const std::string id = v.find("id")->string;
        if (c.stored_passage) {
            EXPECT_EQ(v.find("passageId")->string, c.stored_passage);
        } else {
            EXPECT_TRUE(v.find("passageId")->is_null());
        }
        EXPECT_EQ(v.find("passed")->boolean, c.passed);
        // A certificate code is present exactly when the run passed.
        EXPECT_EQ(v.find("certificateCode")->is_null(), !c.passed);
        EXPECT_EQ(text("SELECT passage_id FROM typing_test_results WHERE id = '" + id + "'"),
                  c.stored_passage ? c.stored_passage : "<null>");
        // passed is stored as an integer, so the joined text is "1VLR-..." for a pass and "0-" for
        // a failed run whose code is NULL.
        EXPECT_EQ(
            text("SELECT passed || coalesce(certificate_code, '-') FROM typing_test_results WHERE id = '" +
                 id + "'"),
            c.passed ? "1" + v.find("certificateCode")->string : "0-");
        // The four saves share one database, so the outbox row is picked by the id of its result.
        EXPECT_EQ(text("SELECT payload_json FROM sync_queue WHERE entity_id = '" + id + "'"), reply.body);
    }
}

TEST_F(TestResults, RefusedSavesLeaveNoResultAndNoOutboxRow) {
    struct Case {
        const char* name;
        std::function<void(SaveTypingTestResultInput&)> change;
        const char* expected;
    };
    // The last two cases expect a NOT NULL failure because a number that is not finite reaches its
    // column as NULL. The message names the column, which shows which value was refused.
    const Case cases[] = {
        {"unknown student", [](auto& in) { in.studentId = "no-such-student"; },
         "Failed to insert typing_test_result: FOREIGN KEY constraint failed"},
        {"unknown layout", [](auto& in) { in.layoutId = "hi_krutidev_010"; },
         "Failed to insert typing_test_result: FOREIGN KEY constraint failed"},
        {"speed that is not a number",
         [](auto& in) { in.grossWpm = std::numeric_limits<double>::quiet_NaN(); },
         "Failed to insert typing_test_result: NOT NULL constraint failed: typing_test_results.gross_wpm"},
        {"infinite accuracy", [](auto& in) { in.accuracy = std::numeric_limits<double>::infinity(); },
         "Failed to insert typing_test_result: NOT NULL constraint failed: typing_test_results.accuracy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveTypingTestResultInput in = input();
        // Set before the case changes the input, so a refusal is tested on a run that would have
        // earned a certificate.
        in.passed = true;
        c.change(in);
        auto saved = save_result(db(), in);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), c.expected);
    }
    // Counted once after the loop: a row left behind by any of the cases would show here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM typing_test_results"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), 0);
}

TEST_F(TestResults, FailedOutboxInsertRollsTheResultBack) {
    // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open, so the
    // result row inserted before it disappears only if save_result rolls back.
    exec(
        "CREATE TRIGGER outbox_full BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'outbox full'); "
        "END;");
    auto saved = save_result(db(), input());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "Failed to enqueue typing_test_result sync: outbox full");
    EXPECT_EQ(count("SELECT COUNT(*) FROM typing_test_results"), 0);

    // Saving again on the same connection shows that the failed attempt left no open transaction
    // or lock behind.
    exec("DROP TRIGGER outbox_full");
    EXPECT_TRUE(save_result(db(), input()).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM typing_test_results"), 1);
}

TEST_F(TestResults, ArrayFormIsReadInMemberOrder) {
    // Twelve values in member order, from the student id to the backspace count 2; the closing
    // passed flag is left off.
    const std::string twelve =
        R"(["S",null,"layout-en-qwerty","2026-03-01T09:15:02Z",60,40,38,190,97,300,4,2])";
    auto refused = call("save_typing_test_result", R"({"input":)" + twelve + "}");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(
        refused.body.find("invalid length 12, expected struct SaveTypingTestResultInput with 13 elements"),
        std::string::npos)
        << refused.body;
    // Cutting the last character removes the bracket, and the added text makes fourteen elements.
    // The student "S" does not exist, yet both errors speak of the length: the shape is judged
    // before the database is asked.
    auto longer =
        call("save_typing_test_result", R"({"input":)" + twelve.substr(0, twelve.size() - 1) + ",false,1]}");
    EXPECT_NE(longer.body.find("expected fewer elements in array"), std::string::npos) << longer.body;
    EXPECT_EQ(count("SELECT COUNT(*) FROM typing_test_results"), 0);

    // The quoted "S" is three characters long, and size() - 1 is the place just before the closing
    // bracket.
    std::string thirteen = twelve;
    thirteen.replace(thirteen.find("\"S\""), 3, "\"" + guest() + "\"");
    thirteen.insert(thirteen.size() - 1, ",false");
    auto saved = call("save_typing_test_result", R"({"input":)" + thirteen + "}");
    ASSERT_TRUE(saved.ok) << saved.body;
    json::Value v = parse(saved.body);
    // A shift by one position would put 38 or 97 into cpm, so 190 shows that the values landed on
    // the right members.
    EXPECT_EQ(v.find("cpm")->number, 190.0);
    EXPECT_EQ(v.find("backspaceCount")->integer, 2);
    EXPECT_FALSE(v.find("passed")->boolean);
}

TEST_F(TestResults, ListingIsNewestFirstAndClampsTheLimit) {
    // "+" sorts before ".", so a whole second comes before the same second with a fraction.
    add_result("r-whole", "2026-03-01T10:00:01+00:00");
    add_result("r-fraction", "2026-03-01T10:00:01.5+00:00");
    add_result("r-older", "2026-02-28T23:59:59.999+00:00");
    // The student has to exist before a result can refer to it. That result is the newest of all,
    // so it would come first if the listing did not filter by student.
    add_student("other");
    add_result("r-other", "2027-01-01T00:00:00+00:00", "other");
    EXPECT_EQ(listed_ids(R"({"studentId":")" + guest() + R"("})"),
              (std::vector<std::string>{"r-fraction", "r-whole", "r-older"}));

    // With these the guest has 123 results, more than the cap of 100, so a capped listing cannot
    // be mistaken for one that ran out of rows. Row 75 gets 00:01:15; all are from 2025 and sort
    // after the three above.
    for (int i = 0; i < 120; ++i) {
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "2025-01-01T00:%02d:%02d+00:00", i / 60, i % 60);
        add_result("bulk-" + std::to_string(i), stamp);
    }
    const std::string student = R"({"studentId":")" + guest() + "\"";
    // The student text leaves its object open and each entry closes it, so "}" alone means no
    // limit at all. Absent and null give 20, values below 1 give 1, and values above 100 give 100.
    const std::pair<std::string, size_t> limits[] = {
        {"}", 20},
        {R"(,"limit":null})", 20},
        {R"(,"limit":0})", 1},
        {R"(,"limit":-3})", 1},
        {R"(,"limit":2})", 2},
        {R"(,"limit":100})", 100},
        {R"(,"limit":500})", 100},
    };
    for (const auto& [limit, expected] : limits) {
        SCOPED_TRACE(limit);
        auto ids = listed_ids(student + limit);
        EXPECT_EQ(ids.size(), expected);
        EXPECT_EQ(ids.front(), "r-fraction");
    }
    // An unknown student is an empty list and not an error, but a limit with a fraction is
    // refused.
    EXPECT_TRUE(listed_ids(R"({"studentId":"nobody","limit":5})").empty());
    EXPECT_FALSE(call("list_typing_test_results", R"({"studentId":"x","limit":1.5})").ok);
}

TEST_F(TestResults, ListingShowsTheStoredSyncStatusAndFailsOnAnUnreadableRow) {
    auto saved = save_result(db(), input());
    ASSERT_TRUE(saved.ok()) << saved.error();
    // Changed behind the back of the save, so the listing has to read the column and cannot just
    // answer "pending".
    exec("UPDATE typing_test_results SET sync_status = 'synced'");
    auto listed = list_results(db(), guest(), 10);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().syncStatus, "synced");
    EXPECT_EQ(listed->front().id, saved->id);

    // SQLite keeps text that is not a number as text even in an integer column. One such row makes
    // the whole listing fail instead of being left out.
    exec("UPDATE typing_test_results SET duration_sec = 'long'");
    auto broken = list_results(db(), guest(), 10);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error(),
              "Failed to map typing_test_result: Invalid column type Text at index: 6, name: duration_sec");
}

}  // namespace
}  // namespace velmoran::typing_tests
