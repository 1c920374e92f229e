// The app's start-up: builds the application context on a thread of its own, opens the window
// "main", runs the setup hook, and serves the page until the window closes.

#include <glib-unix.h>
#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cloud/http.h"
#include "commands/app_context.h"
#include "db/database.h"
#include "shell/app.h"
#include "shell/app_config.h"
#include "shell/assets.h"
#include "shell/display_loss.h"
#include "shell/gtk_compat.h"
#include "shell/restart.h"
#include "shell/user_install.h"
#include "shell/window.h"
#include "sync/background.h"
#include "util/build_config.h"
#include "util/paths.h"

namespace {

using velmoran::Result;
using velmoran::Status;
using velmoran::shell::GeneratedContext;

constexpr size_t kContextThreadStack = size_t{8} * 1024 * 1024;
constexpr const char* kContextThreadName = "gen-app-context";
constexpr std::chrono::seconds kPreviousProcessWait{30};
// How long a closed window's process may stay to finish the commands the page sent (its network calls are
// abandoned by then, so this bounds only the database's own work).
constexpr std::chrono::seconds kCommandsAtExit{60};

// Every stop of the app: the message on standard error and exit code 101. Nothing is flushed
// or joined; the database holds only committed work.
[[noreturn]] void stop(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(101);
}

[[noreturn]] void on_terminate() {
    std::string what = "unknown error";
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
        }
    }
    stop("fatal error: " + what);
}

struct ContextJob {
    const velmoran::shell::AssetTable* assets = nullptr;
    std::optional<GeneratedContext> context;
};

void* context_thread_main(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    pthread_setname_np(pthread_self(), kContextThreadName);
    try {
        auto context = velmoran::shell::generate_app_context(*job->assets);
        if (context) {
            job->context = std::move(*context);
        } else {
            std::fprintf(stderr, "thread '%s' failed: %s\n", kContextThreadName, context.error().c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "thread '%s' failed: %s\n", kContextThreadName, error.what());
    }
    return nullptr;
}

// The context is built with a large stack, off the main thread, while the main thread waits.
GeneratedContext build_context() {
    ContextJob job{&velmoran::shell::embedded_assets(), std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextThreadStack);
    pthread_t thread;
    const int created = pthread_create(&thread, &attributes, &context_thread_main, &job);
    pthread_attr_destroy(&attributes);
    if (created != 0) stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(created));
    pthread_join(thread, nullptr);
    if (!job.context) stop("the generated application context failed fatally during its creation");
    return std::move(*job.context);
}

struct App {
    GeneratedContext context;
    velmoran::commands::AppContext commands;
    velmoran::shell::WindowOptions window;
    velmoran::shell::MainWindow* main_window = nullptr;
};

void* sync_thread_main(void* data) {
    velmoran::sync::background_sync_loop(*static_cast<const velmoran::commands::AppContext*>(data));
}

Status setup(App& app) {
    auto folder = velmoran::util::app_data_dir();
    if (!folder) return velmoran::fail("Failed to resolve the local data folder: " + folder.error());
    auto database = velmoran::db::Database::open(*folder);
    if (!database) return std::move(database).take_error();
    // The one managed state lives as long as the process; the sync thread is never joined.
    app.commands = velmoran::commands::default_app_context(database->release());

    pthread_t thread;
    const int created = pthread_create(&thread, nullptr, &sync_thread_main, &app.commands);
    if (created != 0) stop(std::string("failed to spawn thread: ") + std::strerror(created));
    pthread_detach(thread);
    return {};
}

void on_activate(GtkApplication* application, gpointer data) {
    auto& app = *static_cast<App*>(data);
    auto folder = velmoran::util::app_data_dir();
    if (folder) {
        app.window.storage_dir = *folder / "webview";
        // The web engine ends the process when it cannot use its storage, and drops what the page stores
        // without a word when it cannot write there (a data folder copied in from another account, say). Its
        // cache it copes with by itself.
        const auto& storage = *app.window.storage_dir;
        if (auto usable = velmoran::util::check_usable_tree(storage, storage / "cache"); !usable) {
            stop("error while setting up the application: the web view's storage cannot be used: " +
                 usable.error());
        }
    }
    app.main_window = velmoran::shell::create_main_window(application, app.context, app.commands, app.window);
    // Runs to its end before the loop serves the page's first command.
    if (auto done = setup(app); !done) {
        stop("error while setting up the application: the setup hook failed: " + done.error());
    }
}

// The app once it serves its page, for the signals and for the steps that end it.
App* serving = nullptr;
bool quitting = false;

// Once the app is ending, a Ctrl+C, a person's, ends it at once. The ending waits with no main loop to
// hand the signal to, so it gets its default action back.
void end_at_ctrl_c() { std::signal(SIGINT, SIG_DFL); }

// A logout or `kill` ends the app the way closing its window does, so that the commands the page has
// sent (a result still being saved) are finished rather than lost. A logout sends SIGHUP right after
// SIGTERM, and a session bus that goes away raises SIGTERM of its own: once quitting, those wait with
// the first.
gboolean on_quit_signal(gpointer) {
    if (quitting) return G_SOURCE_CONTINUE;
    quitting = true;
    end_at_ctrl_c();
    if (serving != nullptr && serving->main_window != nullptr) {
        velmoran::shell::close_main_window(*serving->main_window);
    } else {
        g_application_quit(g_application_get_default());
    }
    return G_SOURCE_CONTINUE;
}

// A run completed just before the window closed is saved, not dropped with the queue. Network calls
// queued before it (a sync or an update check for each time the computer came back online) give up at
// once: the save must not wait for their time-outs, and what they would have sent stays queued.
void finish(App& app) {
    velmoran::cloud::abandon_transfers();
    if (app.main_window != nullptr &&
        !velmoran::shell::finish_window_commands(*app.main_window, kCommandsAtExit)) {
        std::fputs("velmoran: commands still running at exit were abandoned\n", stderr);
    }
    // The process ends without closing the database, so the log is folded in here, as a close would:
    // velmoran.db then holds everything by itself (a teacher may copy just that file).
    if (app.commands.database != nullptr) {
        if (auto done = app.commands.database->checkpoint(); !done) {
            std::fprintf(stderr, "velmoran: %s\n", done.error().c_str());
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
}

void on_display_gone() {
    end_at_ctrl_c();
    if (App* app = std::exchange(serving, nullptr)) finish(*app);
}

}  // namespace

namespace velmoran::shell {

void run(int argc, char** argv) {
    std::set_terminate(on_terminate);
    // Over a file size limit a write then fails with its error (a backup, a printout, the database each
    // report theirs) instead of the kernel ending the app without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    auto app = std::make_unique<App>();
    std::vector<std::string> args(argv + 1, argv + argc);
    // After a restart the old process may still be closing its database: it goes first.
    if (const int previous = velmoran::shell::take_restart_fd(args); previous >= 0) {
        if (!velmoran::shell::wait_for_previous_process(previous, kPreviousProcessWait)) {
            std::fputs("velmoran: the previous process has not ended; starting anyway\n", stderr);
        }
    }
    for (const std::string& arg : args) {
        if (arg == "--automation") app->window.automation = true;
        app->window.restart_args.push_back(arg);
    }
    if (auto self = velmoran::shell::update::own_executable()) {
        app->window.layout = velmoran::shell::update::detect_layout(*self);
    }
    app->context = build_context();

    // GTK names the window's X11 class after the program; docks match it with the menu entry's
    // StartupWMClass, which is the application id.
    g_set_prgname(velmoran::build::kIdentifier);
    // Without a session bus of its own (started through su or sudo, say), the toolkit's accessibility takes
    // another session's bus from the display, cannot use it, and crashes as the window closes; nothing could
    // reach the app's accessibility there anyway. A bus found is kept: the application connects to the same
    // one, which would otherwise close here and be opened again.
    if (g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) == nullptr) g_setenv("GTK_A11Y", "none", FALSE);
    if (!gtk_init_check()) stop("error while building the application: cannot open the display");
    GtkApplication* application = gtk_application_new(velmoran::build::kIdentifier, G_APPLICATION_NON_UNIQUE);
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
        stop(std::string("error while building the application: ") + error->message);
    }
    g_signal_connect(application, "activate", G_CALLBACK(on_activate), app.get());
    serving = app.get();
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        g_unix_signal_add(number, on_quit_signal, nullptr);
    }
    velmoran::shell::on_display_lost(gdk_display_get_default(), on_display_gone);
    // Our own options were read above; GTK gets none of them.
    char* gtk_argv[] = {argv[0], nullptr};
    const int status = g_application_run(G_APPLICATION(application), 1, gtk_argv);
    const int code = status != 0 ? status : velmoran::shell::requested_exit_code();
    serving = nullptr;
    end_at_ctrl_c();
    finish(*app);
    // The core's threads (sync, commands) end with the process rather than being joined.
    std::_Exit(code);
}

}  // namespace velmoran::shell
