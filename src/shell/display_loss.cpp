#include "shell/display_loss.h"

// Kept apart from the window's code: the X11 headers define macros (None, Status...) that clash with it.
#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <glib-unix.h>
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

// Ahead of the toolkit's own reading of the connection, which ends the process at once when it fails.
gboolean on_compositor_gone(gint, GIOCondition, gpointer) { end(); }

}  // namespace

void on_display_lost(GdkDisplay* display, void (*last_steps)()) {
    steps = last_steps;
    if (GDK_IS_X11_DISPLAY(display)) {
        XSetIOErrorHandler(&on_io_error);
    } else if (GDK_IS_WAYLAND_DISPLAY(display)) {
        const int connection = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
        g_unix_fd_add_full(G_PRIORITY_HIGH, connection, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR),
                           on_compositor_gone, nullptr, nullptr);
    }
}

}  // namespace velmoran::shell
