#pragma once
// The updater plugin: "plugin:updater|check", "download", "install" and "download_and_install".
// Network and disk work runs on a thread of its own, so neither the window nor the core's
// commands wait for it. Nothing is installed unless every check of the package passed.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/command_queue.h"
#include "shell/update_release.h"
#include "shell/update_signature.h"
#include "shell/update_transfer.h"
#include "shell/user_install.h"
#include "util/result.h"

namespace velmoran::shell {

struct UpdaterOptions {
    std::string endpoint;  // with the {{target}}, {{arch}} and {{current_version}} placeholders
    std::string pubkey;    // the public key text; empty or malformed: no signed updates
    std::string current_version;
    std::string target;        // "linux"
    std::string arch;          // "x86_64"
    std::string platform_key;  // "linux-x86_64"
    std::string executable_name;
    update::InstallLayout layout;
    std::filesystem::path cache_dir;
    update::TransferOptions check_transfer;
    update::TransferOptions package_transfer;
    update::UnpackLimits unpack;
    // Progress events are sent at most this often; the bytes between are added up.
    std::chrono::milliseconds progress_interval{100};
};

// The options of the running app: its build-time endpoint and key, this platform and its cache
// folder; the caller adds where the app is installed.
UpdaterOptions default_updater_options(std::string endpoint, std::string pubkey, std::string current_version);

class Updater {
public:
    struct Hooks {
        // Runs a task on the main loop.
        std::function<void(std::function<void()>)> run_on_main;
        // Sends one event (JSON text) to the page's channel; called on the main loop.
        std::function<void(uint32_t channel, std::string message)> emit;
        // Copies the database aside; called on the updater's thread before anything is installed.
        std::function<Status()> backup_database;
    };
    // The command's JSON value, or its error text.
    using ReplyFn = std::function<void(Result<std::string> value_json)>;

    Updater(UpdaterOptions options, Hooks hooks);
    ~Updater();  // finishes the work already queued
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // `command` is the part after "plugin:updater|"; `reply` runs once, on the main loop.
    void handle(std::string_view command, const std::string& args, ReplyFn reply);

private:
    struct Pending {
        update::Release release;
        std::optional<std::filesystem::path> package;  // downloaded and verified
    };

    Result<std::string> check();
    // A copy of what the handle `rid` stands for.
    Result<Pending> find(uint32_t rid);
    Status download(uint32_t rid, std::optional<uint32_t> channel);
    Status install(uint32_t rid);
    Result<update::PublicKey> signing_key() const;
    Status verify(const Pending& pending, const std::filesystem::path& package, const update::PublicKey& key) const;
    void send(std::optional<uint32_t> channel, std::string message);

    UpdaterOptions options_;
    Hooks hooks_;
    std::mutex mutex_;
    std::map<uint32_t, Pending> pending_;  // guarded by mutex_
    uint32_t next_rid_ = 1;                // guarded by mutex_
    bool busy_ = false;                    // guarded by mutex_: a download or install is queued or running
    CommandQueue queue_;                   // last: joined first, while the rest still lives
};

}  // namespace velmoran::shell
