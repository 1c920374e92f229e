/*
 * Checks the built-in passages at three levels: the catalogue itself, the seeding of the passages
 * table when a store is opened, and the list_passages command that reads the table back. The first
 * two tests need no database. The others start from a store that has already been seeded, alter
 * rows through plain SQL, and then open the store again or list the rows to see the effect. The
 * totals 34, 33 and 17 and the expected orders all derive from the catalogue, so adding or
 * removing a passage means changing them together with the expectation table.
 */
#include "passages/passages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/parse.h"
#include "store_fixture.h"
#include "util/unicode.h"

namespace velmoran::passages {
namespace {

using velmoran::testing::StoreTest;

// One line is compared with the catalogue row at the same index, so the order matters as much as
// the values. The word count is written out by hand rather than computed, which makes an
// accidental edit of a text show up as a wrong length.
struct Expected {
    const char* id;
    const char* language;
    const char* category;
    const char* difficulty;
    int64_t words;
};

// The built-in catalogue in seeding order, with each text's length in words.
const Expected kExpected[] = {
    {"passage-en-discipline", "en", "general", "easy", 197},
    {"passage-en-office", "en", "general", "medium", 177},
    {"passage-en-ssc-sample", "en", "ssc", "hard", 197},
    {"passage-hi-shiksha", "hi", "general", "easy", 181},
    {"passage-hi-digital", "hi", "general", "medium", 164},
    {"passage-hi-cpct-sample", "hi", "cpct", "hard", 197},
    {"passage-en-letter-leave", "en", "letter", "easy", 95},
    {"passage-en-letter-bank", "en", "letter", "easy", 88},
    {"passage-en-letter-circular", "en", "letter", "medium", 83},
    {"passage-en-story-eagle", "en", "story", "easy", 96},
    {"passage-en-story-potter", "en", "story", "easy", 92},
    {"passage-en-story-lamp", "en", "story", "medium", 86},
    {"passage-en-story-bridge", "en", "story", "medium", 84},
    {"passage-en-tech-ai", "en", "general", "medium", 85},
    {"passage-en-env", "en", "general", "medium", 80},
    {"passage-en-constitution", "en", "ssc", "hard", 84},
    {"passage-en-judiciary", "en", "court", "hard", 81},
    {"passage-en-railways", "en", "rrb", "medium", 68},
    {"passage-en-health", "en", "general", "medium", 59},
    {"passage-en-economy", "en", "general", "hard", 59},
    {"passage-hi-letter-leave", "hi", "letter", "easy", 81},
    {"passage-hi-letter-bank", "hi", "letter", "easy", 84},
    {"passage-hi-letter-office", "hi", "letter", "medium", 68},
    {"passage-hi-story-eagle", "hi", "story", "easy", 94},
    {"passage-hi-story-potter", "hi", "story", "easy", 92},
    {"passage-hi-story-lamp", "hi", "story", "medium", 86},
    {"passage-hi-story-bridge", "hi", "story", "medium", 88},
    {"passage-hi-env", "hi", "general", "medium", 81},
    {"passage-hi-constitution", "hi", "ssc", "hard", 70},
    {"passage-hi-judiciary", "hi", "court", "hard", 76},
    {"passage-hi-railways", "hi", "rrb", "medium", 70},
    {"passage-hi-health", "hi", "general", "medium", 71},
    {"passage-hi-economy", "hi", "general", "hard", 65},
    {"passage-hi-science", "hi", "general", "medium", 64},
};

// The Devanagari block already contains the danda U+0964 that ends the Hindi texts. Latin letters
// and the ASCII full stop are refused, so a mixed-script passage fails.
bool allowed_in_hindi_text(char32_t c) {
    return (c >= 0x0900 && c <= 0x097F) || c == U' ' || (c >= U'0' && c <= U'9') || c == U',' || c == U'-' ||
           c == U':' || c == U'/';
}

TEST(BuiltinPassages, EveryTextHasTheFormAndLengthOfItsRow) {
    // Must be fatal: the loop uses one index for both tables, and a longer catalogue would read
    // past the end of the expectations.
    ASSERT_EQ(std::size(kExpected), kBuiltinPassages.size());
    for (size_t i = 0; i < kBuiltinPassages.size(); ++i) {
        const BuiltinPassageRow& row = kBuiltinPassages[i];
        const Expected& want = kExpected[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.id, want.id);
        EXPECT_EQ(row.language, want.language);
        EXPECT_EQ(row.category, want.category);
        EXPECT_EQ(row.difficulty, want.difficulty);
        EXPECT_FALSE(row.title.empty());
        EXPECT_EQ(count_words(row.content_text), want.words);

        const std::string_view text = row.content_text;
        // Must be fatal too, because the loop below dereferences each decoded character without
        // testing it.
        ASSERT_TRUE(util::is_valid_utf8(text));
        EXPECT_EQ(util::trim(text), text);
        // The character checks below refuse tabs, line breaks and no-break spaces, so with this
        // line and the trim check words are separated by exactly one plain space.
        EXPECT_EQ(text.find("  "), std::string_view::npos);
        size_t pos = 0;
        char32_t last = 0;
        while (pos < text.size()) {
            // Decoding moves pos on to the next character; nothing else in the loop advances it.
            const char32_t c = *util::decode_utf8(text, pos);
            if (row.language == "en") {
                EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "U+" << std::hex << static_cast<uint32_t>(c);
            } else {
                EXPECT_TRUE(allowed_in_hindi_text(c)) << "U+" << std::hex << static_cast<uint32_t>(c);
            }
            last = c;
        }
        // English texts end in a full stop, Hindi texts in a danda.
        EXPECT_EQ(last, row.language == "en" ? U'.' : U'\u0964');
    }
}

TEST(BuiltinPassages, WordsAreRunsOfNonWhiteSpace) {
    const std::pair<std::string, int64_t> cases[] = {
        {"", 0},
        {" \t\r\n\u00A0\u3000 ", 0},
        {"one", 1},
        {"  two   words  ", 2},
        {"tab\tline\nfeed\rcarriage\vvertical\fform", 6},
        {"no\u00A0break\u2003em\u202Fnarrow\u3000ideographic\u0085next", 6},
        {"zero\u200Bwidth stays one", 3},
        {"\u0939\u093F\u0902\u0926\u0940 \u0964 end-to-end, ok", 4},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(count_words(text), words) << text;
}

class PassageStore : public StoreTest {
  protected:
    // Returns the ids in reply order. A reply that does not parse gives an empty list, so callers
    // that index into the result assert its size first.
    std::vector<std::string> listed_ids(const std::string& args) {
        auto reply = call("list_passages", args);
        EXPECT_TRUE(reply.ok) << reply.body;
        auto v = json::parse_text(reply.body);
        std::vector<std::string> ids;
        if (!v.ok()) return ids;
        for (const auto& item : v->items) ids.push_back(item.find("id")->string);
        return ids;
    }

    // Every passage column, for comparing the table before and after a start.
    std::string dump() {
        // The inner ORDER BY gives the rows a fixed order, so two dumps can be compared as
        // strings. A column added here must not be NULL: || would make the whole row NULL and
        // group_concat would skip it.
        return text(
            "SELECT group_concat(id || '|' || title || '|' || language || '|' || category || '|' || "
            "difficulty || '|' || content_text || '|' || word_count || '|' || version, char(10)) "
            "FROM (SELECT * FROM passages ORDER BY id)");
    }
};

TEST_F(PassageStore, FirstStartSeedsAllAndLaterStartsOnlyRestoreWhatIsMissing) {
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages"), 34);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages WHERE version = 1"), 34);
    for (const BuiltinPassageRow& row : kBuiltinPassages) {
        EXPECT_EQ(text("SELECT word_count FROM passages WHERE id = '" + std::string(row.id) + "'"),
                  std::to_string(count_words(row.content_text)));
    }

    const std::string first = dump();
    reopen();
    // Opening a store that is already complete must change nothing, neither texts nor versions.
    EXPECT_EQ(dump(), first);

    // A passage replaced by the content pull (or edited by hand) keeps its text; a deleted one comes back.
    exec(
        "UPDATE passages SET title = 'Pulled', content_text = 'Server text.', word_count = 2, version = 7 "
        "WHERE id = 'passage-en-office'");
    exec("DELETE FROM passages WHERE id = 'passage-hi-science'");
    // Taken after the deletion, so the later comparison fails if the next opening does not bring
    // the row back.
    const std::string edited = dump();
    reopen();
    EXPECT_EQ(text("SELECT title || '|' || content_text || '|' || word_count || '|' || version FROM passages "
                   "WHERE id = 'passage-en-office'"),
              "Pulled|Server text.|2|7");
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages"), 34);
    EXPECT_NE(dump(), edited);
    // The deleted passage is the last row of the catalogue, which is why back() supplies its text.
    EXPECT_EQ(text("SELECT content_text FROM passages WHERE id = 'passage-hi-science'"),
              std::string(kBuiltinPassages.back().content_text));
}

TEST_F(PassageStore, SeedingStopsAtTheFirstFailingRowAndKeepsTheRowsBefore) {
    // In seeding order the leave letter comes just before the bank letter. The next opening
    // therefore has one missing row it can insert and then one that the trigger refuses.
    exec("DELETE FROM passages WHERE id IN ('passage-en-letter-leave', 'passage-en-letter-bank')");
    exec(
        "CREATE TRIGGER no_letters BEFORE INSERT ON passages WHEN NEW.id = 'passage-en-letter-bank' "
        "BEGIN SELECT RAISE(ABORT, 'read-only catalogue'); END;");
    // The fixture's own handle is given up first, so the open below is a real new start that runs
    // the seeding again.
    db_.reset();
    auto opened = db::Database::open(tmp_.path());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "Failed to seed passage passage-en-letter-bank: read-only catalogue");

    // Reads the file through a bare connection, because Database::open would try to seed again and
    // meet the same trigger.
    auto conn = db::Connection::open((tmp_.path() / "data" / "velmoran.db").native(), 5000);
    ASSERT_TRUE(conn.ok());
    // 34 rows less the 2 deleted, plus the one inserted before the failure, gives 33. The failing
    // row does not undo the one seeded before it.
    EXPECT_EQ(*conn->query_integer("SELECT COUNT(*) FROM passages"), 33);
    EXPECT_EQ(*conn->query_integer("SELECT COUNT(*) FROM passages WHERE id = 'passage-en-letter-leave'"), 1);
}

TEST_F(PassageStore, ListingFollowsTheByteOrderOfLanguageDifficultyAndTitle) {
    auto all = listed_ids("{}");
    ASSERT_EQ(all.size(), 34u);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 5),
              (std::vector<std::string>{"passage-en-letter-bank", "passage-en-letter-leave",
                                        "passage-en-story-eagle", "passage-en-story-potter",
                                        "passage-en-discipline"}));
    // The language code follows the 8 characters of "passage-". The 34 rows fall into 17 English
    // ones and then 17 Hindi ones.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].substr(8, 2), i < 17 ? "en" : "hi") << all[i];
    EXPECT_EQ(listed_ids(R"({"language":null})"), all);

    auto hindi = listed_ids(R"({"language":"hi"})");
    ASSERT_EQ(hindi.size(), 17u);
    std::vector<std::string> difficulties;
    for (const auto& id : hindi)
        difficulties.push_back(text("SELECT difficulty FROM passages WHERE id = '" + id + "'"));
    // Difficulty sorts as plain text, so hard comes before medium, not after it.
    EXPECT_EQ(difficulties, (std::vector<std::string>{"easy", "easy", "easy", "easy", "easy", "hard", "hard",
                                                      "hard", "hard", "medium", "medium", "medium", "medium",
                                                      "medium", "medium", "medium", "medium"}));
    // The language filter is an exact match without case folding or trimming, and an unknown
    // language gives an empty list rather than an error.
    EXPECT_TRUE(listed_ids(R"({"language":"HI"})").empty());
    EXPECT_TRUE(listed_ids(R"({"language":" hi"})").empty());
    EXPECT_TRUE(listed_ids(R"({"language":"fr"})").empty());

    // Titles compare by bytes: digits, upper case, lower case, then Devanagari.
    exec(
        "INSERT INTO passages (id, title, language, content_text, word_count) VALUES "
        "('t-dev', '\u0905\u092D\u094D\u092F\u093E\u0938', 'zz', 'x', 1), ('t-lower', 'alpha', 'zz', 'x', "
        "1), "
        "('t-upper', 'Zulu', 'zz', 'x', 1), ('t-digit', '9 lives', 'zz', 'x', 1), "
        "('t-hard', 'aaa', 'zz', 'x', 1)");
    // By title alone 'aaa' would fall between 'Zulu' and 'alpha'. Marked hard it comes first,
    // which shows that difficulty is compared before the title; the other four keep the column's
    // default difficulty.
    exec("UPDATE passages SET difficulty = 'hard' WHERE id = 't-hard'");
    EXPECT_EQ(listed_ids(R"({"language":"zz"})"),
              (std::vector<std::string>{"t-hard", "t-digit", "t-upper", "t-lower", "t-dev"}));
}

TEST_F(PassageStore, ReplyCarriesTheSevenFieldsInOrder) {
    auto reply = call("list_passages", R"({"language":"en"})");
    ASSERT_TRUE(reply.ok);
    auto v = json::parse_text(reply.body);
    ASSERT_TRUE(v.ok());
    const json::Value& first = v->items.front();
    std::vector<std::string> keys;
    for (const auto& m : first.members) keys.push_back(m.key);
    // The order of the keys is compared as well as their names, so reordering the reply's fields
    // fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "language", "category", "difficulty",
                                              "contentText", "wordCount"}));
    EXPECT_EQ(first.find("id")->string, "passage-en-letter-bank");
    EXPECT_EQ(first.find("title")->string, "Formal Letter: Request for Account Update");
    EXPECT_EQ(first.find("category")->string, "letter");
    EXPECT_EQ(first.find("wordCount")->integer, 88);

    // SQLite keeps text that it cannot convert to a number, so the column now holds a string. One
    // such row makes the whole listing fail instead of being left out. This comes last because the
    // listing does not work afterwards.
    exec("UPDATE passages SET word_count = 'many' WHERE id = 'passage-en-env'");
    auto broken = call("list_passages", "{}");
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.body,
              R"("Failed to map passage: Invalid column type Text at index: 6, name: word_count")");
}

}  // namespace
}  // namespace velmoran::passages
