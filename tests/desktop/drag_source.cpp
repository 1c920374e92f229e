// A small window that offers one address to drag, as a file manager or a browser would, for the check that
// a drop cannot replace the app's page. Usage: velmoran-drag-source TITLE URI. It prints "drag ended" or
// "drag cancelled" when a drag is over, so a test knows the drop was made.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

std::string title;
std::string uri_list;

GdkContentProvider* on_prepare(GtkDragSource*, double, double, gpointer) {
    GBytes* bytes = g_bytes_new(uri_list.data(), uri_list.size());
    GdkContentProvider* provider = gdk_content_provider_new_for_bytes("text/uri-list", bytes);
    g_bytes_unref(bytes);
    return provider;
}

void on_drag_end(GtkDragSource*, GdkDrag*, gboolean, gpointer) {
    std::puts("drag ended");
    std::fflush(stdout);
}

gboolean on_drag_cancel(GtkDragSource*, GdkDrag*, GdkDragCancelReason, gpointer) {
    std::puts("drag cancelled");
    std::fflush(stdout);
    return FALSE;
}

void on_activate(GtkApplication* application, gpointer) {
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 120);
    GtkWidget* label = gtk_label_new("drag me");
    GtkDragSource* source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
    g_signal_connect(source, "prepare", G_CALLBACK(on_prepare), nullptr);
    g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), nullptr);
    g_signal_connect(source, "drag-cancel", G_CALLBACK(on_drag_cancel), nullptr);
    gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
    gtk_window_set_child(GTK_WINDOW(window), label);
    gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: velmoran-drag-source TITLE URI\n", stderr);
        return 2;
    }
    title = argv[1];
    uri_list = std::string(argv[2]) + "\r\n";
    GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(on_activate), nullptr);
    char* args[] = {argv[0], nullptr};
    const int status = g_application_run(G_APPLICATION(application), 1, args);
    g_object_unref(application);
    return status;
}
