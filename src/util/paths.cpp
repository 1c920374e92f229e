/*
 * Locates the app's data folder, checks that a folder tree can be read and written, flushes paths
 * to disk and locks folders between processes. Failures travel back as Status or Result values
 * that carry the cause, while the lock methods answer with a plain bool. A FolderLock opens its
 * folder once; its three lock methods then act on that single descriptor through take(), and
 * closing it releases the lock.
 */
#include "util/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/build_config.h"
#include "util/unicode.h"

namespace velmoran::util {

Result<std::filesystem::path> app_data_dir() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME is not absolute either, so it falls through to HOME.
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

Status check_usable_tree(const std::filesystem::path& folder, const std::filesystem::path& skipped) {
    namespace fs = std::filesystem;
    const auto refuse = [](const fs::path& path, int error) {
        return fail(path_to_text(path) + ": " + std::strerror(error));
    };
    // A folder needs search permission too, or its entries could not be reached. Links, sockets
    // and other kinds pass without a call to access(), so errno has meaning only after a false
    // answer.
    const auto usable = [](const fs::path& path, fs::file_type type) {
        if (type == fs::file_type::directory) return ::access(path.c_str(), R_OK | W_OK | X_OK) == 0;
        return type != fs::file_type::regular || ::access(path.c_str(), R_OK | W_OK) == 0;
    };
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    // Tested before ec, because a missing folder can set ec as well.
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) return refuse(folder, ec.value());
    if (!fs::is_directory(status)) return refuse(folder, ENOTDIR);
    if (!usable(folder, status.type())) return refuse(folder, errno);
    // Each folder is judged before the walk goes into it; links are left to what they point at. Another
    // process of the app may remove entries meanwhile: what is gone is no longer in the way.
    fs::recursive_directory_iterator entry(folder, ec);
    for (; !ec && entry != fs::recursive_directory_iterator(); entry.increment(ec)) {
        // Neither the skipped folder nor anything below it is judged.
        if (!skipped.empty() && entry->path() == skipped) {
            entry.disable_recursion_pending();
            continue;
        }
        std::error_code type_ec;
        const fs::file_type type = entry->symlink_status(type_ec).type();
        if (!type_ec && !usable(entry->path(), type) && errno != ENOENT) return refuse(entry->path(), errno);
    }
    if (ec && ec != std::errc::no_such_file_or_directory) return refuse(folder, ec.value());
    return {};
}

Status sync_path(const std::filesystem::path& path, bool directory) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0) return fail("Failed to open " + path.string() + ": " + std::strerror(errno));
    const bool synced = ::fsync(fd) == 0;
    // Taken before close(), which may overwrite errno.
    const std::string cause = synced ? std::string() : std::strerror(errno);
    ::close(fd);
    if (!synced) return fail("Failed to sync " + path.string() + ": " + cause);
    return {};
}

// O_CLOEXEC keeps a program started later from inheriting the descriptor, which would hold the
// lock beyond this object's life.
FolderLock::FolderLock(const std::filesystem::path& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

// A signal can interrupt a waiting flock, so EINTR means asking again. With LOCK_NB a lock held
// elsewhere fails at once and gives false, as other errors do.
bool take(int fd, int operation) {
    if (fd < 0) return false;
    int taken = 0;
    do {
        taken = ::flock(fd, operation);
    } while (taken != 0 && errno == EINTR);
    return taken == 0;
}

}  // namespace

bool FolderLock::try_alone() const { return take(fd_, LOCK_EX | LOCK_NB); }
bool FolderLock::wait_shared() const { return take(fd_, LOCK_SH); }
bool FolderLock::wait_alone() const { return take(fd_, LOCK_EX); }

}  // namespace velmoran::util
