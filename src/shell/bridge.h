#pragma once
// The page's one way into the app: window.__VELMORAN_IPC__.invoke(cmd, args). Knows nothing of
// GTK; the window side implements Host.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/app_context.h"
#include "shell/command_queue.h"
#include "shell/permissions.h"
#include "shell/updater.h"
#include "util/result.h"

namespace velmoran::shell {

// What the bridge needs of the window and the process.
class Host {
public:
    virtual ~Host() = default;
    // Runs `task` on the main loop; callable from any thread.
    virtual void run_on_main(std::function<void()> task) = 0;
    virtual Status set_fullscreen(bool fullscreen) = 0;
    virtual void exit_process(int code) = 0;
    // Starts a new process of the app; the bridge then exits this one.
    virtual Status restart_process() = 0;
    // Hands one message (JSON text) to the page's channel `channel`; called on the main loop.
    virtual void send_to_channel(uint32_t channel, const std::string& message) = 0;
};

// The script that defines window.__VELMORAN_IPC__; injected at document start in the top frame.
extern const char* const kIpcScript;
// The script that hands `message_json` (JSON text made by the host) to the page's channel.
std::string channel_script(uint32_t channel, std::string_view message_json);
// The name of the script message handler the script posts to.
inline constexpr const char* kIpcHandlerName = "velmoranIpc";
// The app's one origin; the bridge serves no other page.
inline constexpr std::string_view kAppOrigin = "velmoran://localhost";

bool is_app_page(std::string_view uri);

// How a navigation of the main view began.
enum class NavigationStart {
    host,    // the host's own load of the start page, or its reload after the web process stopped
    reload,  // the page reloading itself
    other,   // anything else, such as an address dropped on the window
};

// Only the host and the page itself load the app's page: an address dropped on the window, the app's own
// included, would replace the running page and drop a run. A move within the page is harmless.
bool navigation_allowed(std::string_view uri, std::string_view current_uri, NavigationStart start);

// Reply envelopes, JSON text the script parses: the command's JSON value, or its error text.
std::string ok_envelope(std::string_view value_json);
std::string error_envelope(std::string_view text);

class Bridge {
public:
    // Receives one envelope; always called on the main loop.
    using ReplyFn = std::function<void(const std::string& envelope)>;

    // Without updater options the updater's commands answer that it is not available.
    Bridge(Host& host, commands::AppContext& app, const PermissionTable& permissions, std::string window_label,
           std::optional<UpdaterOptions> updater = std::nullopt);

    // One message from the page, as posted, with the address the view showed when it arrived.
    // Called on the main loop; `reply` runs exactly once.
    void handle(std::string_view page_uri, std::string_view message, ReplyFn reply);

    // Lets the commands the page has sent run to their end (a run's save may wait behind a slow
    // network call), until `deadline`. Their replies are not delivered once the main loop has ended.
    bool finish_commands(std::chrono::steady_clock::time_point deadline) { return queue_.wait_until_idle(deadline); }

private:
    void run_framework_command(const std::string& command, const std::string& args, ReplyFn& reply);

    Host& host_;
    commands::AppContext& app_;
    const PermissionTable& permissions_;
    std::string window_label_;
    std::unique_ptr<Updater> updater_;
    CommandQueue queue_;
};

}  // namespace velmoran::shell
