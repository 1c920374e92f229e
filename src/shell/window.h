#pragma once
// The window "main": a GTK window with one web view showing velmoran://localhost/, the scheme
// that serves the embedded interface, the navigation policy and the IPC bridge's transport.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/app_context.h"
#include "shell/app_config.h"
#include "shell/bridge.h"
#include "shell/user_install.h"

// GTK's own declaration of the application type, so this header needs no GTK include.
typedef struct _GtkApplication GtkApplication;  // NOLINT(bugprone-reserved-identifier, modernize-use-using)

namespace velmoran::shell {

struct WindowOptions {
    bool automation = false;
    // Where the web view keeps its storage; none: a throw-away session.
    std::optional<std::filesystem::path> storage_dir;
    // The arguments a restart starts the new process with.
    std::vector<std::string> restart_args;
    // Where the app is installed, as found at start-up.
    update::InstallLayout layout;
};

class MainWindow;

// Creates the window and starts loading the page; the window lives until the process ends.
MainWindow* create_main_window(GtkApplication* application, const GeneratedContext& context,
                               commands::AppContext& app, const WindowOptions& options);

// After the main loop has ended: waits, at most `limit`, for the commands the page sent to finish.
bool finish_window_commands(MainWindow& window, std::chrono::milliseconds limit);

// Closes the window and ends the main loop, as the window's own close does.
void close_main_window(MainWindow& window);

// The exit code requested through the process commands (0 when the window was closed).
int requested_exit_code();

}  // namespace velmoran::shell
