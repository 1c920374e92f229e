#pragma once
// The screen's room for a window, for sizes that must not outgrow it.

#include <gdk/gdk.h>

#include <optional>

#include "shell/window_size.h"

namespace velmoran::shell {

/** The primary monitor's work area (panels left out) on X11, else the first monitor's size; none if unknown. */
std::optional<WindowSize> screen_work_area(GdkDisplay* display);

}  // namespace velmoran::shell
