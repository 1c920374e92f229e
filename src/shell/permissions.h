#pragma once
// Which framework commands ("plugin:<group>|<command>") the window may call. The app's own
// commands carry no group prefix and are outside the table.

#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace velmoran::shell {

inline constexpr std::string_view kFrameworkPrefix = "plugin:";

bool is_framework_command(std::string_view command);

class PermissionTable {
public:
    // The granted full command names, each for the window label `window` on local pages only.
    PermissionTable(std::string window, std::vector<std::string> granted);

    // The grant the app is configured with (99 commands for the window "main").
    static const PermissionTable& configured();

    // Allowed when the command is granted to the calling window and the page is the app's own.
    Status check(std::string_view command, std::string_view window_label, bool local_page) const;

    const std::vector<std::string>& granted() const { return granted_; }

private:
    std::string window_;
    std::vector<std::string> granted_;  // sorted
};

}  // namespace velmoran::shell
