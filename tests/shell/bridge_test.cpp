/*
 * Drives the bridge between the page and the app's commands with a fake window and a temporary
 * database. A test passes a message and a page address to the bridge, then runs the queued
 * main-loop tasks itself until the reply callback has fired, and reads the reply back as JSON. The
 * fake host records fullscreen, exit and restart requests, so the tests can see what a command did
 * besides answering. Other tests check which navigations are allowed and how text is built for the
 * page.
 */
#include "shell/bridge.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

#include "commands/app_context.h"
#include "core/test_support.h"
#include "db/database.h"
#include "json/parse.h"
#include "json/writer.h"
#include "util/build_config.h"

namespace velmoran::shell {
namespace {

// Stands in for the window: records what the bridge asks of it and keeps main-loop tasks queued
// until the test runs them.
class FakeHost final : public Host {
public:
    // May be called from a thread other than the test's, so the queue is guarded by the mutex. The
    // task is only stored here; it runs on the thread that pumps.
    void run_on_main(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    Status set_fullscreen(bool fullscreen) override {
        fullscreen_calls.push_back(fullscreen);
        return {};
    }
    // Only records the code, so the test process survives an exit command and can check it.
    void exit_process(int code) override { exit_codes.push_back(code); }
    Status restart_process() override {
        // Counted before the error check, so `restarts` holds attempts, failed ones included.
        ++restarts;
        if (restart_error) return fail(*restart_error);
        return {};
    }
    void send_to_channel(uint32_t channel, const std::string& message) override {
        channel_messages.emplace_back(channel, message);
    }

    // Runs queued main-loop tasks until `expected` replies have arrived (or a time-out).
    void pump_until(const size_t& replies, size_t expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (replies < expected && std::chrono::steady_clock::now() < deadline) {
            std::deque<std::function<void()>> batch;
            {
                std::lock_guard lock(mutex_);
                // The queue is emptied under the lock but run after its release. A task may call
                // run_on_main itself, which would deadlock on this non-recursive mutex if it were
                // still held.
                batch.swap(tasks_);
            }
            for (auto& task : batch) task();
            // Sleeps only when nothing was queued, to avoid spinning while a reply is being made
            // on another thread.
            if (batch.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void pump() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
        }
        for (auto& task : batch) task();
    }

    std::vector<bool> fullscreen_calls;
    std::vector<int> exit_codes;
    int restarts = 0;
    std::optional<std::string> restart_error;
    std::vector<std::pair<uint32_t, std::string>> channel_messages;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

struct Envelope {
    bool ok = false;
    std::string value_json;  // ok: the value's JSON text as sent
    std::string error;       // not ok: the error text
};

// Reads an envelope the way the page's script does, so a reply that is not plain JSON fails here.
Envelope read_envelope(const std::string& text) {
    auto parsed = json::parse_text(text);
    EXPECT_TRUE(parsed.ok()) << text;
    Envelope envelope;
    if (!parsed.ok()) return envelope;
    const json::Value* ok = parsed->find("ok");
    EXPECT_TRUE(ok != nullptr && ok->kind == json::Kind::Bool) << text;
    // The null check is needed although the line above expects a value, because EXPECT_TRUE
    // records a failure and carries on.
    envelope.ok = ok != nullptr && ok->boolean;
    if (envelope.ok) {
        const std::string prefix = R"({"ok":true,"value":)";
        // Cuts the value out of the raw text rather than writing it anew, so tests see it exactly
        // as sent. For {"ok":true,"value":null} the prefix is 19 of 24 characters, and dropping
        // the closing brace leaves the 4 of "null". This relies on the bridge writing the keys in
        // this order without spaces.
        envelope.value_json = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    } else {
        const json::Value* error = parsed->find("error");
        EXPECT_TRUE(error != nullptr && error->is_string()) << text;
        if (error != nullptr) envelope.error = error->string;
    }
    return envelope;
}

// `args` is sent as a string holding JSON text, not as a nested object; the bridge refuses an
// object there, as the malformed-message test shows.
std::string message(std::string_view command, std::string_view args = "{}") {
    json::Writer w;
    w.begin_object().field("cmd", command).field("args", args).end_object();
    return w.take();
}

constexpr const char* kPage = "velmoran://localhost/index.html";

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = db::Database::open(dir_.path());
        ASSERT_TRUE(db.ok()) << db.error();
        database_ = std::move(*db);
        app_ = commands::default_app_context(database_.get());
        const auto base = dir_.path();
        // Points the data directory at the test's own temporary one. The path is captured by
        // value, so the function does not depend on the local variable.
        app_.data_dir = [base] { return Result<std::filesystem::path>(base); };
        bridge_ = std::make_unique<Bridge>(host_, app_, PermissionTable::configured(), "main");
    }
    // The bridge was built on host_ and app_, and app_ on the database, so it goes first, while
    // all of them still exist.
    void TearDown() override { bridge_.reset(); }

    // Sends one message and gives every reply it produced once the main loop has been served.
    std::vector<Envelope> call(std::string_view text, std::string_view uri = kPage) {
        std::vector<Envelope> replies;
        size_t count = 0;
        // The callback writes to locals of this function, which is why the call may not return
        // while a reply could still arrive.
        bridge_->handle(uri, text, [&](const std::string& envelope) {
            replies.push_back(read_envelope(envelope));
            ++count;
        });
        // Returns at once if the bridge has already answered inside handle().
        host_.pump_until(count, 1);
        // Core commands answer one at a time in arrival order: once a later one has answered, every
        // reply to this message has reached the main loop, and a second one would be counted here.
        size_t settled = 0;
        // This second message is sent from the app's own page whatever `uri` was, so it gets
        // through even when the message under test was refused for its address.
        bridge_->handle(kPage, message("db_status"), [&](const std::string&) { ++settled; });
        host_.pump_until(settled, 1);
        return replies;
    }

    velmoran::testing::TempDir dir_;
    // Members are destroyed in reverse order, so the database goes before the directory object it
    // was opened in.
    std::unique_ptr<db::Database> database_;
    commands::AppContext app_;
    FakeHost host_;
    std::unique_ptr<Bridge> bridge_;
};

TEST_F(BridgeTest, CoreCommandRoundTripAndErrorsAsData) {
    auto replies = call(message("app_health_check"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_NE(replies[0].value_json.find(std::string(R"("version":")") + build::kVersion + '"'), std::string::npos)
        << replies[0].value_json;

    // Quotes, a closing script tag and a line separator must come back unchanged inside the error
    // text, which shows that a command name is carried as data.
    const std::string hostile = "x\"); alert(1); //</script>\u2028";
    replies = call(message(hostile));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].ok);
    EXPECT_EQ(replies[0].error, "Command " + hostile + " not found");
}

TEST_F(BridgeTest, CoreRepliesComeThroughTheMainLoopInArrivalOrder) {
    std::vector<int> order;
    size_t count = 0;
    const std::thread::id main = std::this_thread::get_id();
    for (int i = 0; i < 20; ++i) {
        // Even numbers send an unknown command and odd ones a real one, so failures and successes
        // have to share a single order; an error may not overtake an earlier success.
        bridge_->handle(kPage, message(i % 2 ? "app_health_check" : "no_such_command"),
                        [&, i](const std::string&) {
                            EXPECT_EQ(std::this_thread::get_id(), main);
                            order.push_back(i);
                            ++count;
                        });
    }
    // Nothing has been pumped yet, so any entry here would mean a callback ran inside handle() or
    // on another thread.
    EXPECT_TRUE(order.empty()) << "a core reply arrived outside the main loop";
    host_.pump_until(count, 20);
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(BridgeTest, AnswersOnlyTheAppsOwnPage) {
    for (const char* uri :
         {"", "https://example.com/", "velmoran://localhost.evil/", "velmoran://localhost@evil/",
          "velmoran://localhostx/", "file:///index.html", "about:blank"}) {
        auto replies = call(message("app_health_check"), uri);
        ASSERT_EQ(replies.size(), 1u) << uri;
        EXPECT_FALSE(replies[0].ok) << uri;
        EXPECT_EQ(replies[0].error, "IPC refused: the page is not the app's own") << uri;
    }
    for (const char* uri :
         {"velmoran://localhost", "velmoran://localhost/", "velmoran://localhost/lessons?x=1"}) {
        auto replies = call(message("app_health_check"), uri);
        ASSERT_EQ(replies.size(), 1u) << uri;
        EXPECT_TRUE(replies[0].ok) << uri;
    }
}

// The result depends on both the address and who started the load. The host and a reload may open
// the app's page but no outside address, while other starts may only move to a fragment of the
// current page. A different query counts as another document, so "index.html?x#a" is refused.
TEST(Navigation, OnlyTheHostAndThePageItselfLoadTheAppsPage) {
    constexpr std::string_view page = "velmoran://localhost/index.html";
    struct Case {
        std::string_view uri;
        NavigationStart start;
        bool allowed;
    };
    const Case cases[] = {
        {page, NavigationStart::host, true},
        {page, NavigationStart::reload, true},
        // Addresses dropped on the window.
        {page, NavigationStart::other, false},
        {"velmoran://localhost", NavigationStart::other, false},
        {"velmoran://localhost/logo-full.png", NavigationStart::other, false},
        {"velmoran://localhost/index.html?x#a", NavigationStart::other, false},
        {"file:///tmp/p.html", NavigationStart::other, false},
        {"https://example.com/", NavigationStart::host, false},
        {"velmoran://localhost.evil/", NavigationStart::reload, false},
        // A move within the page.
        {"velmoran://localhost/index.html#top", NavigationStart::other, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(navigation_allowed(c.uri, page, c.start), c.allowed) << c.uri;
        // Repeats each case with the current page already at a fragment, which must not change the
        // answer: going to "#top" is still a move within the page, and the address without a
        // fragment is still a load.
        EXPECT_EQ(navigation_allowed(c.uri, std::string(page) + "#top", c.start), c.allowed) << c.uri << " from #top";
    }
}

// Bad input must be answered, and just once, or the page would wait for ever. Cases that do not
// parse are compared only up to the fixed opening, since the parser's own wording may follow it.
TEST_F(BridgeTest, MalformedMessagesGetOneErrorReply) {
    struct Case {
        const char* text;
        const char* error_start;
    };
    const Case cases[] = {
        {"", "Invalid IPC message: "},
        {"not json", "Invalid IPC message: "},
        {"[]", "Invalid IPC message: the command name is missing"},
        {R"({"args":"{}"})", "Invalid IPC message: the command name is missing"},
        {R"({"cmd":7})", "Invalid IPC message: the command name is missing"},
        {R"({"cmd":"app_health_check","args":{}})", "Invalid IPC message: the arguments are not JSON text"},
    };
    for (const Case& c : cases) {
        auto replies = call(c.text);
        ASSERT_EQ(replies.size(), 1u) << c.text;
        EXPECT_FALSE(replies[0].ok) << c.text;
        EXPECT_TRUE(replies[0].error.starts_with(c.error_start)) << c.text << ": " << replies[0].error;
    }
}

TEST_F(BridgeTest, FrameworkCommands) {
    auto replies = call(message("plugin:window|set_fullscreen", R"({"value":true})"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(replies[0].value_json, "null");
    EXPECT_EQ(host_.fullscreen_calls, std::vector<bool>{true});

    // A missing value, a value of the wrong type and null arguments are each answered with an
    // error before the host is asked, so the call count below stays at 1.
    for (const char* args : {"{}", R"({"value":"yes"})", "null"}) {
        replies = call(message("plugin:window|set_fullscreen", args));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_FALSE(replies[0].ok) << args;
    }
    EXPECT_EQ(host_.fullscreen_calls.size(), 1u);

    // The following errors tell apart a command the window has no permission for and permitted
    // ones that this build cannot carry out.
    replies = call(message("plugin:window|close"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].error, "plugin:window|close not allowed on window \"main\"");

    replies = call(message("plugin:updater|check"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].error, "The updater is not available in this build");

    replies = call(message("plugin:app|version"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].error, "Command plugin:app|version is not available in this build");
}

TEST_F(BridgeTest, ExitAndRestartReplyFirstThenEndTheProcess) {
    auto replies = call(message("plugin:process|exit", R"({"code":3})"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(host_.exit_codes, std::vector<int>{3});

    // An exit code has to be a whole number. 1.5 is refused rather than rounded, and no second
    // exit is recorded.
    replies = call(message("plugin:process|exit", R"({"code":1.5})"));
    EXPECT_FALSE(replies.at(0).ok);
    EXPECT_EQ(host_.exit_codes.size(), 1u);

    replies = call(message("plugin:process|restart"));
    EXPECT_TRUE(replies.at(0).ok);
    EXPECT_EQ(host_.restarts, 1);
    // A successful restart also ends the current process with code 0, which is added after the 3
    // from the first command.
    EXPECT_EQ(host_.exit_codes, (std::vector<int>{3, 0}));

    host_.restart_error = "Failed to restart: no";
    replies = call(message("plugin:process|restart"));
    EXPECT_EQ(replies.at(0).error, "Failed to restart: no");
    EXPECT_EQ(host_.exit_codes.size(), 2u) << "a failed restart keeps the app running";
}

TEST_F(BridgeTest, UpdaterCommandsGoToTheUpdaterPlugin) {
    UpdaterOptions options = default_updater_options("https://updates.example/{{target}}", "", build::kVersion);
    // Replaces the fixture's bridge with one that has updater options. The same check command now
    // gets the updater's own error instead of the "not available" one, which shows that it was
    // passed on.
    bridge_ = std::make_unique<Bridge>(host_, app_, PermissionTable::configured(), "main", std::move(options));
    auto replies = call(message("plugin:updater|check"));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].error, "Signed updates are not available in this build: no update signing key is configured");
    // Commands outside the grant never reach it.
    replies = call(message("plugin:updater|remove"));
    // Permissions are checked before the message is handed to the updater, so having options does
    // not widen what the window may call.
    EXPECT_EQ(replies.at(0).error, "plugin:updater|remove not allowed on window \"main\"");
}

// The channel number and the message become two arguments of a page function. The message is
// inserted as it stands, so it must already be JSON, and the leading test makes the script do
// nothing while the page has not defined the function.
TEST(Channels, AMessageReachesThePageAsDataForOneChannel) {
    EXPECT_EQ(channel_script(7, R"({"event":"Progress","data":{"chunkLength":10}})"),
              "window.__VELMORAN_IPC_DELIVER__ && "
              R"(window.__VELMORAN_IPC_DELIVER__(7, {"event":"Progress","data":{"chunkLength":10}});)");
}

// An error text is escaped and must survive a round trip through the parser unchanged. A success
// value is inserted verbatim, so the caller has to pass finished JSON such as "[1,2]".
TEST(Envelopes, AreJsonNeverScript) {
    const std::string text = "a\"b\\c</script><!--\n\u2028";
    auto parsed = json::parse_text(error_envelope(text));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->find("error")->string, text);
    EXPECT_EQ(ok_envelope("[1,2]"), R"({"ok":true,"value":[1,2]})");
}

}  // namespace
}  // namespace velmoran::shell
