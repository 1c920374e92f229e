/*
 * Checks how the window's opening and minimum sizes follow from the text scale, the screen's free
 * area and a title bar drawn inside the window. Each row of one table goes through
 * scaled_window_sizes with a default WindowConfig.
 */
#include "shell/window_size.h"

#include <gtest/gtest.h>

namespace velmoran::shell {
namespace {

TEST(WindowSize, GivesThePageItsSizesWithinTheScreen) {
    struct Case {
        const char* name;
        int xft_dpi;
        // Without a value there is no screen to fit, so the sizes are scaled but not capped.
        std::optional<WindowSize> work_area;
        WindowSize initial;
        WindowSize minimum;
        WindowSize decoration = {};
    };
    // The DPI is in 1024ths and 96 means unscaled: 120 gives 1.25, so 1200x800 opens as 1500x1000.
    // Fractions round up (640 * 101 / 96 = 673.3 gives 674), and neither 72 nor -1 shrinks
    // anything. The opening size is capped at the work area and the minimum at 40 less each way:
    // 1280x994 allows 1240x954. The bar's 37 is added unscaled before the cap: 1000 + 37 = 1037,
    // yet a height of 600 still gives 560.
    const Case cases[] = {
        {"unset", -1, WindowSize{1920, 1050}, {1200, 800}, {960, 640}},
        {"normal text", 96 * 1024, WindowSize{1920, 1050}, {1200, 800}, {960, 640}},
        {"large text, room enough", 120 * 1024, WindowSize{1920, 1050}, {1500, 1000}, {1200, 800}},
        {"large text, little room to spare", 120 * 1024, WindowSize{1280, 994}, {1280, 994}, {1200, 800}},
        {"larger text, little room to spare", 144 * 1024, WindowSize{1280, 994}, {1280, 994}, {1240, 954}},
        {"large text, a small screen", 144 * 1024, WindowSize{1366, 740}, {1366, 740}, {1326, 700}},
        {"very large text, a large screen", 192 * 1024, WindowSize{1920, 1080}, {1920, 1080}, {1880, 1040}},
        {"large text, screen unknown", 144 * 1024, std::nullopt, {1800, 1200}, {1440, 960}},
        {"a netbook's screen", 96 * 1024, WindowSize{1024, 600}, {1024, 600}, {960, 560}},
        {"a doubled scale on a full HD screen", 96 * 1024, WindowSize{960, 510}, {960, 510}, {920, 470}},
        {"a screen smaller than the opening size", 96 * 1024, WindowSize{1024, 768}, {1024, 768}, {960, 640}},
        {"a low screen with a panel", 96 * 1024, WindowSize{1280, 690}, {1200, 690}, {960, 640}},
        {"small text", 72 * 1024, WindowSize{1920, 1050}, {1200, 800}, {960, 640}},
        {"a fraction of a pixel", 101 * 1024, std::nullopt, {1263, 842}, {1010, 674}},
        // A title bar that the toolkit draws inside the window: the page keeps its sizes where the screen
        // has room, and the window still fits a small one whole.
        {"bar inside, large screen", 96 * 1024, WindowSize{1920, 1080}, {1200, 837}, {960, 677}, {0, 37}},
        {"bar inside, large text", 120 * 1024, WindowSize{1920, 1080}, {1500, 1037}, {1200, 837}, {0, 37}},
        {"bar inside, a netbook", 96 * 1024, WindowSize{1024, 600}, {1024, 600}, {960, 560}, {0, 37}},
        {"bar inside, screen unknown", 96 * 1024, std::nullopt, {1200, 837}, {960, 677}, {0, 37}},
    };
    for (const auto& c : cases) {
        const WindowSizes sizes = scaled_window_sizes(WindowConfig{}, c.xft_dpi, c.work_area, c.decoration);
        EXPECT_EQ(sizes.initial.width, c.initial.width) << c.name;
        EXPECT_EQ(sizes.initial.height, c.initial.height) << c.name;
        EXPECT_EQ(sizes.minimum.width, c.minimum.width) << c.name;
        EXPECT_EQ(sizes.minimum.height, c.minimum.height) << c.name;
    }
}

}  // namespace
}  // namespace velmoran::shell
