/*
 * Pins down what the configured permission table grants the main window and how it words a
 * refusal. The tests take the table from `PermissionTable::configured()` and ask it about a
 * command, a window label and whether the page is one of the app's own. The answer is a result:
 * success, or an error text naming the command and the reason.
 */
#include "shell/permissions.h"

#include <gtest/gtest.h>

namespace velmoran::shell {
namespace {

TEST(Permissions, ConfiguredGrantHoldsTheDefaultSetsAndFullScreen) {
    const PermissionTable& table = PermissionTable::configured();
    // An exact count, so a grant added or dropped in the configuration fails here until this
    // number changes with it.
    EXPECT_EQ(table.granted().size(), 99u);
    for (const char* command :
         {"plugin:window|set_fullscreen", "plugin:process|restart", "plugin:process|exit",
          "plugin:updater|check", "plugin:updater|download_and_install", "plugin:app|version",
          "plugin:window|is_fullscreen"}) {
        EXPECT_TRUE(table.check(command, "main", true).ok()) << command;
    }
}

TEST(Permissions, RefusesWhatIsNotGranted) {
    const PermissionTable& table = PermissionTable::configured();
    struct Case {
        const char* command;
        const char* window;
        bool local;
        const char* error;
    };
    // The last three rows start from set_fullscreen, which the main window holds, and change one
    // thing each: the window, the page's origin, the name. The "|x" row shows that a granted name
    // followed by more text does not match.
    const Case cases[] = {
        {"plugin:window|close", "main", true, "plugin:window|close not allowed on window \"main\""},
        {"plugin:window|set_title", "main", true, "plugin:window|set_title not allowed on window \"main\""},
        {"plugin:log|log", "main", true, "plugin:log|log not allowed on window \"main\""},
        {"plugin:shell|open", "main", true, "plugin:shell|open not allowed on window \"main\""},
        {"plugin:window|set_fullscreen", "other", true,
         "plugin:window|set_fullscreen not allowed on window \"other\""},
        {"plugin:window|set_fullscreen", "main", false,
         "plugin:window|set_fullscreen not allowed: the page is not one of the app's own pages"},
        {"plugin:window|set_fullscreen|x", "main", true,
         "plugin:window|set_fullscreen|x not allowed on window \"main\""},
    };
    for (const Case& c : cases) {
        auto result = table.check(c.command, c.window, c.local);
        ASSERT_FALSE(result.ok()) << c.command;
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST(Permissions, AppCommandsNeedNoEntry) {
    const PermissionTable& table = PermissionTable::configured();
    EXPECT_TRUE(table.check("app_health_check", "main", true).ok());
    EXPECT_FALSE(is_framework_command("app_health_check"));
    EXPECT_TRUE(is_framework_command("plugin:window|close"));
}

}  // namespace
}  // namespace velmoran::shell
