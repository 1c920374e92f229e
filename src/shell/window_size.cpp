#include "shell/window_size.h"

#include <algorithm>
#include <cstdint>

namespace velmoran::shell {

namespace {

constexpr std::int64_t kPageDpi = std::int64_t{96} * 1024;
// Of the work area, in percent: what the smallest window may take at most.
constexpr int kMinimumShare = 90;

int scaled(int size, int xft_dpi, std::optional<int> limit) {
    // Rounded up, so that the page never gets less than the size asked for.
    const std::int64_t dpi = std::max<std::int64_t>(xft_dpi, kPageDpi);
    const std::int64_t want = (std::int64_t{size} * dpi + kPageDpi - 1) / kPageDpi;
    // The screen bounds even the configured size: a window taller than a small screen (a netbook's 600
    // rows, or a doubled scale) keeps its last rows out of reach, also maximised or in full screen.
    return static_cast<int>(limit ? std::min<std::int64_t>(want, *limit) : want);
}

}  // namespace

WindowSizes scaled_window_sizes(const WindowConfig& window, int xft_dpi, std::optional<WindowSize> work_area) {
    // A window manager fits an opening size to the work area, but never goes below the minimum: the minimum
    // leaves room for the frame (title bar and borders), which is not known before the window is shown.
    const auto limit = [&](int WindowSize::*side, int percent) -> std::optional<int> {
        if (!work_area) return std::nullopt;
        return (*work_area).*side * percent / 100;
    };
    return {
        {scaled(window.width, xft_dpi, limit(&WindowSize::width, 100)),
         scaled(window.height, xft_dpi, limit(&WindowSize::height, 100))},
        {scaled(window.min_width, xft_dpi, limit(&WindowSize::width, kMinimumShare)),
         scaled(window.min_height, xft_dpi, limit(&WindowSize::height, kMinimumShare))},
    };
}

}  // namespace velmoran::shell
