#include "shell/work_area.h"

// Kept apart from the window's code: the X11 headers define macros (None, Status, Bool...) that clash with it.
#include <gdk/x11/gdkx.h>

namespace velmoran::shell {

std::optional<WindowSize> screen_work_area(GdkDisplay* display) {
    GdkRectangle area{};
    if (GDK_IS_X11_DISPLAY(display)) {
        GdkMonitor* primary = gdk_x11_display_get_primary_monitor(display);
        if (primary == nullptr) return std::nullopt;
        gdk_x11_monitor_get_workarea(primary, &area);
    } else {
        GListModel* monitors = gdk_display_get_monitors(display);
        auto* first = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
        if (first == nullptr) return std::nullopt;
        gdk_monitor_get_geometry(first, &area);
        g_object_unref(first);
    }
    if (area.width <= 0 || area.height <= 0) return std::nullopt;
    return WindowSize{area.width, area.height};
}

}  // namespace velmoran::shell
