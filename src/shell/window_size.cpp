#include "shell/window_size.h"

#include <algorithm>
#include <cstdint>

namespace velmoran::shell {

namespace {

constexpr std::int64_t kPageDpi = std::int64_t{96} * 1024;
// Of the work area, in percent: what the smallest window may take on a screen too small for the frame's room.
constexpr int kMinimumShare = 90;
// Room for a window manager's title bar and borders beside the configured smallest size.
constexpr int kFrameAllowance = 40;

// `inside` is what the window draws around the page within its own size, as a title bar of its own.
int scaled(int size, int xft_dpi, int inside, std::optional<int> limit) {
    // Rounded up, so that the page never gets less than the size asked for.
    const std::int64_t dpi = std::max<std::int64_t>(xft_dpi, kPageDpi);
    const std::int64_t want = (std::int64_t{size} * dpi + kPageDpi - 1) / kPageDpi + inside;
    return static_cast<int>(limit ? std::min<std::int64_t>(want, *limit) : want);
}

// The scaled smallest size stays wherever it fits with a frame around it. Only a screen too small for it
// (a netbook's 600 rows, a doubled scale, large text on a small screen) brings it down to what fits, or the
// window's last rows would be out of reach, also maximised or in full screen.
int smallest(int size, int xft_dpi, int inside, std::optional<int> side) {
    const int want = scaled(size, xft_dpi, inside, std::nullopt);
    if (!side) return want;
    return std::min(want, std::max(*side - kFrameAllowance, *side * kMinimumShare / 100));
}

}  // namespace

WindowSizes scaled_window_sizes(const WindowConfig& window, int xft_dpi, std::optional<WindowSize> work_area,
                                WindowSize decoration) {
    // A window manager fits an opening size to the work area, but never goes below the minimum: the minimum
    // leaves room for the frame (title bar and borders), which is not known before the window is shown.
    const auto side = [&](int WindowSize::*of) -> std::optional<int> {
        if (!work_area) return std::nullopt;
        return (*work_area).*of;
    };
    return {
        {scaled(window.width, xft_dpi, decoration.width, side(&WindowSize::width)),
         scaled(window.height, xft_dpi, decoration.height, side(&WindowSize::height))},
        {smallest(window.min_width, xft_dpi, decoration.width, side(&WindowSize::width)),
         smallest(window.min_height, xft_dpi, decoration.height, side(&WindowSize::height))},
    };
}

}  // namespace velmoran::shell
