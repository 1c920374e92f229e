#include "shell/display_loss.h"

// Kept apart from the window's code: the X11 headers define macros (None, Status...) that clash with it.
#include <gdk/x11/gdkx.h>
#include <unistd.h>

namespace velmoran::shell {

namespace {

void (*steps)() = nullptr;

// Xlib ends the process itself if this returns.
int on_io_error(Display* /*display*/) {
    if (steps != nullptr) steps();
    _exit(1);
}

}  // namespace

void on_display_lost(GdkDisplay* display, void (*last_steps)()) {
    if (!GDK_IS_X11_DISPLAY(display)) return;
    steps = last_steps;
    XSetIOErrorHandler(&on_io_error);
}

}  // namespace velmoran::shell
