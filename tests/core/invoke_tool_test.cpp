/*
 * Runs the velmoran-invoke program as a child process and checks what a shell user would get: the
 * exit code and the printed text. A test hands an argument list to `invoke`, which quotes it, runs
 * it through the shell and returns a `ToolRun` to compare. Exit code 0 goes with a reply, 1 with a
 * command error printed as a JSON string, and 2 with wrong usage or a data folder that cannot be
 * opened. Runs in one test share state through the folder they pass as `--data-dir`.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "test_support.h"
#include "util/build_config.h"

namespace velmoran {
namespace {

using velmoran::testing::TempDir;

struct ToolRun {
    // Stays -1 when the shell could not be started or did not exit normally; no real exit code has
    // this value.
    int exit_code = -1;
    std::string out;
};

// The shell must pass braces, double quotes and odd bytes on unchanged. An inner quote closes the
// string, adds an escaped quote and reopens it: `it's` becomes `'it'\''s'`.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun invoke(const std::vector<std::string>& args) {
    const char* dir = std::getenv("VELMORAN_TEST_BIN_DIR");
    std::string cmd = quote(std::string(dir ? dir : ".") + "/velmoran-invoke");
    for (const auto& a : args) cmd += " " + quote(a);
    // Errors on stderr land in `out` too, so the tests need not know which stream a message uses.
    cmd += " 2>&1";
    ToolRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buf{};
    // Output is read to its end before `pclose`, which closes the pipe and could cut the child off
    // in mid-write.
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), n);
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(InvokeTool, RunsCommandsAgainstAFreshDataFolder) {
    TempDir tmp;
    const std::string dir = (tmp.path() / "fresh").string();

    const ToolRun health = invoke({"--data-dir", dir, "app_health_check"});
    EXPECT_EQ(health.exit_code, 0);
    // `rfind(text, 0)` tries position 0 alone, so a result of 0 means "starts with".
    EXPECT_EQ(health.out.rfind(R"({"appName":"Velmoran Typing Tutor","version":")" + std::string(build::kVersion) + '"', 0), 0u) << health.out;

    const ToolRun status = invoke({"--data-dir", dir, "db_status", "{}"});
    EXPECT_EQ(status.exit_code, 0);
    EXPECT_NE(status.out.find(R"("journalMode":"wal","schemaVersion":3)"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find(R"("studentCount":1,"layoutCount":3,"pendingSyncCount":0})"), std::string::npos);

    const ToolRun backup = invoke({"--data-dir", dir, "create_db_backup"});
    EXPECT_EQ(backup.exit_code, 0);
    EXPECT_TRUE(std::regex_match(backup.out, std::regex(R"(".*/backups/velmoran-backup-[0-9-]{19}\.db"\n)")))
        << backup.out;

    const ToolRun refused = invoke({"--data-dir", dir, "open_external_url", R"({"url":"file:///etc/passwd"})"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "\"Only http/https URLs are allowed.\"\n");

    const ToolRun unknown = invoke({"--data-dir", dir, "no_such_command"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.out, "\"Command no_such_command not found\"\n");
}

// Arguments and names from a command line can be any bytes; the reply is still one JSON string.
TEST(InvokeTool, HostileBytesGetJsonErrorReplies) {
    TempDir tmp;
    const std::string dir = (tmp.path() / "hostile").string();

    // The opening `{"language":"` takes 13 bytes and the filler 3000, so the cut-off UTF-8 lead
    // byte 0xF4 sits at column 3014.
    const ToolRun cut = invoke({"--data-dir", dir, "list_passages", "{\"language\":\"" + std::string(3000, 'a') + "\xF4"});
    EXPECT_EQ(cut.exit_code, 1);
    EXPECT_EQ(cut.out,
              "\"invalid args `language` for command `list_passages`: JSON error: invalid unicode code point at line 1 "
              "column 3014\"\n");

    // 0xFF cannot occur in UTF-8; the reply carries U+FFFD (EF BF BD) in its place.
    const ToolRun name = invoke({"--data-dir", dir, "list_\xFFpassages"});
    EXPECT_EQ(name.exit_code, 1);
    EXPECT_EQ(name.out, "\"Command list_\xEF\xBF\xBDpassages not found\"\n");
}

// A developer may name any folder (a checkout, /tmp as root): the tool must not take it over.
TEST(InvokeTool, ANamedFolderKeepsItsPermissions) {
    namespace fs = std::filesystem;
    TempDir tmp;
    const fs::path dir = tmp.path() / "shared";
    fs::create_directory(dir);
    const auto shared = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec | fs::perms::sticky_bit;
    // Set explicitly because `create_directory` applies the umask, which could already have
    // dropped some of these bits.
    fs::permissions(dir, shared, fs::perm_options::replace);

    EXPECT_EQ(invoke({"--data-dir", dir.string(), "db_status"}).exit_code, 0);
    EXPECT_EQ(fs::status(dir).permissions(), shared);
    EXPECT_TRUE(fs::exists(dir / "data" / "velmoran.db"));
}

TEST(InvokeTool, UsageAndOpeningFailuresExitTwo) {
    EXPECT_EQ(invoke({}).exit_code, 2);
    EXPECT_EQ(invoke({"--data-dir"}).exit_code, 2);
    EXPECT_EQ(invoke({"a", "{}", "extra"}).exit_code, 2);
    // An option the tool lacks is not a command name: no data folder is opened or made for it.
    TempDir home;
    const char* const saved = std::getenv("XDG_DATA_HOME");
    // Copied before `setenv`, which may overwrite the string `saved` points to; afterwards `saved`
    // is tested for null and not read.
    const std::string kept = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    const ToolRun help = invoke({"--help"});
    if (saved) {
        ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(help.exit_code, 2);
    EXPECT_EQ(help.out.rfind("usage: velmoran-invoke", 0), 0u) << help.out;
    EXPECT_EQ(invoke({"--data-dir", (home.path() / "app").string(), "-h"}).exit_code, 2);
    // Covers both help runs: neither the default folder under XDG_DATA_HOME nor the named `app`
    // folder was made.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));

    TempDir tmp;
    // A plain file in the way stops even root, which missing permissions would not. The temporary
    // stream closes the file before the tool runs.
    std::ofstream(tmp.path() / "data") << "a file where the data folder belongs";
    const ToolRun blocked = invoke({"--data-dir", tmp.path().string(), "db_status"});
    EXPECT_EQ(blocked.exit_code, 2);
    EXPECT_EQ(blocked.out.rfind("Failed to create data directory: ", 0), 0u) << blocked.out;
}

}  // namespace
}  // namespace velmoran
