#include "shell/window.h"

#include <epoxy/gl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "shell/gtk_compat.h"
#include "shell/printing.h"
#include "shell/renderer.h"
#include "shell/restart.h"
#include "shell/window_size.h"
#include "shell/work_area.h"
#include "util/build_config.h"

namespace velmoran::shell {

namespace {

std::atomic<int> exit_code{0};

// Set VELMORAN_STARTUP_TRACE to have the first IPC reply announced on standard error (benchmarks).
bool trace_startup() {
    static const bool enabled = std::getenv("VELMORAN_STARTUP_TRACE") != nullptr;
    return enabled;
}

// True when the display has no OpenGL, or one that the processor emulates.
bool display_gl_is_software(GdkDisplay* display) {
    GError* error = nullptr;
    GdkGLContext* context = gdk_display_create_gl_context(display, &error);
    bool software = true;
    if (context != nullptr && gdk_gl_context_realize(context, &error)) {
        gdk_gl_context_make_current(context);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        software = renderer == nullptr || is_software_gl_renderer(renderer);
        gdk_gl_context_clear_current();
    }
    g_clear_error(&error);
    if (context != nullptr) g_object_unref(context);
    return software;
}

UpdaterOptions updater_options(const GeneratedContext& context, const WindowOptions& window) {
    const UpdaterConfig& config = context.config.updater;
    UpdaterOptions options = default_updater_options(config.endpoints.empty() ? std::string() : config.endpoints.front(),
                                                     config.pubkey, context.config.package.version);
    options.layout = window.layout;
    options.check_transfer.ca_file = config.ca_file;
    options.package_transfer.ca_file = config.ca_file;
    return options;
}

}  // namespace

int requested_exit_code() { return exit_code.load(); }

class MainWindow final : public Host {
public:
    MainWindow(GtkApplication* application, const GeneratedContext& context, commands::AppContext& app,
               const WindowOptions& options)
        : context_(context),
          options_(options),
          bridge_(*this, app, *context.permissions, context.config.window.label, updater_options(context, options)) {
        build(application);
    }

    void run_on_main(std::function<void()> task) override { compat::invoke_on_main(std::move(task)); }

    Status set_fullscreen(bool fullscreen) override {
        if (window_ == nullptr) return fail("The window is closed");
        if (fullscreen) {
            gtk_window_fullscreen(window_);
        } else {
            gtk_window_unfullscreen(window_);
        }
        return {};
    }

    void exit_process(int code) override {
        exit_code.store(code);
        // Destroyed under WebKit's loop for an open print dialog, the window would leave the dialog behind
        // and the app running until someone answers it: the dialog is cancelled and the window waits.
        if (cancel_print_dialog()) {
            g_timeout_add(
                20,
                +[](gpointer self) {
                    static_cast<MainWindow*>(self)->exit_process(exit_code.load());
                    return G_SOURCE_REMOVE;
                },
                this);
            return;
        }
        // Closing the window lets the web view hand its storage over before the loop ends.
        if (window_ != nullptr) gtk_window_destroy(window_);
        g_application_quit(g_application_get_default());
    }

    bool finish_commands(std::chrono::steady_clock::time_point deadline) { return bridge_.finish_commands(deadline); }

    Status restart_process() override {
        // The installed version, not this process's file: after an update that is the old one.
        const auto executable = update::installed_executable(options_.layout);
        if (executable.empty()) return fail("Failed to restart: the app's own executable cannot be found");
        return spawn_restarted(restart_arguments(executable, options_.restart_args));
    }

    void send_to_channel(uint32_t channel, const std::string& message) override {
        if (view_ == nullptr) return;
        const char* uri = webkit_web_view_get_uri(view_);
        if (uri == nullptr || !is_app_page(uri)) return;
        const std::string script = channel_script(channel, message);
        webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }

private:
    void build(GtkApplication* application) {
        const AppConfig& config = context_.config;
        WebKitWebContext* web_context = webkit_web_context_get_default();
        webkit_web_context_register_uri_scheme(web_context, "velmoran", &MainWindow::on_scheme_request, this,
                                               nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
        webkit_security_manager_register_uri_scheme_as_secure(security, "velmoran");
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "velmoran");
        if (options_.automation) {
            webkit_web_context_set_automation_allowed(web_context, TRUE);
            g_signal_connect(web_context, "automation-started",
                             G_CALLBACK(&MainWindow::on_automation_started), this);
        }

        WebKitNetworkSession* session = nullptr;
        if (options_.storage_dir) {
            const std::string data = (*options_.storage_dir).string();
            const std::string cache = (*options_.storage_dir / "cache").string();
            session = webkit_network_session_new(data.c_str(), cache.c_str());
        } else {
            session = webkit_network_session_new_ephemeral();
        }

        const bool software_gl = display_gl_is_software(gdk_display_get_default());
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        const char* const allow[] = {"velmoran://localhost/*", nullptr};
        for (const char* source : {kIpcScript, compositing_script(!software_gl)}) {
            WebKitUserScript* script =
                webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
            webkit_user_content_manager_add_script(content, script);
            webkit_user_script_unref(script);
        }
        compat::register_reply_handler(content, kIpcHandlerName);
        g_signal_connect(content, compat::reply_signal(kIpcHandlerName).c_str(),
                         G_CALLBACK(&MainWindow::on_message), this);

        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                             "network-session", session, "user-content-manager", content,
                                             "is-controlled-by-automation",
                                             options_.automation ? TRUE : FALSE, nullptr));
        g_object_unref(session);
        g_object_unref(content);

        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        if (software_gl) {
            webkit_settings_set_hardware_acceleration_policy(settings,
                                                             WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        }
        g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
        g_signal_connect(view_, "context-menu", G_CALLBACK(&MainWindow::on_context_menu), nullptr);
        g_signal_connect(view_, "create", G_CALLBACK(&MainWindow::on_create), nullptr);
        g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&MainWindow::on_web_process_terminated),
                         this);
        attach_printing(view_, print_options(options_.automation));

        window_ = GTK_WINDOW(gtk_application_window_new(application));
        gtk_window_set_title(window_, config.window.title.c_str());
        size_window(true);
        // Large text switched on while the app runs: the page grows, so the smallest window must too, and so
        // does a title bar the toolkit draws.
        g_signal_connect(gtk_settings_get_default(), "notify::gtk-xft-dpi",
                         G_CALLBACK(+[](GObject*, GParamSpec*, MainWindow* self) {
                             if (self->window_ == nullptr) return;
                             if (self->decoration_ != 0) self->decoration_ = self->measured_decoration();
                             self->size_window(false);
                         }),
                         this);
        gtk_window_set_icon_name(window_, config.package.identifier.c_str());
        gtk_window_set_child(window_, GTK_WIDGET(view_));
        // Where the toolkit draws its own title bar (on Wayland), it does so inside the window's size, and
        // it makes that bar only now: the page would be left the bar's height short of its sizes.
        g_signal_connect(window_, "realize", G_CALLBACK(+[](GtkWidget*, MainWindow* self) {
                             self->decoration_ = self->measured_decoration();
                             if (self->decoration_ != 0) self->size_window(true);
                         }),
                         this);
        GtkEventController* keys = gtk_event_controller_key_new();
        gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
        g_signal_connect(keys, "key-pressed", G_CALLBACK(&MainWindow::on_key_pressed), nullptr);
        gtk_widget_add_controller(GTK_WIDGET(window_), keys);
        // The view goes with the window; an update's progress may still be on its way to it.
        g_signal_connect_swapped(window_, "destroy", G_CALLBACK(+[](MainWindow* self) {
                                     self->window_ = nullptr;
                                     self->view_ = nullptr;
                                 }),
                                 this);
        // window.close() from the page, or the automation closing its browsing context.
        g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_window_destroy), window_);

        start_ = std::string(kAppOrigin) + "/" + config.window.url;
        host_load_ = start_;
        webkit_web_view_load_uri(view_, start_.c_str());
        gtk_window_present(window_);
        gtk_widget_grab_focus(GTK_WIDGET(view_));
    }

    WindowSizes window_sizes() const {
        int xft_dpi = 0;
        g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xft_dpi, nullptr);
        const auto work_area = screen_work_area(gdk_display_get_default());
        return scaled_window_sizes(context_.config.window, xft_dpi, work_area, WindowSize{0, decoration_});
    }

    // The opening size counts only until the window is shown; the smallest size holds throughout.
    void size_window(bool opening) const {
        const WindowSizes sizes = window_sizes();
        if (opening) gtk_window_set_default_size(window_, sizes.initial.width, sizes.initial.height);
        gtk_widget_set_size_request(GTK_WIDGET(window_), sizes.minimum.width, sizes.minimum.height);
    }

    // The height of what the window holds beside the view: a title bar drawn by the toolkit.
    int measured_decoration() const {
        int height = 0;
        for (GtkWidget* part = gtk_widget_get_first_child(GTK_WIDGET(window_)); part != nullptr;
             part = gtk_widget_get_next_sibling(part)) {
            if (part == GTK_WIDGET(view_) || !gtk_widget_get_visible(part)) continue;
            int natural = 0;
            gtk_widget_measure(part, GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural, nullptr, nullptr);
            height += natural;
        }
        return height;
    }

    // Keys the page has no use for, taken before the web view sees them. The view passes keys the page
    // leaves alone to a hidden text widget of the toolkit, whose bindings then act on the window: F7
    // (caret browsing) aborts the process, the Menu key and Shift+F10 open that widget's menu and
    // Control with . or ; its emoji chooser, both of which keep the keyboard from the page until a
    // click; Control+Shift with I or D opens the toolkit's inspector; Control+Tab, with or without Shift,
    // can move the window's focus out of the view, and keys then stop reaching a run whose typing box
    // still shows the focus. Those bindings are matched by the toolkit's own rule: it also finds a key
    // through a Latin layout beside the active one (Control with the key of ; under a Hindi layout, which
    // gives च), and it leaves Control+Alt, the Hindi layouts' AltGr, alone.
    static gboolean on_key_pressed(GtkEventControllerKey* keys, guint keyval, guint, GdkModifierType state,
                                   gpointer) {
        if (keyval == GDK_KEY_F7 || keyval == GDK_KEY_Menu) return TRUE;
        if (keyval == GDK_KEY_F10 && (state & GDK_SHIFT_MASK) != 0) return TRUE;
        GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(keys));
        if (event == nullptr || (state & GDK_CONTROL_MASK) == 0) return FALSE;
        if (keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab) return TRUE;
        const auto matches = [event](guint key, GdkModifierType modifiers) {
            return gdk_key_event_matches(event, key, modifiers) != GDK_KEY_MATCH_NONE;
        };
        const auto control_shift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
        return matches(GDK_KEY_period, GDK_CONTROL_MASK) || matches(GDK_KEY_semicolon, GDK_CONTROL_MASK) ||
                       matches(GDK_KEY_I, control_shift) || matches(GDK_KEY_D, control_shift)
                   ? TRUE
                   : FALSE;
    }

    // Back, Forward, Stop and Reload: a reload starts the interface again and drops a running test or
    // exam with no question, and the app has no pages to go back to.
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, WebKitHitTestResult*, gpointer) {
        std::vector<WebKitContextMenuItem*> drop;
        bool after_item = false;
        for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
            auto* item = static_cast<WebKitContextMenuItem*>(it->data);
            switch (webkit_context_menu_item_get_stock_action(item)) {
                case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
                case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
                case WEBKIT_CONTEXT_MENU_ACTION_STOP:
                case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
                // The app opens no second window and saves no downloads: these would do nothing.
                case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
                case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
                case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
                case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
                case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
                case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
                case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
                case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
                case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
                // The toolkit's emoji chooser and input-method menu keep the keys from the page until a
                // click (a timed game runs on meanwhile), and control characters are no typing.
                case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
                case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
                case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
                    drop.push_back(item);
                    break;
                default:
                    // A separator with nothing above it would be left at the top.
                    if (webkit_context_menu_item_is_separator(item) && !after_item) drop.push_back(item);
                    else after_item = !webkit_context_menu_item_is_separator(item);
                    break;
            }
        }
        for (WebKitContextMenuItem* item : drop) webkit_context_menu_remove(menu, item);
        // A separator left at the bottom goes too.
        const guint count = webkit_context_menu_get_n_items(menu);
        if (count > 0) {
            WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
            if (webkit_context_menu_item_is_separator(last)) webkit_context_menu_remove(menu, last);
        }
        return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
    }

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<MainWindow*>(data);
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        if (!is_app_page(uri != nullptr ? uri : "")) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        const char* path = webkit_uri_scheme_request_get_path(request);
        auto response = serve(*self->context_.assets, path != nullptr ? path : "");
        if (!response) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, response.error().c_str());
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        const auto size = static_cast<gint64>(response->body.size());
        auto* body = new std::string(std::move(response->body));
        GBytes* bytes = g_bytes_new_with_free_func(
            body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
            body);
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
        WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, size);
        g_object_unref(stream);
        webkit_uri_scheme_response_set_status(reply, 200, nullptr);
        webkit_uri_scheme_response_set_content_type(reply, response->content_type.c_str());
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", response->content_type.c_str());
        if (response->content_security_policy) {
            soup_message_headers_append(headers, "Content-Security-Policy",
                                        response->content_security_policy->c_str());
        }
        webkit_uri_scheme_response_set_http_headers(reply, headers);
        webkit_uri_scheme_request_finish_with_response(request, reply);
        g_object_unref(reply);
    }

    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
        switch (type) {
            case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
                auto* self = static_cast<MainWindow*>(data);
                auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                WebKitNavigationAction* action =
                    webkit_navigation_policy_decision_get_navigation_action(navigation);
                const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                const char* current = webkit_web_view_get_uri(view);
                NavigationStart start = NavigationStart::other;
                if (uri != nullptr && !self->host_load_.empty() && std::exchange(self->host_load_, {}) == uri) {
                    start = NavigationStart::host;
                } else if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD) {
                    start = NavigationStart::reload;
                }
                if (uri != nullptr && navigation_allowed(uri, current != nullptr ? current : "", start)) {
                    webkit_policy_decision_use(decision);
                } else {
                    webkit_policy_decision_ignore(decision);
                }
                return TRUE;
            }
            case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
                webkit_policy_decision_ignore(decision);
                return TRUE;
            default:
                return FALSE;
        }
    }

    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                          gpointer data) {
        const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "it crashed"
                          : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                              ? "it exceeded its memory limit"
                              : "it was ended";
        // A crashed page is started again rather than leaving a blank window. The new page starts out of full
        // screen and knows nothing of a print dialog the old one opened: the window follows it, and the dialog,
        // whose printout would now come out empty, goes.
        auto* self = static_cast<MainWindow*>(data);
        cancel_print_dialog();
        if (self->window_ != nullptr) gtk_window_unfullscreen(self->window_);
        // Before the first page was shown there is nothing to reload: the new process would load nothing.
        const bool shown_once =
            webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view)) != nullptr;
        const char* shown = webkit_web_view_get_uri(view);
        if (!shown_once || shown == nullptr) {
            std::fprintf(stderr, "velmoran: the web process stopped (%s) before the page was shown; loading it again\n",
                         why);
            self->host_load_ = self->start_;
            webkit_web_view_load_uri(view, self->start_.c_str());
            return;
        }
        std::fprintf(stderr, "velmoran: the web process stopped (%s); reloading the page\n", why);
        self->host_load_ = shown;
        webkit_web_view_reload(view);
    }

    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
        auto* self = static_cast<MainWindow*>(data);
        // URI is null before content has begun loading.
        const char* uri = webkit_web_view_get_uri(self->view_);
        std::string text;
        if (jsc_value_is_string(value)) {
            char* raw = jsc_value_to_string(value);
            text = raw;
            g_free(raw);
        }
        webkit_script_message_reply_ref(reply);
        // The envelope goes back as the reply's message text, not as a script value: a value has to be made in
        // the message's script context, and the view replaces the context it reads replies with after a
        // while unused, so a reply that came late (a slow server) mixed two engines' heaps and crashed the app.
        self->bridge_.handle(uri != nullptr ? uri : "", text, [reply](const std::string& envelope) {
            webkit_script_message_reply_return_error_message(reply, envelope.c_str());
            webkit_script_message_reply_unref(reply);
            if (trace_startup()) {
                static bool announced = false;
                if (!announced) std::fputs("velmoran: first IPC reply\n", stderr);
                announced = true;
            }
        });
        return TRUE;
    }

    static WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer data) {
        return static_cast<MainWindow*>(data)->view_;
    }

    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(
            info, static_cast<MainWindow*>(data)->context_.config.package.package_name.c_str());
        webkit_application_info_set_version(info, static_cast<guint64>(build::kVersionMajor),
                                            static_cast<guint64>(build::kVersionMinor),
                                            static_cast<guint64>(build::kVersionPatch));
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(&MainWindow::on_create_automation_view),
                         data);
    }

    const GeneratedContext& context_;
    WindowOptions options_;
    Bridge bridge_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    int decoration_ = 0;
    std::string start_;  // the page's own address, where the window opens
    // The address the host is about to load itself; the next navigation decision takes it, and allows it as
    // the host's only for that address.
    std::string host_load_;
};

void close_main_window(MainWindow& window) { window.exit_process(0); }

bool finish_window_commands(MainWindow& window, std::chrono::milliseconds limit) {
    return window.finish_commands(std::chrono::steady_clock::now() + limit);
}

MainWindow* create_main_window(GtkApplication* application, const GeneratedContext& context,
                               commands::AppContext& app, const WindowOptions& options) {
    return new MainWindow(application, context, app, options);
}

}  // namespace velmoran::shell
