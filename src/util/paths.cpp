#include "util/paths.h"

#include <cstdlib>

#include "util/build_config.h"
#include "util/unicode.h"

namespace velmoran::util {

Result<std::filesystem::path> app_data_dir() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || !std::filesystem::path(home).is_absolute()) {
            return fail("neither XDG_DATA_HOME nor HOME names an absolute folder");
        }
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / build::kIdentifier;
}

std::string path_to_text(const std::filesystem::path& path) { return to_valid_utf8(path.native()); }

}  // namespace velmoran::util
