/*
 * Decides which framework commands a window may call. The grant is written as groups of short
 * names, expanded into full command names, and kept sorted in a PermissionTable, which check
 * searches for each request. A command passes only if it is granted, comes from a local page and
 * names the table's window. Commands without the framework prefix are outside the table and pass.
 */
#include "shell/permissions.h"

#include <algorithm>

namespace velmoran::shell {

namespace {

struct Group {
    const char* name;
    std::vector<const char*> commands;
};

// The framework's default sets plus the one window command the interface needs beyond them.
std::vector<std::string> configured_grant() {
    // A grant only lets a command through check; it does not mean that the bridge carries it out.
    // A new framework command needs both an entry here and a branch in the bridge.
    const Group groups[] = {
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "supports_multiple_windows", "version", "framework_version"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"process", {"exit", "restart"}},
        {"resources", {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"}},
        {"updater", {"check", "download", "download_and_install", "install"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window",
         {"activity_name",
          "available_monitors",
          "current_monitor",
          "cursor_position",
          "get_all_windows",
          "inner_position",
          "inner_size",
          "internal_toggle_maximize",
          "is_always_on_top",
          "is_closable",
          "is_decorated",
          "is_enabled",
          "is_focused",
          "is_fullscreen",
          "is_maximizable",
          "is_maximized",
          "is_minimizable",
          "is_minimized",
          "is_resizable",
          "is_visible",
          "monitor_from_point",
          "outer_position",
          "outer_size",
          "primary_monitor",
          "scale_factor",
          "scene_identifier",
          "set_fullscreen",
          "theme",
          "title"}},
    };
    std::vector<std::string> names;
    for (const Group& group : groups) {
        for (const char* command : group.commands) {
            // Group "process" with command "exit" gives the prefix followed by "process|exit", the
            // full name that check compares.
            names.push_back(std::string(kFrameworkPrefix) + group.name + "|" + command);
        }
    }
    return names;
}

}  // namespace

bool is_framework_command(std::string_view command) { return command.starts_with(kFrameworkPrefix); }

PermissionTable::PermissionTable(std::string window, std::vector<std::string> granted)
    : window_(std::move(window)), granted_(std::move(granted)) {
    // check uses a binary search, which needs this order, and unique removes only neighbouring
    // duplicates, so the sort has to come first.
    std::sort(granted_.begin(), granted_.end());
    granted_.erase(std::unique(granted_.begin(), granted_.end()), granted_.end());
}

const PermissionTable& PermissionTable::configured() {
    // Built on the first call and shared from then on, so the returned reference stays valid until
    // the process ends.
    static const PermissionTable table("main", configured_grant());
    return table;
}

Status PermissionTable::check(std::string_view command, std::string_view window_label,
                              bool local_page) const {
    if (!is_framework_command(command)) return {};
    // The whole name must match exactly; there are no patterns, and a group's name alone grants
    // nothing.
    const bool granted = std::binary_search(granted_.begin(), granted_.end(), command);
    if (granted && local_page && window_label == window_) return {};
    std::string text = std::string(command) + " not allowed";
    // The page is named as the reason even if the command is not granted either.
    if (!local_page) return fail(text + ": the page is not one of the app's own pages");
    // Covers both a missing grant and a wrong window, so an ungranted command from "main" also
    // reads: not allowed on window "main".
    return fail(text + " on window \"" + std::string(window_label) + "\"");
}

}  // namespace velmoran::shell
