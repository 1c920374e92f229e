// The token store against the real Secret Service, and the account commands that use it. Run
// inside scripts/with-test-session.sh, which starts a private D-Bus session and keyring.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "cloud/secret_service_store.h"
#include "cloud_test_support.h"
#include "commands/dispatch.h"

namespace velmoran::cloud {
namespace {

namespace fs = std::filesystem;
using velmoran::testing::CloudTest;

// Counts only the exact text 1 as being in the session. Unset or any other value means a plain
// run, where a missing Secret Service skips the tests instead of failing them and the home folder
// is not searched.
bool in_test_session() {
    const char* flag = std::getenv("VELMORAN_IN_TEST_SESSION");
    return flag != nullptr && std::string(flag) == "1";
}

// Inside the test session a missing Secret Service is a failure, never a silent skip.
#define REQUIRE_SECRET_SERVICE()                                                                     \
    do {                                                                                             \
        SecretServiceStore probe_;                                                                   \
        if (auto reached_ = probe_.open(); !reached_) {                                              \
            if (in_test_session()) FAIL() << "no Secret Service in the test session: " << reached_.error(); \
            GTEST_SKIP() << "no Secret Service (run under scripts/with-test-session.sh): " << reached_.error(); \
        }                                                                                            \
    } while (0)

// Reads in binary so that the token searches below see the bytes as they lie on disk. A file that
// cannot be opened reads as empty text.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes one keyring entry through its whole life: empty, stored, replaced, filled with text that
// does not load, and deleted.
TEST(SecretService, StoresReplacesAndDeletesTheAppEntry) {
    REQUIRE_SECRET_SERVICE();
    SecretServiceStore store;
    // The keyring outlives the process, so an entry from an earlier run has to go before the first
    // check can expect none.
    delete_cloud_tokens(store);
    EXPECT_FALSE(load_cloud_tokens(store));

    // The last two fields are optional. This value fills the first of them and the second value
    // below fills the other, so both are stored once with text and once without.
    StoredCloudTokens first{"acc-1", "ref-1", "https://cloud.example", "asha", "Asha", std::nullopt};
    ASSERT_TRUE(store_cloud_tokens(store, first).ok());
    auto loaded = load_cloud_tokens(store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->to_stored_json(), first.to_stored_json());

    StoredCloudTokens second{"acc-2", "ref-2", "https://other.example", "ravi", std::nullopt, "S-1"};
    // Written without a delete in between: the load below has to find the second set, not the
    // first.
    ASSERT_TRUE(store_cloud_tokens(store, second).ok());
    EXPECT_EQ(load_cloud_tokens(store)->to_stored_json(), second.to_stored_json());

    // The same entry as any other client of the Secret Service addresses it.
    SecretServiceStore same("com.velmoran.typingtutor", "cloud_auth_tokens");
    // This reads the stored text itself, before any parsing, so the comparison also pins the exact
    // JSON that is kept.
    auto raw = same.read();
    ASSERT_TRUE(raw.ok());
    EXPECT_EQ(*raw, second.to_stored_json());

    // The raw write takes text that names access twice. It is turned down when it is loaded as
    // tokens, and the load then gives nothing.
    ASSERT_TRUE(same.write(R"({"access":"a","access":"b","refresh":"r","apiBaseUrl":"x","username":"u"})").ok());
    EXPECT_FALSE(load_cloud_tokens(store));

    delete_cloud_tokens(store);
    EXPECT_FALSE(load_cloud_tokens(store));
    // The load is also empty for unusable text, as just seen, so the raw read is what shows that
    // the entry itself is gone.
    EXPECT_FALSE(store.read()->has_value());
    delete_cloud_tokens(store);
}

// Runs account commands against the fake server and a real keyring. All tests share the one
// default entry, so it is emptied both before and after each of them.
class KeyringCommands : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        // This happens before a test body can skip, so it also runs where there is no Secret
        // Service; the outcome of the delete is not looked at here.
        SecretServiceStore store_;
        delete_cloud_tokens(store_);
        app.database = db.get();
    }
    // Runs even when an ASSERT has ended the test body early, so tokens from a half-finished
    // sign-in do not reach the next test.
    void TearDown() override {
        SecretServiceStore store_;
        delete_cloud_tokens(store_);
    }
    // Goes through the dispatcher by command name with JSON text, so the tests cover argument
    // parsing and the exact reply text too.
    commands::Reply call(const std::string& name, const std::string& args) { return commands::dispatch(app, name, args); }

    commands::AppContext app;
};

TEST_F(KeyringCommands, SignInKeepsTokensOnlyInTheKeyring) {
    REQUIRE_SECRET_SERVICE();
    const std::string base = cloud.base_url();
    // The address is given with a slash at its end, which the sign-in has to cope with.
    auto reply = call("cloud_login", R"({"apiBaseUrl":")" + base + R"(/","username":"asha","password":"s3cret pass"})");
    ASSERT_TRUE(reply.ok) << reply.body;
    EXPECT_NE(reply.body.find(R"("isAuthenticated":true,"username":"asha")"), std::string::npos);

    // Status gets no arguments, so what it says about the user must come from what the sign-in
    // left behind. Both replies have to match to the byte.
    auto status = call("cloud_auth_status", "{}");
    ASSERT_TRUE(status.ok);
    EXPECT_EQ(status.body, reply.body);

    const auto tokens = cloud.issued_tokens();
    // With an empty list the loops below would pass without checking anything.
    ASSERT_EQ(tokens.size(), 2u);
    SecretServiceStore keyring;
    auto secret = keyring.read();
    ASSERT_TRUE(secret.ok() && secret->has_value());
    for (const std::string& token : tokens) {
        EXPECT_NE((*secret)->find(token), std::string::npos);
        EXPECT_EQ(reply.body.find(token), std::string::npos);
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (!entry.is_regular_file()) continue;
            EXPECT_EQ(file_bytes(entry.path()).find(token), std::string::npos) << entry.path();
        }
    }
    {
        // The guard lives only in this block, so the database is unlocked again before
        // cloud_logout is dispatched.
        auto guard = db->lock();
        // The tables are read through SQL as well as through the file search above, because SQLite
        // may split a long value over several pages, where a search of the raw bytes would not
        // find it whole.
        for (const std::string table : {"users", "application_settings", "student_profiles", "devices", "sync_queue"}) {
            auto stmt = guard->conn().prepare("SELECT * FROM " + table);
            while (*stmt->step()) {
                for (int i = 0; i < sqlite3_column_count(stmt->raw()); ++i) {
                    const unsigned char* value = sqlite3_column_text(stmt->raw(), i);
                    // SQLite gives a null pointer for a NULL column, and a std::string must not be
                    // built from one.
                    if (value == nullptr) continue;
                    for (const std::string& token : tokens) {
                        EXPECT_EQ(std::string(reinterpret_cast<const char*>(value)).find(token), std::string::npos);
                    }
                }
            }
        }
    }

    auto out = call("cloud_logout", "{}");
    ASSERT_TRUE(out.ok) << out.body;
    EXPECT_NE(out.body.find(R"("isAuthenticated":false)"), std::string::npos);
    EXPECT_FALSE(keyring.read()->has_value());
}

// SetUp emptied the entry, so anything found at the end could only come from the refused attempt.
TEST_F(KeyringCommands, FailedSignInLeavesTheKeyringEmpty) {
    REQUIRE_SECRET_SERVICE();
    auto reply = call("cloud_login", R"({"apiBaseUrl":")" + cloud.base_url() + R"(","username":"asha","password":"no"})");
    EXPECT_FALSE(reply.ok);
    // The body is a JSON string, quotes included. The text ends in a bracket and a quote, which
    // would close a plain raw string too soon, hence the x delimiter.
    EXPECT_EQ(reply.body, R"x("Login failed (HTTP 401 Unauthorized)")x");
    SecretServiceStore keyring;
    EXPECT_FALSE(keyring.read()->has_value());
}

TEST_F(KeyringCommands, RegisterWithoutMobileSendsTheEmptyText) {
    REQUIRE_SECRET_SERVICE();
    // The first round leaves mobileNo out and the second sends it as null; both must reach the
    // server as an empty string.
    for (const std::string mobile : {"", R"(,"mobileNo":null)"}) {
        cloud.clear_requests();
        // Each round registers a different user, so the second is not a repeat of the first.
        const std::string name = mobile.empty() ? "first" : "second";
        auto reply = call("cloud_register", R"({"apiBaseUrl":")" + cloud.base_url() + R"(","username":")" + name +
                                                R"(","email":"x@example.com","password":"pw")" + mobile + "}");
        ASSERT_TRUE(reply.ok) << reply.body;
        EXPECT_EQ(cloud.requests_to("/api/v1/auth/register/").at(0).body,
                  R"({"email":"x@example.com","mobileNo":"","password":"pw","username":")" + name + R"("})");
    }
    // Here the password is missing, and unlike the mobile number it has no fallback.
    auto missing = call("cloud_register", R"({"apiBaseUrl":"https://x","username":"u","email":"e"})");
    EXPECT_FALSE(missing.ok);
}

// Runs the command runner in a child process without any session bus, so that libsecret has no
// connection from earlier tests; gives its exit code and what it wrote to standard output and error.
std::pair<int, std::string> invoke_without_bus(const fs::path& data_dir, const std::string& command,
                                               const std::string& args) {
    int out[2];
    if (pipe(out) != 0) return {-1, ""};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        // The copies on standard output and error stay open; the originals would otherwise be
        // inherited by the new program as well.
        close(out[0]);
        close(out[1]);
        // Changes the child's environment only, so later tests in this process still find their
        // bus. DISPLAY goes too, because D-Bus can look up a session bus through the X display.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("DISPLAY");
        const std::string dir = data_dir.string();
        execl(VELMORAN_INVOKE_PATH, VELMORAN_INVOKE_PATH, "--data-dir", dir.c_str(), command.c_str(), args.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit keeps the forked copy from running the test program's
        // own exit handlers and flushing its buffers a second time.
        _exit(127);
    }
    // While the parent holds a write end of its own, the read loop would never see the end of the
    // output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
    // block on writing and never exit.
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST_F(KeyringCommands, WithoutASecretServiceNothingIsKeptAnywhere) {
    const std::string args = R"({"apiBaseUrl":")" + cloud.base_url() + R"(","username":"asha","password":"s3cret pass"})";
    auto [code, reply] = invoke_without_bus(dir.path(), "cloud_login", args);
    EXPECT_EQ(code, 1);
    EXPECT_NE(reply.find(R"("Failed to open Secret Service: )"), std::string::npos) << reply;

    // Status treats the missing service as not signed in and succeeds, where the sign-in failed
    // with exit code 1.
    auto [status_code, status] = invoke_without_bus(dir.path(), "cloud_auth_status", "{}");
    EXPECT_EQ(status_code, 0);
    EXPECT_NE(status.find(R"("isAuthenticated":false)"), std::string::npos) << status;
    // The server did hand out tokens; none of them may be anywhere on disk or in a reply.
    const auto tokens = cloud.issued_tokens();
    ASSERT_EQ(tokens.size(), 2u);
    for (const std::string& token : tokens) {
        EXPECT_EQ(reply.find(token), std::string::npos);
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(file_bytes(entry.path()).find(token), std::string::npos) << entry.path();
            }
        }
        // The test session's home is a fresh folder: nothing in it may hold a token either.
        if (const char* home = std::getenv("HOME"); home != nullptr && in_test_session()) {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(home, fs::directory_options::skip_permission_denied, ec);
                 it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (ec) break;
                // Skips the keyring's own paths and files of 1 MiB (1,048,576 bytes) or more. A
                // size that cannot be read comes back as the largest possible number, so such a
                // file is skipped too.
                if (it->is_regular_file(ec) && it->file_size(ec) < (1u << 20) && it->path().string().find("keyring") == std::string::npos) {
                    EXPECT_EQ(file_bytes(it->path()).find(token), std::string::npos) << it->path();
                }
            }
        }
    }
}

}  // namespace
}  // namespace velmoran::cloud
