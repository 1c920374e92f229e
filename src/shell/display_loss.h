#pragma once

#include <gdk/gdk.h>

namespace velmoran::shell {

/**
 * When the connection to the display (an X server or a Wayland compositor) is lost, as when a logout stops it
 * before the session's signals reach the app, runs `last_steps` and then ends the process with 1, where the
 * toolkit would end it at once.
 */
void on_display_lost(GdkDisplay* display, void (*last_steps)());

}  // namespace velmoran::shell
