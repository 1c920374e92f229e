#pragma once
// Where the running app is installed, and the one kind of install the updater changes itself: a
// per-user install, laid out as
//
//   <root>/versions/<version>/bin/<executable>   one folder per installed version
//   <root>/current -> versions/<version>          the version that starts
//
// Anything else (the Debian package, `cmake --install` to a prefix, a build folder) is a system
// install, which only the system's package manager updates.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace velmoran::shell::update {

struct InstallLayout {
    bool per_user = false;
    // The running executable as it was found at start-up.
    std::filesystem::path executable;
    // Per-user: the folder holding versions/ and current.
    std::filesystem::path root;
};

// The running executable (/proc/self/exe); a file replaced since the start loses the " (deleted)"
// that the kernel appends, so the path names what is installed there now.
Result<std::filesystem::path> own_executable();

InstallLayout detect_layout(const std::filesystem::path& executable);

// What a restart starts: per-user, the executable behind the current link (the newest installed
// version); otherwise the path the app was started from.
std::filesystem::path installed_executable(const InstallLayout& layout);

struct UnpackLimits {
    uint64_t max_bytes = uint64_t{1} << 30;
    uint64_t max_entries = 100000;
};

// Unpacks a .tar.gz whose entries all lie in one top folder beside the installed versions, syncs
// it, renames it to versions/<version> and switches the current link to it in one rename. The
// version the link named before is kept for going back; older ones are removed. The package
// must hold bin/<executable_name>; only folders and regular files are accepted. before_switch runs
// once the new version is in place and only the link's switch is left; its failure undoes the
// install.
Status install_package(const InstallLayout& layout, const std::filesystem::path& package, std::string_view version,
                       std::string_view executable_name, const UnpackLimits& limits = {},
                       const std::function<Status()>& before_switch = {});

// The folder for downloaded packages: $XDG_CACHE_HOME (only when absolute) or $HOME/.cache,
// joined with the application identifier and "updates". It need not exist.
Result<std::filesystem::path> update_cache_dir();

}  // namespace velmoran::shell::update
