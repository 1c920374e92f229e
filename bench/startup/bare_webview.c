/* The baseline for the start-up benchmark: a bare WebKitGTK window that loads one page the way the
 * app does (a custom scheme, a persistent network session, a document-start script and a script
 * message handler with reply) and announces its first reply on standard error. The page's files
 * are read from the folder given as the only argument. */

#include <gtk/gtk.h>
#include <webkit/webkit.h>

/* Serves a folder of page files to a web view through the velmoran scheme and answers each script
   message with the same success reply. main stores the folder before it starts the GTK
   application, whose activation sets up the scheme, the injected script and the message handler
   and only then loads the page. From there on_scheme supplies the files and on_message the
   replies, the first of which writes the line that marks the page as running. */
static const char* page_dir;
static gboolean announced;

/* The arguments are encoded twice: invoke('x', {a: 1}) posts an object whose args member is the
   text of {"a":1}. Missing arguments become an empty object. The reply is JSON text as well; ok
   selects between returning value and throwing error. */
static const char ipc_script[] =
    "(() => { const h = window.webkit.messageHandlers.velmoranIpc;"
    " const invoke = (cmd, args) => h.postMessage(JSON.stringify({ cmd: String(cmd),"
    "   args: JSON.stringify(args === undefined ? {} : args) }))"
    "   .then((t) => { const e = JSON.parse(t); if (e.ok) return e.value; throw e.error; });"
    " Object.defineProperty(window, '__VELMORAN_IPC__', { value: Object.freeze({ invoke }) }); })();";

static const char* content_type(const char* path) {
    if (g_str_has_suffix(path, ".html")) return "text/html";
    if (g_str_has_suffix(path, ".js")) return "text/javascript";
    if (g_str_has_suffix(path, ".css")) return "text/css";
    if (g_str_has_suffix(path, ".png")) return "image/png";
    if (g_str_has_suffix(path, ".svg")) return "image/svg+xml";
    return "application/octet-stream";
}

static void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
    (void)data;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path == NULL || g_strcmp0(path, "/") == 0 || *path == '\0') path = "/index.html";
    char* file = g_build_filename(page_dir, path, NULL);
    char* body = NULL;
    gsize length = 0;
    /* A path with no file behind it, such as /lessons, is answered with index.html. The path
       changes along with the file, or content_type would label the page as
       application/octet-stream. */
    if (!g_file_get_contents(file, &body, &length, NULL)) {
        g_free(file);
        file = g_build_filename(page_dir, "index.html", NULL);
        path = "/index.html";
        g_file_get_contents(file, &body, &length, NULL);
    }
    g_free(file);
    /* The bytes take over body, so it is not freed here. The stream and the response each keep a
       reference to what they wrap, which is why the local ones can be dropped at once. */
    GBytes* bytes = g_bytes_new_take(body, length);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)length);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, content_type(path));
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
    (void)manager;
    (void)data;
    /* The answer has to be created in the script context that the message came from. Under
       ipc_script it makes every invoke resolve to null, whatever the command. */
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "{\"ok\":true,\"value\":null}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    if (!announced) {
        fputs("velmoran: first IPC reply\n", stderr);
        fflush(stderr);
        announced = TRUE;
    }
    /* TRUE tells WebKit that the message has been handled. */
    return TRUE;
}

static void on_activate(GtkApplication* app, gpointer data) {
    (void)data;
    WebKitWebContext* context = webkit_web_context_get_default();
    /* The scheme must be known to the context before the view loads its first address. */
    webkit_web_context_register_uri_scheme(context, "velmoran", on_scheme, NULL, NULL);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "velmoran");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "velmoran");

    char* storage = g_build_filename(g_get_user_data_dir(), "bare-webview", NULL);
    char* cache = g_build_filename(storage, "cache", NULL);
    WebKitNetworkSession* session = webkit_network_session_new(storage, cache);
    g_free(storage);
    g_free(cache);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    /* Injection at document start defines __VELMORAN_IPC__ before the page's own scripts run;
       frames inside the page do not get it. */
    WebKitUserScript* script =
        webkit_user_script_new(ipc_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    /* The name must match both the handler that ipc_script looks up and the detail after the
       colons in the signal below. */
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "velmoranIpc", NULL);
    g_signal_connect(content, "script-message-with-reply-received::velmoranIpc", G_CALLBACK(on_message),
                     NULL);

    /* These three properties can be set only at construction. The view then holds its own
       references to the session and the content manager, while the default context was never owned
       here and is not released. */
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session",
                                              session, "user-content-manager", content, NULL));
    g_object_unref(session);
    g_object_unref(content);

    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_window_set_child(GTK_WINDOW(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "velmoran://localhost/index.html");
    gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: bare_webview PAGE_DIR\n", stderr);
        return 2;
    }
    page_dir = argv[1];
    /* Without uniqueness each launch runs its own window; otherwise a second launch would hand
       over to the running one and exit. */
    GtkApplication* app = gtk_application_new("com.velmoran.BareWebview", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(on_activate), NULL);
    /* The folder is kept from GApplication, which would take it for a file to open, and this
       application does not handle files. */
    char* gtk_argv[] = {argv[0], NULL};
    int status = g_application_run(G_APPLICATION(app), 1, gtk_argv);
    g_object_unref(app);
    return status;
}
