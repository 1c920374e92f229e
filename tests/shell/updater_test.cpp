/*
 * Drives an Updater through its text commands, from a check to an installed version, against a
 * local HTTPS server and a temporary per-user install. The server announces whatever serve last
 * stored, and the updater's tasks wait in a queue that the test thread empties through pump, which
 * stands in for the app's main loop. The mutex guards what the server's handlers and the test both
 * use, together with that queue. A test starts an updater with options, sends commands through
 * call, and then looks at the current link, the cache folder, the events and the backup count.
 */
#include "shell/updater.h"

#include <gtest/gtest.h>

#include <deque>

#include "json/parse.h"
#include "signer.h"
#include "update_test_support.h"

namespace velmoran::shell {
namespace {

namespace fs = std::filesystem;
using signing::SigningKey;
using velmoran::testing::app_tree;
using velmoran::testing::make_tar_gz;
using velmoran::testing::make_user_install;
using velmoran::testing::TempDir;
using velmoran::testing::TestAuthority;
using velmoran::testing::TestServer;

SigningKey make_key() { return SigningKey::generate().value(); }

// The version and platform are part of what is signed, so a test can make a genuine signature that
// vouches for the wrong release. The file name in it differs from the one in the download address,
// and installs succeed all the same.
std::string signature_for(const SigningKey& key, const std::string& package, const std::string& version,
                          const std::string& platform = "linux-x86_64") {
    return update::format_signature(key.sign(package, signing::trusted_comment(version, platform, "p.tar.gz")).value());
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.routes().Get("/latest", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Every check is recorded before the reply is chosen, so a test can also prove that
            // none was made. A query without exactly two parameters is stored as "?", which makes
            // a comparison with the expected text fail.
            queries_.push_back(req.params.size() == 2 ? req.get_param_value("platform") + " " +
                                                             req.get_param_value("current_version")
                                                       : "?");
            // An empty description stands for "no update" and takes precedence over status_.
            if (description_.empty()) {
                res.status = 204;
                return;
            }
            res.status = status_;
            res.set_content(description_, "application/json");
        });
        server_.routes().Get("/package.tar.gz", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(served_package_, "application/gzip");
        });
        server_.routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/gzip", [this](size_t, httplib::DataSink&) {
                // Stalls for at most 100 waits of 20 ms, about two seconds, unless stop_ ends it
                // sooner.
                for (int i = 0; i < 100 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false;
            });
        });
        // The server must be listening before serve is called, because the description contains
        // the package's full address with its port.
        server_.start();
        running_ = make_user_install(root_, "0.1.62");
        package_ = make_tar_gz(app_tree("velmoran-typing-tutor-0.1.67-linux-x86_64", "0.1.67"));
        serve("0.1.67", package_, signature_for(key_, package_, "0.1.67"));
    }
    // The stall is released first, so that a transfer still under way can end while the updater is
    // being destroyed. Tasks left in the queue run after that, so they must not depend on the
    // updater being alive.
    void TearDown() override {
        stop_ = true;
        updater_.reset();
        pump();
    }

    // Needs running_ from SetUp, since the layout is detected from the path of the installed
    // executable. The placeholders in the address are left for the updater to fill in; for this
    // install the query becomes platform=linux-x86_64 and current_version=0.1.62.
    UpdaterOptions options(std::string pubkey) {
        UpdaterOptions o = default_updater_options(
            server_.url("/latest?platform={{target}}-{{arch}}&current_version={{current_version}}"), std::move(pubkey),
            "0.1.62");
        o.layout = update::detect_layout(running_);
        o.cache_dir = dir_.path() / "cache";
        // The check and the package download have separate transfer options, and both must trust
        // the test authority or their HTTPS requests fail.
        o.check_transfer.ca_file = authority_.ca().string();
        o.package_transfer.ca_file = authority_.ca().string();
        o.package_transfer.idle_timeout = std::chrono::seconds(1);
        // The small package arrives almost at once, so a wait between progress events could leave
        // a test without the events it expects.
        o.progress_interval = std::chrono::milliseconds(0);
        return o;
    }
    // Builds the updater with hooks that record instead of act. Calling it again replaces the
    // previous updater, while the events and the backup count carry on.
    void start(UpdaterOptions o) {
        Updater::Hooks hooks;
        // Tasks may be handed over from another thread, so they are only queued here, under the
        // lock, and run later on the test thread.
        hooks.run_on_main = [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            main_loop_.push_back(std::move(task));
        };
        hooks.emit = [this](uint32_t channel, std::string message) {
            // Stored as the channel, a space and the message, for example "5 {...}"; a test that
            // cuts off two characters relies on a channel of one digit.
            events_.push_back(std::to_string(channel) + " " + message);
        };
        hooks.backup_database = [this]() -> Status {
            // Counted before the error is returned, so a failed backup raises the count too.
            ++backups_;
            if (backup_error_) return fail(*backup_error_);
            return {};
        };
        updater_ = std::make_unique<Updater>(std::move(o), std::move(hooks));
    }
    // Announces a release and sets the bytes that /package.tar.gz returns, both under one lock so
    // that a request never meets half a change. The texts enter the JSON unescaped and must not
    // contain quotes or backslashes. A different url_path changes only the announced address.
    void serve(const std::string& version, const std::string& package, const std::string& signature,
               const std::string& url_path = "/package.tar.gz") {
        std::lock_guard lock(mutex_);
        served_package_ = package;
        description_ = R"({"version":")" + version + R"(","notes":"Better drills","pub_date":"2025-03-01T10:00:00Z",)" +
                       R"("platforms":{"linux-x86_64":{"url":")" + server_.url(url_path) + R"(","signature":")" +
                       signature + R"("}}})";
    }
    // The queue is swapped out under the lock and run without it: a task that queues another would
    // otherwise lock the mutex twice and hang. Tasks added meanwhile wait for the next pump.
    void pump() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(main_loop_);
        }
        for (auto& task : batch) task();
    }
    // Runs one command and serves the main loop until its reply arrives.
    Result<std::string> call(std::string_view command, const std::string& args = "{}") {
        std::optional<Result<std::string>> reply;
        updater_->handle(command, args, [&](Result<std::string> value) { reply = std::move(value); });
        // The deadline turns a reply that never comes into a failed result instead of a test that
        // hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!reply && std::chrono::steady_clock::now() < deadline) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Runs tasks that were queued by the time the reply arrived, so that their effects are
        // visible to the caller.
        pump();
        if (!reply) return fail("no reply");
        return std::move(*reply);
    }
    // Checks and gives the handle's id.
    int64_t check_rid() {
        auto found = call("check");
        EXPECT_TRUE(found.ok()) << found.error();
        auto handle = json::parse_text(found.ok() ? *found : "null");
        EXPECT_TRUE(handle.ok() && handle->is_object()) << (found.ok() ? *found : found.error());
        return handle.ok() && handle->is_object() ? handle->find("rid")->integer : -1;
    }
    // Gives the link's own relative text, such as "versions/0.1.67", and does not follow it.
    std::string current() const { return fs::read_symlink(root_ / "current").string(); }
    std::vector<std::string> cache_files() const {
        std::vector<std::string> names;
        // Before the first download the cache folder may not exist; the error is dropped and the
        // list is then empty.
        std::error_code ignored;
        for (const auto& item : fs::directory_iterator(dir_.path() / "cache", ignored)) {
            names.push_back(item.path().filename().string());
        }
        return names;
    }

    // The server comes after the authority because its constructor reads the certificate files;
    // root_ likewise needs dir_.
    TestAuthority authority_;
    TestServer server_{&authority_};
    TempDir dir_;
    fs::path root_ = dir_.path() / "app";
    fs::path running_;
    const SigningKey key_ = make_key();
    std::string package_;
    std::mutex mutex_;
    std::string description_;
    std::string served_package_;
    int status_ = 200;  // of a reply with a description
    std::vector<std::string> queries_;
    std::deque<std::function<void()>> main_loop_;
    std::vector<std::string> events_;
    int backups_ = 0;
    std::optional<std::string> backup_error_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<Updater> updater_;
};

// Follows the normal path in full: the handle's fields, the query that was sent, the order of
// events, and the state of the install afterwards.
TEST_F(UpdaterTest, FindsANewerSignedPackageAndInstallsItWithProgress) {
    start(options(update::format_public_key(key_.public_key())));
    auto found = call("check");
    ASSERT_TRUE(found.ok()) << found.error();
    auto handle = json::parse_text(*found);
    ASSERT_TRUE(handle.ok() && handle->is_object()) << *found;
    EXPECT_EQ(handle->find("version")->string, "0.1.67");
    EXPECT_EQ(handle->find("body")->string, "Better drills");
    EXPECT_EQ(handle->find("currentVersion")->string, "0.1.62");
    EXPECT_EQ(handle->find("date")->string, "2025-03-01T10:00:00Z");
    EXPECT_EQ(handle->find("rawJson")->find("version")->string, "0.1.67");
    EXPECT_EQ(queries_, std::vector<std::string>{"linux-x86_64 0.1.62"});

    const std::string args = R"({"rid":)" + std::to_string(handle->find("rid")->integer) + R"(,"onEvent":5})";
    auto installed = call("download_and_install", args);
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(*installed, "null");
    // At least one progress event must lie between the start and the finish.
    ASSERT_GE(events_.size(), 3u);
    EXPECT_EQ(events_.front(),
              R"(5 {"event":"Started","data":{"contentLength":)" + std::to_string(package_.size()) + "}}");
    EXPECT_EQ(events_.back(), R"(5 {"event":"Finished"})");
    uint64_t received = 0;
    // Skips the first and last events. With four events, for instance, indexes 1 and 2 are added
    // up, and their chunk lengths must come to the whole package.
    for (size_t i = 1; i + 1 < events_.size(); ++i) {
        auto event = json::parse_text(events_[i].substr(2));
        ASSERT_EQ(event->find("event")->string, "Progress") << events_[i];
        received += static_cast<uint64_t>(event->find("data")->find("chunkLength")->integer);
    }
    EXPECT_EQ(received, package_.size());
    EXPECT_EQ(backups_, 1);
    EXPECT_EQ(current(), "versions/0.1.67");
    // Read through the current link, so this proves both that the link moved and that the new
    // executable is behind it.
    EXPECT_EQ(velmoran::testing::read_file(root_ / "current/bin/velmoran-typing-tutor"), "#!/bin/sh\necho 0.1.67\n");
    EXPECT_TRUE(fs::exists(running_)) << "the running version is kept";
    EXPECT_TRUE(cache_files().empty());
}

// The handle carries the state between the two commands: install is refused until download has
// succeeded, and a successful install uses the handle up.
TEST_F(UpdaterTest, DownloadAndInstallAlsoWorkAsTwoSteps) {
    start(options(update::format_public_key(key_.public_key())));
    const std::string args = R"({"rid":)" + std::to_string(check_rid()) + "}";
    auto early = call("install", args);
    ASSERT_FALSE(early.ok());
    EXPECT_EQ(early.error(), "The update has not been downloaded");
    ASSERT_TRUE(call("download", args).ok());
    EXPECT_TRUE(events_.empty()) << "no channel, no events";
    EXPECT_EQ(current(), "versions/0.1.62") << "a download alone installs nothing";
    auto installed = call("install", args);
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(current(), "versions/0.1.67");

    // The first row repeats the install that just succeeded. The row with a negative onEvent gets
    // an argument error although its handle is no longer held, so arguments are checked before the
    // handle is looked up.
    for (const auto& [command, text, error] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"install", args, "The update is no longer known; check for updates again"},
             {"download", R"({"rid":999})", "The update is no longer known; check for updates again"},
             {"download", "{}", "invalid args `rid` for the updater: missing"},
             {"download", R"({"rid":"1"})", "invalid args `rid` for the updater: expected a whole number"},
             {"download", R"({"rid":1,"onEvent":-1})", "invalid args `onEvent` for the updater: expected a whole number"},
             {"download", "[]", "invalid args for the updater: expected an object"},
             {"restart", "{}", "Command plugin:updater|restart is not available"},
         }) {
        auto reply = call(command, text);
        ASSERT_FALSE(reply.ok()) << command << text;
        EXPECT_EQ(reply.error(), error) << command << text;
    }
}

// Having nothing to offer is a successful check with the reply "null", not an error.
TEST_F(UpdaterTest, NothingNewerMeansNoHandle) {
    start(options(update::format_public_key(key_.public_key())));
    {
        std::lock_guard lock(mutex_);
        description_.clear();  // 204
    }
    EXPECT_EQ(call("check").value(), "null");
    // Covers the same version, an older one and a pre-release, which ranks below its release:
    // 0.1.62-rc.1 comes before 0.1.62. Each is signed for its own version, so only the comparison
    // can rule it out.
    for (const char* version : {"0.1.62", "0.1.61", "0.1.62-rc.1"}) {
        serve(version, package_, signature_for(key_, package_, version));
        EXPECT_EQ(call("check").value(), "null") << version;
    }
    {
        std::lock_guard lock(mutex_);
        // A newer version without an entry for this platform counts as no update as well.
        description_ = R"({"version":"0.2.0","platforms":{"windows-x86_64":{"url":"https://x.example/a","signature":"s"}}})";
    }
    EXPECT_EQ(call("check").value(), "null");
}

// Every attempt must leave the installed version, the versions folder and the cache as they were.
// The cases share one updater, so nothing from a failed attempt may affect the next.
TEST_F(UpdaterTest, APackageThatFailsAnyCheckInstallsNothing) {
    start(options(update::format_public_key(key_.public_key())));
    const SigningKey stranger = make_key();
    std::string tampered = package_;
    // Flips the lowest bit of the middle byte. The length stays the same, so size alone cannot
    // give the change away.
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 0x01);
    struct Case {
        std::string name;
        std::string package;
        std::string signature;
        std::string error;
    };
    // The first two break the link between key, bytes and signature. The next two are genuine
    // signatures by the right key over the right bytes, refused only for the version or platform
    // they name.
    const std::vector<Case> cases = {
        {"another key", package_, signature_for(stranger, package_, "0.1.67"),
         "The update package was signed with another key (key id " + update::key_id_hex(stranger.public_key().key_id) +
             ", expected " + update::key_id_hex(key_.public_key().key_id) + ")"},
        {"a flipped bit in the package", tampered, signature_for(key_, package_, "0.1.67"),
         "The update package does not match its signature"},
        {"an older signed package under the new version", package_, signature_for(key_, package_, "0.1.61"),
         "The update package is signed for version \"0.1.61\", not for the announced 0.1.67"},
        {"another platform's package", package_, signature_for(key_, package_, "0.1.67", "linux-aarch64"),
         "The update package is signed for platform \"linux-aarch64\", not for linux-x86_64"},
        {"a malformed signature", package_, "bm90IGEgc2lnbmF0dXJl",
         "The update signature is malformed: it is not four lines each ended by a line feed"},
    };
    for (const Case& c : cases) {
        // All cases announce 0.1.67, so each check must take up the new signature and not keep the
        // one from an earlier check of that version.
        serve("0.1.67", c.package, c.signature);
        events_.clear();
        auto reply = call("download_and_install", R"({"rid":)" + std::to_string(check_rid()) + R"(,"onEvent":1})");
        ASSERT_FALSE(reply.ok()) << c.name;
        EXPECT_EQ(reply.error(), c.error) << c.name;
        EXPECT_EQ(current(), "versions/0.1.62") << c.name;
        EXPECT_FALSE(fs::exists(root_ / "versions" / "0.1.67")) << c.name;
        // No backup may be taken before the package has passed its signature checks.
        EXPECT_EQ(backups_, 0) << c.name;
        EXPECT_TRUE(cache_files().empty()) << c.name;
    }

    // A failed database backup stops the install too.
    serve("0.1.67", package_, signature_for(key_, package_, "0.1.67"));
    // The package itself is good here, so the install gets as far as the backup and must stop
    // there.
    backup_error_ = "disk full";
    auto reply = call("download_and_install", R"({"rid":)" + std::to_string(check_rid()) + "}");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "Failed to back up the database before the update: disk full");
    EXPECT_EQ(current(), "versions/0.1.62");
    EXPECT_FALSE(fs::exists(root_ / "versions" / "0.1.67"));
    EXPECT_TRUE(cache_files().empty());

    // A signed package that cannot be installed leaves no download behind either, and takes no backup:
    // each failed attempt would push out one of the student's older backups.
    backup_error_.reset();
    // The failed backup above has already raised the count from 0, so later checks compare with
    // this value.
    const int backups_before = backups_;
    auto tree = app_tree("velmoran-typing-tutor-0.1.67-linux-x86_64", "0.1.67");
    // Removes only the executable and signs the result properly, so the signature passes and the
    // package must be refused for its contents.
    std::erase_if(tree, [](const auto& entry) { return entry.path.ends_with("/bin/velmoran-typing-tutor"); });
    const std::string no_binary = make_tar_gz(tree);
    serve("0.1.67", no_binary, signature_for(key_, no_binary, "0.1.67"));
    reply = call("download_and_install", R"({"rid":)" + std::to_string(check_rid()) + "}");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(current(), "versions/0.1.62");
    EXPECT_EQ(backups_, backups_before);
    EXPECT_TRUE(cache_files().empty());

    // A package swapped in the cache folder after its download is checked again before it is installed.
    serve("0.1.67", package_, signature_for(key_, package_, "0.1.67"));
    const std::string swap_args = R"({"rid":)" + std::to_string(check_rid()) + "}";
    ASSERT_TRUE(call("download", swap_args).ok());
    // A package that was downloaded but not installed stays in the cache, which gives the next
    // step a file to replace.
    ASSERT_EQ(cache_files().size(), 1u);
    // The replacement is a well-formed package with the same layout, so it would install if the
    // signature were checked only at download time.
    velmoran::testing::write_file(
        dir_.path() / "cache" / cache_files().front(),
        make_tar_gz(app_tree("velmoran-typing-tutor-0.1.67-linux-x86_64", "swapped")));
    auto swapped = call("install", swap_args);
    ASSERT_FALSE(swapped.ok());
    EXPECT_EQ(swapped.error(), "The update package does not match its signature");
    EXPECT_EQ(current(), "versions/0.1.62");
    EXPECT_FALSE(fs::exists(root_ / "versions" / "0.1.67"));
    EXPECT_EQ(backups_, backups_before);
}

// A description that would otherwise be accepted must be ignored when it comes with a status that
// is not a success.
TEST_F(UpdaterTest, AReplyOutsideTheSuccessStatusesGivesNoHandle) {
    start(options(update::format_public_key(key_.public_key())));
    // Each with a valid description of a newer version: only the status refuses it.
    for (const int status : {300, 404, 500}) {
        {
            std::lock_guard lock(mutex_);
            status_ = status;
        }
        auto reply = call("check");
        ASSERT_FALSE(reply.ok()) << status;
        EXPECT_EQ(reply.error(), "The update server answered with HTTP status " + std::to_string(status));
    }
    {
        std::lock_guard lock(mutex_);
        status_ = 200;
    }
    // Ids start at 1, so getting 1 here shows that the three refused replies used none up.
    EXPECT_EQ(check_rid(), 1)
        << "the same description with 200 is taken, and the refused replies left no handle";
}

// Handles belong to a release, not to a check: a repeated check returns the same id, and a check
// that finds another release does not drop the earlier handle.
TEST_F(UpdaterTest, CheckingAgainKeepsTheHandleOfTheSameRelease) {
    start(options(update::format_public_key(key_.public_key())));
    const int64_t first = check_rid();
    // More checks than handles are kept: the banner's handle must still install.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(check_rid(), first);
    // The bytes are still those of 0.1.67, which does not matter because this release is only
    // checked and never installed.
    serve("0.1.68", package_, signature_for(key_, package_, "0.1.68"));
    EXPECT_NE(check_rid(), first);
    // Puts back the matching package and signature without another check, so the install has to
    // work from the handle of the very first one.
    serve("0.1.67", package_, signature_for(key_, package_, "0.1.67"));
    auto reply = call("download_and_install", R"({"rid":)" + std::to_string(first) + "}");
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_EQ(current(), "versions/0.1.67");
}

// These refusals depend on the configuration alone and must come before any request is sent.
TEST_F(UpdaterTest, NoKeyOrASystemInstallMeansNoSignedUpdates) {
    struct Case {
        std::string name;
        std::string pubkey;
        bool per_user;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no key", "", true, "Signed updates are not available in this build: no update signing key is configured"},
        {"a malformed key", "AAAA", true, "The update signing key is malformed: it is not two lines each ended by a line feed"},
        {"a system install", update::format_public_key(key_.public_key()), false,
         "This installation is updated by the system's package manager"},
    };
    for (const Case& c : cases) {
        UpdaterOptions o = options(c.pubkey);
        // A path outside the per-user folders takes the place of the detected layout, while the
        // key stays valid, so the kind of install is the only reason to refuse.
        if (!c.per_user) o.layout = update::detect_layout("/usr/bin/velmoran-typing-tutor");
        start(std::move(o));
        auto reply = call("check");
        ASSERT_FALSE(reply.ok()) << c.name;
        EXPECT_EQ(reply.error(), c.error) << c.name;
        // Installing must be refused as well, whichever reason it gives; the text is left open
        // because id 1 was never handed out.
        reply = call("download_and_install", R"({"rid":1})");
        ASSERT_FALSE(reply.ok()) << c.name;
    }
    EXPECT_TRUE(queries_.empty()) << "nothing was asked of the server";
}

TEST_F(UpdaterTest, AnotherProcessDownloadIntoTheSameCacheStaysItsOwn) {
    // Two processes of the app share the user's cache folder, and each numbers its updates from 1.
    const std::string pubkey = update::format_public_key(key_.public_key());
    start(options(pubkey));
    const std::string args = R"({"rid":)" + std::to_string(check_rid()) + "}";
    ASSERT_TRUE(call("download", args).ok());
    // Moved aside rather than destroyed, so that its downloaded package and handle stay in use
    // while the second updater works in the same folder.
    auto first = std::move(updater_);
    start(options(pubkey));
    // Both updaters must have given out the same id, or the test would not cover a clash between
    // file names built from it.
    ASSERT_EQ(R"({"rid":)" + std::to_string(check_rid()) + "}", args);
    ASSERT_TRUE(call("download", args).ok());
    auto second = std::move(updater_);

    // The helpers act on updater_, so the first one is put back to install its own package. Of the
    // two packages in the cache, only the second's may remain.
    updater_ = std::move(first);
    auto installed = call("install", args);
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(cache_files().size(), 1u) << "the other process's package went with this one's";
    // Destroys the first updater and leaves the second to TearDown, which drops it before the last
    // tasks run.
    updater_ = std::move(second);
}

// A second command is refused at once instead of waiting its turn, even when it names the same
// handle.
TEST_F(UpdaterTest, OneDownloadAtATime) {
    start(options(update::format_public_key(key_.public_key())));
    serve("0.1.67", package_, signature_for(key_, package_, "0.1.67"), "/stall");
    const std::string args = R"({"rid":)" + std::to_string(check_rid()) + "}";
    std::optional<Result<std::string>> first;
    // Sent without call, which would wait for the reply; this download has to be still under way
    // when the next command arrives.
    updater_->handle("download", args, [&](Result<std::string> value) { first = std::move(value); });
    auto second = call("download_and_install", args);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), "An update is already being downloaded or installed");
    // Releases the stalled reply. The loop must then see the first reply arrive before the test
    // returns, because the callback writes to a local variable. The download fails, as no package
    // bytes were ever sent.
    stop_ = true;
    while (!first) pump();
    EXPECT_FALSE(first->ok());
}

}  // namespace
}  // namespace velmoran::shell
