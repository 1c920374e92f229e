// Input that a caller or the cloud server controls: texts that end inside a character, bytes and
// escapes that are not UTF-8, command names that are not UTF-8, integers beyond 64 bits. Each is
// refused with a reading error or written as valid UTF-8; nothing that is not UTF-8 reaches a row
// or a reply.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "json/parse.h"
#include "json/record.h"
#include "json/writer.h"
#include "learner_store_fixture.h"
#include "util/unicode.h"

namespace velmoran {
namespace {

// A text that ends where a page without access begins: reading one byte past its end faults.
class GuardedText {
public:
    // Maps two pages, closes the second and copies the text so that its last byte is the last byte
    // of the first. With pages of 4096 bytes, a text of 6 bytes starts at offset 4090 and index 6
    // falls on offset 4096, where a read faults.
    explicit GuardedText(std::string_view text) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* base = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A text longer than one page would start before the mapping. This must be settled before
        // the copy, and abort is used because a constructor cannot return a failure.
        if (base == MAP_FAILED || text.size() > page_) std::abort();
        base_ = static_cast<char*>(base);
        // Access to the second page is taken away only after both pages were mapped as one block,
        // which guarantees that they are adjacent.
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0) std::abort();
        char* start = base_ + page_ - text.size();
        std::memcpy(start, text.data(), text.size());
        view_ = std::string_view(start, text.size());
    }
    // Unmaps both pages, so a view taken from this object is dead once the object is gone.
    ~GuardedText() { munmap(base_, 2 * page_); }
    // A copy would hold the same address and unmap it a second time.
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    std::string_view view() const { return view_; }

private:
    size_t page_ = 0;
    char* base_ = nullptr;
    // Points into the mapping rather than at the constructor's argument, so the caller's text may
    // go away after construction.
    std::string_view view_;
};

// Folds success and failure into one string, so that a table can list "ok" beside the error texts.
std::string parse_outcome(std::string_view text) {
    auto parsed = json::parse_text(text);
    return parsed.ok() ? std::string("ok") : parsed.error();
}

TEST(HostileJson, TextsEndingInsideACharacterOrTokenAreRefusedWithinTheirBytes) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A cut character is reported where its lead byte stands: in the first case the quote is
    // column 1, the letters are 2 to 5 and F4 is 6. A cut escape is reported at its backslash, and
    // for a surrogate pair at the backslash of the first half. For the tokens that simply run out,
    // the column is the length of the text, such as 3 for "tru".
    const Case cases[] = {
        // A lead byte among the last three bytes, at every length of the character it starts.
        {"\"aaaa\xF4", "invalid unicode code point at line 1 column 6"},
        {"{\"language\":\"aaaa\xF4", "invalid unicode code point at line 1 column 18"},
        {"\"\xF0\x9F\x98", "invalid unicode code point at line 1 column 2"},
        {"\"\xF0\x9F", "invalid unicode code point at line 1 column 2"},
        {"[\"\xE0\xA4", "invalid unicode code point at line 1 column 3"},
        {"\"\xC3", "invalid unicode code point at line 1 column 2"},
        {"{\"\xE0", "invalid unicode code point at line 1 column 3"},
        // The other tokens.
        {"\"\\u12", "invalid escape at line 1 column 2"},
        {"\"\\ud83d\\ude0", "invalid escape at line 1 column 2"},
        {"\"\\", "invalid escape at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"\"ok\"", "ok"},
    };
    for (const auto& c : cases) {
        // Parsing c.text directly would leave its closing NUL readable behind the last byte and
        // could hide a read past the end. The guarded copy leaves that NUL out.
        const GuardedText guarded(c.text);
        EXPECT_EQ(parse_outcome(guarded.view()), c.error) << c.text;
    }
}

TEST(HostileJson, TextThatIsNotUtf8IsRefusedAtItsPosition) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        // Raw bytes, in a value and in a key.
        {"[\"\xFF\"]", "invalid unicode code point at line 1 column 3"},
        {"[\"ok\", \"\x80\"]", "invalid unicode code point at line 1 column 9"},
        {"[\"\xC0\x80\"]", "invalid unicode code point at line 1 column 3"},          // overlong NUL
        {"[\"\xED\xA0\x80\"]", "invalid unicode code point at line 1 column 3"},      // a surrogate's bytes
        {"[\"\xF4\x90\x80\x80\"]", "invalid unicode code point at line 1 column 3"},  // above U+10FFFF
        {"{\"a\xFF\":1}", "invalid unicode code point at line 1 column 4"},
        // Escapes of a lone surrogate of either kind.
        {R"(["\udc00"])", "lone trailing surrogate in hex escape at line 1 column 3"},
        {"{\"startedAt\":\n  \"ab\\uDFFF\"}", "lone trailing surrogate in hex escape at line 2 column 6"},
        {R"({"\udc00":1})", "lone trailing surrogate in hex escape at line 1 column 3"},
        {R"(["\ud83d\ude00\udc00"])", "lone trailing surrogate in hex escape at line 1 column 15"},
        {R"(["\\udc00 \"\udc00"])", "lone trailing surrogate in hex escape at line 1 column 13"},
        {R"(["\ud800"])", "lone leading surrogate in hex escape at line 1 column 3"},
        {R"(["\ud800\u0041"])", "lone leading surrogate in hex escape at line 1 column 3"},
        // What stays readable.
        {R"(["\ud83d\ude00", "\u0915\u093f", "\\udc00", "\ufffd"])", "ok"},
        {"[\"\xE0\xA4\x95\xE0\xA4\xBF \xF0\x9F\x98\x80\"]", "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_outcome(c.text), c.error) << c.text;
}

TEST(HostileJson, IntegersBeyond64BitsAreInvalidValuesForIntegersAndNumbersForFloats) {
    // Has one integer and one float member, so the same oversized number can be tried against
    // both.
    struct Counted {
        int64_t count = 0;
        double share = 0;
        static constexpr auto fields() {
            return json::fields("Counted",
                                json::field("count", &Counted::count),
                                json::field("share", &Counted::share));
        }
    };
    struct Case {
        const char* text;
        const char* outcome;
    };
    // The limits are those of a signed 64-bit integer: -9223372036854775808 is accepted for count
    // and one less is refused, with its digits repeated in full. As a float, 18446744073709551616
    // is exactly 2 to the 64th and prints unchanged, while -9223372036854775809 has no exact
    // double and becomes -9223372036854775808.
    const Case cases[] = {
        {R"({"count":18446744073709551616,"share":1})",
         "invalid value: integer `18446744073709551616`, expected i64 at line 1 column 10"},
        {R"({"count":-9223372036854775809,"share":1})",
         "invalid value: integer `-9223372036854775809`, expected i64 at line 1 column 10"},
        {R"({"count":123456789012345678901234567890,"share":1})",
         "invalid value: integer `123456789012345678901234567890`, expected i64 at line 1 column 10"},
        {R"({"count":1,"share":"x"})", "invalid type: string \"x\", expected f64 at line 1 column 20"},
        {R"({"count":1,"share":18446744073709551616})", "ok 1 18446744073709551616"},
        {R"({"count":-9223372036854775808,"share":-9223372036854775809})",
         "ok -9223372036854775808 -9223372036854775808"},
    };
    for (const auto& c : cases) {
        auto read = json::read_text<Counted>(c.text);
        char share[64];
        // Filled only after a successful read, and the comparison below uses it only then. The
        // format "%.0f" prints all the digits before the point without an exponent.
        if (read.ok()) std::snprintf(share, sizeof share, "%.0f", read->share);
        EXPECT_EQ(read.ok() ? "ok " + std::to_string(read->count) + " " + share : read.error(), c.outcome) << c.text;
    }
    // Written again, such an integer is the nearest float.
    EXPECT_EQ(json::to_sorted_text(*json::parse_text("[18446744073709551616]")), "[18446744073709551616.0]");
}

// Checks that bad bytes are replaced rather than refused: the writer gives no error here, so the
// text around them survives.
TEST(HostileJson, TheWriterNeverEmitsTextThatIsNotUtf8) {
    struct Case {
        std::string raw;
        std::string written;
    };
    // U+FFFD, the replacement character, as its three UTF-8 bytes.
    const std::string fffd = "\xEF\xBF\xBD";
    // Each bad byte gets its own replacement, not each broken character: the cut character E0 A4
    // gives two, and the surrogate bytes ED A0 80 give three followed by the untouched x. A quote
    // or newline after a bad byte is still escaped, and the valid text in the last case passes
    // through byte for byte.
    const Case cases[] = {
        {"ab\xFF", "\"ab" + fffd + "\""},
        {"aaaa\xF4", "\"aaaa" + fffd + "\""},
        {"\xE0\xA4", "\"" + fffd + fffd + "\""},
        {"\xED\xA0\x80x", "\"" + fffd + fffd + fffd + "x\""},
        {"\xC0\x80", "\"" + fffd + fffd + "\""},
        {"\x80\"\n", "\"" + fffd + "\\\"\\n\""},
        {"\xE0\xA4\x95\xE0\xA4\xBF \xF0\x9F\x98\x80", "\"\xE0\xA4\x95\xE0\xA4\xBF \xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) {
        json::Writer w;
        w.string(c.raw);
        EXPECT_EQ(w.text(), c.written) << c.raw;
        EXPECT_TRUE(util::is_valid_utf8(w.text()));
        // The parser refuses bytes that are not UTF-8 and broken escapes, so reading the text back
        // checks the quoting as well as the encoding.
        EXPECT_TRUE(json::parse_text(w.text()).ok()) << w.text();
    }
}

// Runs hostile input through whole commands on top of the learner store fixture, which supplies
// call, snapshot and guest_id_. The tests send their commands through checked, so the form of a
// reply is tested along with its content.
class HostileCommands : public testing::LearnerStoreTest {
  protected:
    // Every reply, value or error, is one valid JSON value in UTF-8.
    commands::Reply checked(std::string_view command, std::string_view args) {
        commands::Reply reply = call(command, args);
        EXPECT_TRUE(util::is_valid_utf8(reply.body)) << reply.body;
        auto parsed = json::parse_text(reply.body);
        EXPECT_TRUE(parsed.ok()) << reply.body;
        // An error must be a plain JSON string, while a successful reply may be any JSON value.
        // The is_string test runs only when parsing worked, because there is no value to look at
        // otherwise.
        if (parsed.ok() && !reply.ok) {
            EXPECT_TRUE(parsed->is_string()) << reply.body;
        }
        return reply;
    }

    std::string attempt_args(const std::string& started_at) {
        return R"({"input":{"studentId":")" + guest_id_ +
               R"(","lessonId":"lesson-en-01","layoutId":"layout-en-qwerty","startedAt":")" + started_at +
               R"(","durationSec":60,"grossWpm":40,"netWpm":30.0,"accuracy":95.0,"keystrokesTotal":200,)"
               R"("errorsUncorrected":1,"errorsCorrected":2}})";
    }
};

TEST_F(HostileCommands, RepliesToHostileArgumentsAndNamesAreValidJson) {
    struct Case {
        std::string command;
        std::string args;
        std::string reply;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // Two stages can refuse. Text that cannot be parsed gives "JSON error:" with a position, such
    // as column 18 for the F4 after {"language":"aaaa. An integer beyond 64 bits parses, is
    // refused only when its argument is read as i64, and so names that argument without a
    // position. An unknown command name is repeated in the reply with its bad byte replaced.
    const Case cases[] = {
        {"list_passages", "{\"language\":\"aaaa\xF4",
         R"("invalid args `language` for command `list_passages`: JSON error: invalid unicode code point at line 1 )"
         R"(column 18")"},
        {"list_passages", R"({"language":"\udc00"})",
         R"("invalid args `language` for command `list_passages`: JSON error: lone trailing surrogate in hex )"
         R"(escape at line 1 column 14")"},
        {"set_active_student_profile", "{\"profileId\":\"\xFF\"}",
         R"("invalid args `profileId` for command `set_active_student_profile`: JSON error: invalid unicode code )"
         R"(point at line 1 column 15")"},
        {"ab\xFF", "{}", "\"Command ab" + fffd + " not found\""},
        {"\xF4", "{}", "\"Command " + fffd + " not found\""},
        {"list_recent_practice_sessions", R"({"studentId":"s","limit":18446744073709551616})",
         R"("invalid args `limit` for command `list_recent_practice_sessions`: invalid value: integer )"
         R"(`18446744073709551616`, expected i64")"},
        {"list_typing_test_results", R"({"studentId":"s","limit":-9223372036854775809})",
         R"("invalid args `limit` for command `list_typing_test_results`: invalid value: integer )"
         R"(`-9223372036854775809`, expected i64")"},
        {"create_student_profile",
         R"({"input":{"displayName":"A","preferredLanguage":"en","targetWpm":18446744073709551616}})",
         R"("invalid args `input` for command `create_student_profile`: invalid value: integer )"
         R"(`18446744073709551616`, expected i64")"},
    };
    for (const auto& c : cases) {
        const commands::Reply reply = checked(c.command, c.args);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.body, c.reply) << c.args;
    }
}

TEST_F(HostileCommands, ALoneSurrogateInALessonAttemptIsRefusedAndTheListsStillWork) {
    // Taken before the refused attempts and compared after them, to show that a refusal leaves the
    // snapshot unchanged.
    const std::string before = snapshot();
    // Covers a trailing half alone, a trailing half behind a proper time, and a leading half
    // alone.
    for (const char* started_at : {"\\udc00", "2026-03-01T10:00:00Z\\uDFFF", "\\ud800"}) {
        const commands::Reply refused = checked("record_lesson_attempt", attempt_args(started_at));
        EXPECT_FALSE(refused.ok);
        // Stops after "lone " because the next word differs: trailing for the first two inputs,
        // leading for the third.
        EXPECT_NE(refused.body.find("invalid args `input` for command `record_lesson_attempt`: JSON error: lone "),
                  std::string::npos)
            << refused.body;
    }
    EXPECT_EQ(snapshot(), before);

    const std::string student = R"({"studentId":")" + guest_id_ + R"("})";
    // These reads would be the ones to suffer from a bad stored value, so they run both after the
    // refusals and, in part, after the good attempt.
    EXPECT_TRUE(checked("list_recent_practice_sessions", student).ok);
    EXPECT_TRUE(checked("get_student_progress_summary", student).ok);
    EXPECT_TRUE(checked("list_lessons_with_progress", student).ok);
    // A proper attempt after the refusals is stored and listed.
    EXPECT_TRUE(checked("record_lesson_attempt", attempt_args("2026-03-01T10:00:00Z")).ok);
    // The start time must come back exactly as sent, which ties the listed session to the attempt
    // recorded just before.
    EXPECT_NE(checked("list_recent_practice_sessions", student).body.find("2026-03-01T10:00:00Z"), std::string::npos);
    EXPECT_TRUE(checked("get_student_progress_summary", student).ok);
}

}  // namespace
}  // namespace velmoran
