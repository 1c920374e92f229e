#include "shell/display_loss.h"

// Kept apart from the window's code: the X11 headers define macros (None, Status...) that clash with it.
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

namespace velmoran::shell {

namespace {

void (*steps)() = nullptr;

[[noreturn]] void end() {
    if (steps != nullptr) steps();
    _exit(1);
}

// Xlib ends the process itself if this returns.
int on_io_error(Display* /*display*/) { end(); }

// The compositor's connection, looked at before the toolkit's own source each time round the loop: that
// source writes the frame's requests out first thing, and ends the process at once when that fails.
struct CompositorWatch {
    GSource source;
    int connection;
};

bool hung_up(int connection) {
    pollfd ask{connection, 0, 0};
    return poll(&ask, 1, 0) > 0 && (ask.revents & (POLLHUP | POLLERR)) != 0;
}

GSourceFuncs compositor_watch{
    .prepare = [](GSource* source, gint* timeout) -> gboolean {
        *timeout = -1;
        return hung_up(reinterpret_cast<CompositorWatch*>(source)->connection);
    },
    .check = [](GSource* source) -> gboolean {
        return hung_up(reinterpret_cast<CompositorWatch*>(source)->connection);
    },
    .dispatch = [](GSource*, GSourceFunc, gpointer) -> gboolean { end(); },
    .finalize = nullptr,
    .closure_callback = nullptr,
    .closure_marshal = nullptr,
};

}  // namespace

void on_display_lost(GdkDisplay* display, void (*last_steps)()) {
    steps = last_steps;
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(&on_io_error);
    } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
        const int connection = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
        GSource* source = g_source_new(&compositor_watch, sizeof(CompositorWatch));
        reinterpret_cast<CompositorWatch*>(source)->connection = connection;
        g_source_add_unix_fd(source, connection, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
        g_source_set_priority(source, G_PRIORITY_HIGH);
        g_source_attach(source, nullptr);
        g_source_unref(source);
    }
}

}  // namespace velmoran::shell
