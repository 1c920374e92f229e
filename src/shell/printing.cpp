#include "shell/printing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/bridge.h"
#include "shell/gtk_compat.h"

namespace velmoran::shell {

namespace {

constexpr const char* kTestPrintHandler = "velmoranTestPrint";

// A page under automation never reaches the view's print request (WebKit ignores window.print() there),
// so with the test setting the page's window.print() hands the request to the host by message instead. A
// test may post "landscape" itself, for the page turned as a student can turn it in the dialog.
constexpr const char* kTestPrintScript =
    "window.print = () => window.webkit.messageHandlers.velmoranTestPrint.postMessage(null);";

// A4 whatever the locale's default paper, so certificates and reports keep their page.
void set_a4(WebKitPrintOperation* operation, GtkPrintSettings* settings,
            GtkPageOrientation orientation = GTK_PAGE_ORIENTATION_PORTRAIT) {
    GtkPaperSize* paper = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
    gtk_page_setup_set_orientation(setup, orientation);
    gtk_print_settings_set_paper_size(settings, paper);
    gtk_print_settings_set_orientation(settings, orientation);
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(setup);
    gtk_paper_size_free(paper);
}

// The dialog's last choices (printer, folder, paper), offered again by the next print of this run, as GTK
// applications do. Lives as long as the app.
struct PrintChoices {
    WebKitWebView* view = nullptr;
    GtkPrintSettings* settings = nullptr;
    GtkPageSetup* setup = nullptr;
    // The name the page gave the printout it is about to ask for; used once.
    std::string name;
};

constexpr const char* kPrintNameHandler = "velmoranPrintName";

// The page names each printout just before asking for it, and waits for this answer. The view's title
// alone came too late: the page's change of title could reach this process after the print request, and
// every PDF was offered under the app's own name.
gboolean on_print_name(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                       gpointer data) {
    auto* choices = static_cast<PrintChoices*>(data);
    const char* uri = webkit_web_view_get_uri(choices->view);
    if (uri != nullptr && is_app_page(uri) && jsc_value_is_string(value)) {
        gchar* name = jsc_value_to_string(value);
        choices->name = name;
        g_free(name);
    }
    JSCValue* done = jsc_value_new_null(jsc_value_get_context(value));
    webkit_script_message_reply_return_value(reply, done);
    g_object_unref(done);
    return TRUE;
}

// A saved PDF takes the page's title as its name (the page names what it prints), so that one
// certificate does not overwrite the last; the folder chosen last time stays.
void name_output_file(GtkPrintSettings* settings, const char* title) {
    if (title == nullptr || title[0] == '\0') return;
    std::string name(title);
    for (char& c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '-';
    }
    if (const char* last = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI)) {
        // The printer takes the folder as a file name, and the last file as a URI.
        const std::string uri(last);
        const std::string folder_uri = uri.substr(0, uri.rfind('/'));
        if (gchar* folder = g_filename_from_uri(folder_uri.c_str(), nullptr, nullptr); folder != nullptr) {
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, folder);
            g_free(folder);
        }
        gtk_print_settings_unset(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    } else if (gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR) == nullptr &&
               g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS) == nullptr) {
        // Without a Documents folder the printer offers the working folder, which need not be the student's:
        // started from a menu entry that names the install's own folder, the PDF went into a version of the
        // app that the next update removes.
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, g_get_home_dir());
    }
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, name.c_str());
}

void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
    auto* choices = static_cast<PrintChoices*>(data);
    if (GtkPrintSettings* used = webkit_print_operation_get_print_settings(operation)) {
        if (choices->settings != nullptr) g_object_unref(choices->settings);
        choices->settings = gtk_print_settings_copy(used);
    }
    if (GtkPageSetup* used = webkit_print_operation_get_page_setup(operation)) {
        if (choices->setup != nullptr) g_object_unref(choices->setup);
        choices->setup = gtk_page_setup_copy(used);
    }
}

void close_dialog(GtkDialog* dialog, int, gpointer) { gtk_window_destroy(GTK_WINDOW(dialog)); }

// GTK's print dialog, known by its type name: its header stands apart from GTK's own.
bool is_print_dialog(gpointer window) {
    const GType type = g_type_from_name("GtkPrintUnixDialog");
    return type != 0 && G_TYPE_CHECK_INSTANCE_TYPE(window, type);
}

// WebKit shows its print dialog without making it modal: the main window could then be closed behind it,
// leaving the dialog with no window, and its Print would crash the app. Made modal as it appears, the
// dialog keeps the window's close until it is answered. WebKit destroys the dialog once it has its answer,
// so a close (Escape, the title bar's close) only hides it: destroyed there too, it was destroyed twice.
void on_toplevels_changed(GListModel* toplevels, guint position, guint, guint added, gpointer) {
    for (guint i = position; i < position + added; ++i) {
        gpointer window = g_list_model_get_item(toplevels, i);
        if (is_print_dialog(window)) {
            gtk_window_set_modal(GTK_WINDOW(window), TRUE);
            gtk_window_set_hide_on_close(GTK_WINDOW(window), TRUE);
        }
        g_object_unref(window);
    }
}

// A printout that could not be made (a PDF in a folder that cannot be written, a printer gone) says so:
// otherwise the dialog closes as if the file had been saved.
void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(data));
    GtkWidget* dialog = gtk_message_dialog_new(root != nullptr ? GTK_WINDOW(root) : nullptr, GTK_DIALOG_MODAL,
                                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "Printing failed");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             error != nullptr ? error->message : "The printout was not made.");
    g_signal_connect(dialog, "response", G_CALLBACK(close_dialog), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
    auto* choices = static_cast<PrintChoices*>(data);
    GtkPrintSettings* settings = nullptr;
    if (choices->settings != nullptr && choices->setup != nullptr) {
        settings = gtk_print_settings_copy(choices->settings);
        webkit_print_operation_set_page_setup(operation, choices->setup);
    } else {
        settings = gtk_print_settings_new();
        set_a4(operation, settings);
    }
    name_output_file(settings, choices->name.empty() ? webkit_web_view_get_title(view) : choices->name.c_str());
    choices->name.clear();
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), choices);
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), view);
    return FALSE;  // WebKit goes on to show GTK's print dialog with these settings
}

// One print straight to a file: written under a temporary name and moved into place once finished,
// so that the file, once there, is whole.
struct FilePrint {
    std::string part;
    std::string target;
    bool failed = false;
};

void on_file_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    static_cast<FilePrint*>(data)->failed = true;
    std::fprintf(stderr, "velmoran: printing to a file failed: %s\n", error != nullptr ? error->message : "unknown");
}

void on_file_print_finished(WebKitPrintOperation* operation, gpointer data) {
    auto* job = static_cast<FilePrint*>(data);
    if (!job->failed && std::rename(job->part.c_str(), job->target.c_str()) != 0) {
        std::perror("velmoran: printing to a file failed");
    }
    delete job;
    g_object_unref(operation);
}

void print_to_file(WebKitWebView* view, const std::string& file, GtkPageOrientation orientation) {
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    GtkPrintSettings* settings = gtk_print_settings_new();
    set_a4(operation, settings, orientation);
    auto* job = new FilePrint{file + ".part", file};
    gchar* uri = g_filename_to_uri(job->part.c_str(), nullptr, nullptr);
    // The file printer is known by its name in the toolkit's own language.
    gtk_print_settings_set_printer(settings, g_dgettext("gtk40", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    webkit_print_operation_set_print_settings(operation, settings);
    g_object_unref(settings);
    // The finished handler lets the operation go.
    g_signal_connect(operation, "failed", G_CALLBACK(on_file_print_failed), job);
    g_signal_connect(operation, "finished", G_CALLBACK(on_file_print_finished), job);
    webkit_print_operation_print(operation);
}

struct TestPrint {
    WebKitWebView* view;
    std::string file;
};

void on_test_print(WebKitUserContentManager*, JSCValue* message, gpointer data) {
    const auto* test = static_cast<const TestPrint*>(data);
    const char* uri = webkit_web_view_get_uri(test->view);
    if (uri == nullptr || !is_app_page(uri)) return;
    bool landscape = false;
    if (jsc_value_is_string(message)) {
        gchar* text = jsc_value_to_string(message);
        landscape = g_strcmp0(text, "landscape") == 0;
        g_free(text);
    }
    print_to_file(test->view, test->file, landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
}

void attach_test_printing(WebKitWebView* view, const std::string& file) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    const char* const allow[] = {"velmoran://localhost/*", nullptr};
    WebKitUserScript* script = webkit_user_script_new(kTestPrintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(content, kTestPrintHandler, nullptr);
    const std::string signal = std::string("script-message-received::") + kTestPrintHandler;
    g_signal_connect_data(
        content, signal.c_str(), G_CALLBACK(on_test_print), new TestPrint{view, file},
        [](gpointer data, GClosure*) { delete static_cast<TestPrint*>(data); }, GConnectFlags{});
}

}  // namespace

PrintOptions print_options(bool automation) {
    PrintOptions options;
    const char* file = std::getenv("VELMORAN_PRINT_TO_FILE");
    if (automation && file != nullptr && file[0] == '/') options.pdf_file = file;
    return options;
}

void attach_printing(WebKitWebView* view, const PrintOptions& options) {
    g_signal_connect(gtk_window_get_toplevels(), "items-changed", G_CALLBACK(on_toplevels_changed), nullptr);
    // Tinted grounds, badges and bars print as they show.
    webkit_settings_set_print_backgrounds(webkit_web_view_get_settings(view), TRUE);
    auto* choices = new PrintChoices();
    choices->view = view;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    compat::register_reply_handler(content, kPrintNameHandler);
    const std::string named = compat::reply_signal(kPrintNameHandler);
    g_signal_connect(content, named.c_str(), G_CALLBACK(on_print_name), choices);
    g_signal_connect_data(
        view, "print", G_CALLBACK(on_print), choices,
        // The content manager's handler shares the choices; it goes with the view too.
        [](gpointer data, GClosure*) {
            auto* owned = static_cast<PrintChoices*>(data);
            if (owned->settings != nullptr) g_object_unref(owned->settings);
            if (owned->setup != nullptr) g_object_unref(owned->setup);
            delete owned;
        },
        GConnectFlags{});
    if (options.pdf_file) attach_test_printing(view, *options.pdf_file);
}

bool cancel_print_dialog() {
    GListModel* toplevels = gtk_window_get_toplevels();
    bool open = false;
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        gpointer window = g_list_model_get_item(toplevels, i);
        if (is_print_dialog(window)) {
            open = true;
            // As its Cancel button does, once: the dialog stays until WebKit's loop has taken the answer.
            if (g_object_get_data(G_OBJECT(window), "velmoran-cancelled") == nullptr) {
                g_object_set_data(G_OBJECT(window), "velmoran-cancelled", window);
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            }
        }
        g_object_unref(window);
    }
    return open;
}

}  // namespace velmoran::shell
