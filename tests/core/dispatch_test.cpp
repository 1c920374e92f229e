/*
 * Drives commands from JSON argument text to the reply, partly through an Invocation read by hand
 * and partly through dispatch. The expected replies are whole strings in most places, so wording,
 * key order and column numbers are all part of what is checked. An AppContext carries what a
 * command may use: a borrowed database pointer, a data directory function and a function that
 * opens links. The locals behind these must outlive the calls, and tests leave them unset to see
 * how a command fails without them.
 */
#include <gtest/gtest.h>

#include <regex>

#include "commands/catalogue.h"
#include "commands/dispatch.h"
#include "db/database.h"
#include "json/parse.h"
#include "test_support.h"
#include "util/build_config.h"
#include "util/platform.h"

namespace velmoran::commands {
namespace {

using velmoran::testing::TempDir;

// Sample input type with two required members and an optional one. The order in fields() also
// gives the positions when the input is an array: ["t",null,3] gives title "t", no note and wpm 3,
// while an array of two or four elements is refused.
struct Form {
    std::string title;
    std::optional<std::string> note;
    int64_t wpm = 0;
    static constexpr auto fields() {
        return json::fields("Form",
                            json::field("title", &Form::title),
                            json::optional("note", &Form::note),
                            json::field("wpm", &Form::wpm));
    }
};

// One command of every argument kind, in declared order: db, text, optional text, optional integer, input.
std::string run_all_kinds(AppContext& app, const char* args_json) {
    json::Value payload;
    json::ParseError error;
    const bool is_json = json::parse(args_json, payload, error);
    // A null payload stands for text that is not JSON. Reading a key then fails with the "bytes
    // payload" message, as the last case in the table shows.
    const Invocation in(app, "sample_command", is_json ? &payload : nullptr);  // as for a raw byte body
    // The lambda gives VEL_ASSIGN_OR_RETURN a function to leave early. The first extraction that
    // fails ends it, so later arguments are not looked at and the error names the earliest bad
    // one.
    auto result = [&]() -> Result<std::string> {
        VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
        (void)db;
        VEL_ASSIGN_OR_RETURN(std::string id, in.text("studentId"));
        VEL_ASSIGN_OR_RETURN(auto language, in.optional_text("language"));
        VEL_ASSIGN_OR_RETURN(auto limit, in.optional_integer("limit"));
        VEL_ASSIGN_OR_RETURN(Form form, in.input<Form>());
        return id + "|" + language.value_or("<none>") + "|" + (limit ? std::to_string(*limit) : "<none>") + "|" +
               form.title + "|" + form.note.value_or("<none>") + "|" + std::to_string(form.wpm);
    }();
    return result.ok() ? *result : "ERR " + result.error();
}

TEST(Dispatch, ArgumentKindsAndExtractionOrder) {
    TempDir tmp;
    auto db = std::move(*db::Database::open(tmp.path()));
    AppContext app;
    // The context holds a plain pointer while the local db keeps ownership, so db has to stay
    // alive for all the calls below.
    app.database = db.get();
    struct Case {
        const char* args;
        const char* expected;
    };
    // The failing cases follow the order of extraction: whatever comes before the argument under
    // test is valid or left out where optional. The case with language 5 and limit "x" has two
    // faults and must report language, which is read first. Limits written 10.0 or 1e1 are refused
    // although their value is whole, because they are floating point in the text.
    const Case cases[] = {
        {R"({"studentId":"s","input":{"title":"t","wpm":3}})", "s|<none>|<none>|t|<none>|3"},
        {R"({"studentId":"","language":null,"limit":null,"input":["t",null,3],"extra":1})", "|<none>|<none>|t|<none>|3"},
        {R"({"studentId":" s ","language":"","limit":-5,"input":{"wpm":1,"title":"x","note":"n","z":[]}})",
         " s ||-5|x|n|1"},
        {R"({})", "ERR invalid args `studentId` for command `sample_command`: command sample_command missing "
                  "required key studentId"},
        {R"([1,2])", "ERR invalid args `studentId` for command `sample_command`: command sample_command missing "
                     "required key studentId"},
        {R"({"studentId":null})",
         "ERR invalid args `studentId` for command `sample_command`: invalid type: null, expected a string"},
        {R"({"studentId":7})",
         "ERR invalid args `studentId` for command `sample_command`: invalid type: integer `7`, expected a string"},
        {R"({"studentId":"s","language":5,"limit":"x"})",
         "ERR invalid args `language` for command `sample_command`: invalid type: integer `5`, expected a string"},
        {R"({"studentId":"s","limit":2.5})",
         "ERR invalid args `limit` for command `sample_command`: invalid type: floating point `2.5`, expected i64"},
        {R"({"studentId":"s","limit":10.0})",
         "ERR invalid args `limit` for command `sample_command`: invalid type: floating point `10.0`, expected i64"},
        {R"({"studentId":"s","limit":1e1})",
         "ERR invalid args `limit` for command `sample_command`: invalid type: floating point `10.0`, expected i64"},
        {R"({"studentId":"s","limit":"10"})",
         "ERR invalid args `limit` for command `sample_command`: invalid type: string \"10\", expected i64"},
        {R"({"studentId":"s","limit":18446744073709551615})",
         "ERR invalid args `limit` for command `sample_command`: invalid value: integer `18446744073709551615`, "
         "expected i64"},
        {R"({"studentId":"s"})",
         "ERR invalid args `input` for command `sample_command`: command sample_command missing required key input"},
        {R"({"studentId":"s","input":null})",
         "ERR invalid args `input` for command `sample_command`: invalid type: null, expected struct Form"},
        {R"({"studentId":"s","input":"x"})",
         "ERR invalid args `input` for command `sample_command`: invalid type: string \"x\", expected struct Form"},
        {R"({"studentId":"s","input":{"wpm":1}})",
         "ERR invalid args `input` for command `sample_command`: missing field `title`"},
        {R"({"studentId":"s","input":{"title":"a","title":"b","wpm":1}})",
         "ERR invalid args `input` for command `sample_command`: duplicate field `title`"},
        {R"({"studentId":"s","input":["t",null]})",
         "ERR invalid args `input` for command `sample_command`: invalid length 2, expected struct Form with 3 "
         "elements"},
        {R"({"studentId":"s","input":["t",null,1,2]})",
         "ERR invalid args `input` for command `sample_command`: invalid length 4, expected fewer elements in array"},
        {"not json", "ERR invalid args `studentId` for command `sample_command`: command sample_command expected a "
                     "value for key studentId but the IPC call used a bytes payload"},
    };
    for (const auto& c : cases) EXPECT_EQ(run_all_kinds(app, c.args), c.expected) << c.args;

    AppContext unmanaged;
    // The arguments "{}" also lack studentId, yet the missing database is reported, because db is
    // extracted first. Comparing rfind(text, 0) with 0 tests for a prefix, which leaves the rest
    // of the message free.
    EXPECT_EQ(run_all_kinds(unmanaged, "{}").rfind("ERR state not managed for field `db` on command `sample_command`", 0),
              0u);
}

TEST(Dispatch, UnreadableArgumentTextNamesTheFirstArgument) {
    TempDir tmp;
    auto db = std::move(*db::Database::open(tmp.path()));
    AppContext app;
    app.database = db.get();
    // The url is fine here, but 1e400 is beyond the range of a double, so the text as a whole
    // cannot be parsed and the command's first argument gets the blame. Column 32 is where the
    // number starts: the url member ends at column 26, and the comma, "n" and colon take 27 to 31.
    EXPECT_EQ(dispatch(app, "open_external_url", R"({"url":"https://a.example","n":1e400})").body,
              "\"invalid args `url` for command `open_external_url`: JSON error: number out of range at line 1 "
              "column 32\"");
    // db_status takes no arguments from the payload, so the broken text does not matter to it.
    EXPECT_TRUE(dispatch(app, "db_status", "{").ok);
}

TEST(Dispatch, OnlyExactCatalogueNamesAreCommands) {
    AppContext app;
    // Near misses: a name cut short, other letter case, an empty name and a trailing space. Names
    // must match exactly, with no trimming or case folding.
    for (const char* name : {"db_statu", "DB_STATUS", "Db_status", "", "db_status ", "nope"}) {
        const Reply reply = dispatch(app, name, "{}");
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.body, "\"Command " + std::string(name) + " not found\"");
        // The empty optional tells an unknown command apart from a known one that failed, which
        // would still carry a reply.
        EXPECT_FALSE(invoke_handler(app, name, "{}").has_value());
    }
    // Adding or removing a command means changing this number as well.
    EXPECT_EQ(catalogue().size(), 24u);
}

TEST(Dispatch, SystemCommandsReplyWithJson) {
    TempDir tmp;
    auto db = std::move(*db::Database::open(tmp.path()));
    AppContext app;
    app.database = db.get();
    // Holds tmp by reference, so it may be called only while tmp exists. It is replaced further
    // down to make the lookup fail.
    app.data_dir = [&] { return Result<std::filesystem::path>(tmp.path()); };

    // Commands without payload arguments run whatever the payload holds, even a raw byte body.
    for (const char* args : {"{}", "[1]", "not json", R"({"unused":1})"}) {
        const Reply health = dispatch(app, "app_health_check", args);
        ASSERT_TRUE(health.ok);
        // Compared as exact text, so a new key or another key order breaks the test. The path is
        // pasted in without JSON escaping, which works as long as the temporary path has no
        // quotes, backslashes or control characters.
        EXPECT_EQ(health.body, R"({"appName":"Velmoran Typing Tutor","version":")" + std::string(build::kVersion) + R"(","platform":"linux","arch":")" +
                                   std::string(platform::kArch) + R"(","offlineReady":true,"dataDir":")" +
                                   tmp.path().string() + R"(","status":"ok"})");
        EXPECT_TRUE(dispatch(app, "db_status", args).ok);
    }

    // A data directory that cannot be found does not fail the health check: the reply says
    // "unresolved" and the status stays "ok".
    app.data_dir = [] { return Result<std::filesystem::path>(fail("no home")); };
    EXPECT_NE(dispatch(app, "app_health_check", "{}").body.find(R"("dataDir":"unresolved","status":"ok")"),
              std::string::npos);

    const Reply backup = dispatch(app, "create_db_backup", "{}");
    ASSERT_TRUE(backup.ok) << backup.body;
    // regex_match has to cover the whole body, including the quotes that make the path a JSON
    // string. The file name ends in groups of eight, six and three digits.
    EXPECT_TRUE(std::regex_match(backup.body, std::regex(R"(".*/backups/velmoran-backup-\d{8}-\d{6}-\d{3}\.db")")));

    AppContext unmanaged;
    const Reply no_db = dispatch(unmanaged, "db_status", "{}");
    EXPECT_FALSE(no_db.ok);
    EXPECT_EQ(no_db.body.rfind("\"state not managed for field `db` on command `db_status`", 0), 0u);
}

TEST(Dispatch, ExternalLinksAreCheckedTrimmedAndPassedWhole) {
    AppContext app;
    std::vector<std::string> opened;
    // Records the link instead of opening a browser, so a case can check both the reply and the
    // exact text handed over.
    app.open_url = [&](const std::string& url) -> Status {
        opened.push_back(url);
        return {};
    };
    struct Case {
        const char* args;
        const char* reply;
        const char* opened;  // null: nothing opened
    };
    const Case cases[] = {
        {R"({"url":" \t\nhttps://a.example/x?q=1&r=^2\u00a0"})", "null", "https://a.example/x?q=1&r=^2"},
        {R"({"url":"http://"})", "null", "http://"},
        {R"({"url":"HTTPS://a.example"})", "\"Only http/https URLs are allowed.\"", nullptr},
        {R"({"url":"file:///etc/passwd"})", "\"Only http/https URLs are allowed.\"", nullptr},
        {R"({"url":"mailto:x@y.example"})", "\"Only http/https URLs are allowed.\"", nullptr},
        {R"({"url":"   "})", "\"Only http/https URLs are allowed.\"", nullptr},
        {R"({"url":""})", "\"Only http/https URLs are allowed.\"", nullptr},
        {R"({})", "\"invalid args `url` for command `open_external_url`: command open_external_url missing required "
                  "key url\"",
         nullptr},
    };
    for (const auto& c : cases) {
        // Links from an earlier case would otherwise be counted in this one.
        opened.clear();
        EXPECT_EQ(dispatch(app, "open_external_url", c.args).body, c.reply) << c.args;
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], c.opened);
        } else {
            EXPECT_TRUE(opened.empty()) << c.args;
        }
    }
    // A link that passes the check can still fail to open. The opener's own message is kept behind
    // a fixed prefix.
    app.open_url = [](const std::string&) -> Status { return fail("no handler for https"); };
    EXPECT_EQ(dispatch(app, "open_external_url", R"({"url":"https://a.example"})").body,
              "\"Failed to open browser: no handler for https\"");
}

}  // namespace
}  // namespace velmoran::commands
