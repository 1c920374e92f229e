#pragma once
// The window's sizes in the page's pixels. The web view scales the page with the desktop's text size
// (Xft.dpi), so sizes given in screen pixels would leave a large-text page narrower than the interface's
// smallest layout: its header then runs off the window's edge.

#include <optional>

#include "shell/app_config.h"

namespace velmoran::shell {

struct WindowSize {
    int width = 0;
    int height = 0;
};

struct WindowSizes {
    WindowSize initial;
    WindowSize minimum;
};

/**
 * The configured sizes scaled as the page is, for the toolkit's gtk-xft-dpi (1024ths of a dot per inch, 96
 * dots being the page's own scale; 0 or less when unset). When the screen's work area is known, the opening
 * size is no larger than it, and the minimum leaves room for a window manager's frame (40 pixels, or a tenth
 * of a very small screen). Without a work area never smaller than the configured sizes. `decoration` is
 * what the toolkit draws inside the window beside the page (its own title bar, as on Wayland): the window
 * holds it too.
 */
WindowSizes scaled_window_sizes(const WindowConfig& window, int xft_dpi, std::optional<WindowSize> work_area,
                                WindowSize decoration = {});

}  // namespace velmoran::shell
