#include "shell/renderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace velmoran::shell {

bool is_software_gl_renderer(std::string_view renderer) {
    std::string lower(renderer);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Mesa names its processor drivers so; "software rasterizer" is the classic swrast's text.
    static constexpr std::array kSoftware = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    return std::ranges::any_of(kSoftware,
                               [&](const char* name) { return lower.find(name) != std::string::npos; });
}

const char* compositing_script(bool composited) {
    // Scripts injected at document start run once the root element exists.
    return composited ? "document.documentElement.dataset.compositing = 'on';"
                      : "document.documentElement.dataset.compositing = 'off';";
}

}  // namespace velmoran::shell
