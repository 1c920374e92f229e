#pragma once

#include <gdk/gdk.h>

namespace velmoran::shell {

/**
 * When the connection to an X display is lost (a logout stops the X server before the session's signals reach
 * the app), runs `last_steps` and then ends the process with 1, where the toolkit would end it at once. Does
 * nothing for other displays.
 */
void on_display_lost(GdkDisplay* display, void (*last_steps)());

}  // namespace velmoran::shell
