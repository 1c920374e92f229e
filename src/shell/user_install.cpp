/*
 * Turns a downloaded package into the version the app starts next, and finds out whether the
 * running copy may be changed this way at all. The layout is read from the executable's own path;
 * installing then unpacks into a staging folder, syncs it, renames it into place, runs the
 * caller's last step and renames a new link over the old one. Each step relies on the one before
 * being on disk, and the link moves last, so a failure before that leaves the old version
 * starting. Errors travel back as Status or Result values, while clean-up ignores its own.
 */
#include "shell/user_install.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <algorithm>
#include <set>
#include <vector>

#include "util/build_config.h"
#include "util/paths.h"

namespace velmoran::shell::update {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";
constexpr const char* kVersionsDir = "versions";
constexpr const char* kCurrentLink = "current";

// Call it straight after the failing call, as a later library call may overwrite errno.
std::string errno_text() { return std::strerror(errno); }

// The entry's path inside the package's one top folder; fails on anything that could leave the
// folder it is unpacked into.
Result<std::string> inner_path(std::string_view name, std::string& top) {
    while (name.starts_with("./")) name.remove_prefix(2);
    // A bare "./" entry ends here too, since stripping the prefix leaves nothing.
    if (name.empty() || name.front() == '/') return fail("an entry has an absolute or empty path");
    std::vector<std::string_view> parts;
    while (!name.empty()) {
        const size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (part == "." || part == "..") return fail("an entry's path leaves its folder");
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        name.remove_prefix(slash + 1);
    }
    if (parts.empty()) return fail("an entry has an empty path");
    // The first entry fixes the top folder for the whole package: "app-2/bin/app" sets top to
    // "app-2" and yields "bin/app". A later "other/x" then fails, and "app-2/" itself yields an
    // empty string.
    if (top.empty()) top = std::string(parts.front());
    if (parts.front() != top) return fail("its entries do not share one top folder");
    std::string rest;
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!rest.empty()) rest += '/';
        rest += parts[i];
    }
    return rest;
}

// Owns the libarchive handle, so each early return in unpack frees it. The handle can be null when
// allocation fails, which unpack checks first.
struct ArchiveReader {
    archive* handle = archive_read_new();
    ~ArchiveReader() { archive_read_free(handle); }
};

// Writes the data of the entry whose header was read last, so it must run before the next header
// is read. A failure leaves a partial file behind, which goes when install_package removes the
// staging folder.
Status write_file(archive* reader, const fs::path& target, bool executable, uint64_t& unpacked,
                  const UnpackLimits& limits) {
    std::error_code error;
    // An archive may list a file without listing its folders first.
    fs::create_directories(target.parent_path(), error);
    if (error) return fail("Failed to create " + target.parent_path().string() + ": " + error.message());
    // O_EXCL makes a second entry with the same path fail instead of overwriting the first, and it
    // does not follow a link at that name.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0755 : 0644);
    if (fd < 0) return fail("Failed to create " + target.string() + ": " + errno_text());
    Status done;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            done = fail(std::string("the package is damaged: ") + archive_error_string(reader));
            break;
        }
        // The count is shared by all entries, so the limit holds for the package as a whole. It is
        // tested before the block is written, so no more than max_bytes reach the disk.
        unpacked += static_cast<uint64_t>(got);
        if (unpacked > limits.max_bytes) {
            done = fail("its files are larger than the limit of " + std::to_string(limits.max_bytes >> 20) + " MiB");
            break;
        }
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next round
        // starts at offset 40000 with 25536 left.
        for (la_ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(fd, buffer + written, static_cast<size_t>(got - written));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                done = fail("Failed to write " + target.string() + ": " + errno_text());
                break;
            }
            written += n;
        }
        // The break inside the write loop leaves only that loop; this one ends the reading as
        // well.
        if (!done) break;
    }
    // The contents must be on disk before the folder gets its final name, or a power cut could
    // leave a version with incomplete files.
    if (done && ::fsync(fd) != 0) done = fail("Failed to sync " + target.string() + ": " + errno_text());
    ::close(fd);
    return done;
}

Status unpack(const fs::path& package, const fs::path& into, const UnpackLimits& limits) {
    ArchiveReader reader;
    if (reader.handle == nullptr) return fail("Failed to set up the package reader");
    archive_read_support_filter_gzip(reader.handle);
    archive_read_support_format_tar(reader.handle);
    const std::string problem = "The update package cannot be installed: ";
    if (archive_read_open_filename(reader.handle, package.c_str(), size_t{64} * 1024) != ARCHIVE_OK) {
        return fail(problem + "the package is damaged: " + archive_error_string(reader.handle));
    }
    std::string top;
    uint64_t unpacked = 0;
    uint64_t entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.handle, &entry);
        if (status == ARCHIVE_EOF) break;
        // Anything but ARCHIVE_OK stops the install, even a warning that libarchive could read
        // past.
        if (status != ARCHIVE_OK) {
            return fail(problem + "the package is damaged: " + archive_error_string(reader.handle));
        }
        // Folders count as well as files: with a limit of 100000, entry 100001 fails.
        if (++entries > limits.max_entries) return fail(problem + "it holds too many entries");
        const char* name = archive_entry_pathname(entry);
        auto rest = inner_path(name != nullptr ? name : "", top);
        if (!rest) return fail(problem + rest.error());
        const mode_t type = archive_entry_filetype(entry);
        const fs::path target = rest->empty() ? into : into / *rest;
        if (type == AE_IFDIR) {
            std::error_code error;
            fs::create_directories(target, error);
            if (error) return fail("Failed to create " + target.string() + ": " + error.message());
            continue;
        }
        // A hard link can carry the type of a regular file, so it is tested separately. An empty
        // rest here means the top folder's name belongs to a file.
        if (type != AE_IFREG || archive_entry_hardlink(entry) != nullptr || rest->empty()) {
            return fail(problem + "\"" + std::string(name) + "\" is neither a folder nor a file");
        }
        // Only the question "executable or not" survives from the package's mode: 0700 is created
        // as 0755 and 0600 as 0644, less what the umask takes away.
        const bool executable = (archive_entry_perm(entry) & 0111) != 0;
        if (auto written = write_file(reader.handle, target, executable, unpacked, limits); !written) {
            // write_file starts disk errors with "Failed" and package errors without it; only the
            // latter get the package prefix. Rewording its messages changes what is shown here.
            return fail(written.error().starts_with("Failed") ? written.error() : problem + written.error());
        }
    }
    if (top.empty()) return fail(problem + "it is empty");
    return {};
}

// Every folder of the tree, deepest first, then the tree itself: synced after the files.
Status sync_tree(const fs::path& root) {
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) folders.push_back(it->path());
    }
    if (error) return fail("Failed to read " + root.string() + ": " + error.message());
    // The iterator gives a folder before its contents, so the reversed list has children first:
    // share, share/icons becomes share/icons, share.
    std::reverse(folders.begin(), folders.end());
    for (const fs::path& folder : folders) VEL_TRY(util::sync_path(folder, true));
    return util::sync_path(root, true);
}

// For a link to "versions/1.2.0" this gives "1.2.0"; a missing link, or something that is no link,
// gives an empty string.
std::string link_target_name(const fs::path& link) {
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    return error ? std::string() : target.filename().string();
}

// A path that is already gone is no error, and a symbolic link is removed itself, not the folder
// it points to.
void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// The matches are collected first and removed afterwards, so the folder does not change while it
// is being read.
void remove_leftovers(const fs::path& folder, std::string_view prefix) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        if (item.path().filename().string().starts_with(prefix)) found.push_back(item.path());
    }
    for (const fs::path& path : found) remove_quietly(path);
}

}  // namespace

Result<fs::path> own_executable() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    if (error) return fail("the app's own executable cannot be found: " + error.message());
    std::string text = path.string();
    if (text.ends_with(kDeletedSuffix)) text.resize(text.size() - kDeletedSuffix.size());
    return fs::path(text);
}

// For /home/u/app/versions/1.2.0/bin/app the root is /home/u/app. The path must be the resolved
// one, as /proc/self/exe gives it: root/current/bin/app has no "versions" at the expected level
// and counts as a system install.
InstallLayout detect_layout(const fs::path& executable) {
    InstallLayout layout;
    layout.executable = executable;
    const fs::path version_dir = executable.parent_path().parent_path();
    const fs::path versions = version_dir.parent_path();
    if (executable.parent_path().filename() != "bin" || versions.filename() != kVersionsDir) return layout;
    std::error_code error;
    const fs::path root = versions.parent_path();
    if (!fs::is_symlink(root / kCurrentLink, error)) return layout;
    layout.per_user = true;
    layout.root = root;
    return layout;
}

fs::path installed_executable(const InstallLayout& layout) {
    if (!layout.per_user) return layout.executable;
    return layout.root / kCurrentLink / "bin" / layout.executable.filename();
}

Status install_package(const InstallLayout& layout, const fs::path& package, std::string_view version,
                       std::string_view executable_name, const UnpackLimits& limits,
                       const std::function<Status()>& before_switch) {
    // Comes before any disk access, because detect_layout leaves root empty for a system install.
    if (!layout.per_user) return fail("This installation is updated by the system's package manager");
    const fs::path versions = layout.root / kVersionsDir;
    const fs::path current = layout.root / kCurrentLink;
    const std::string name(version);
    // The version becomes one folder name directly under versions/. Refusing a leading dot also
    // keeps it from starting with ".staging-", which the next install would clear away.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || name.front() == '.') {
        return fail("The update's version \"" + name + "\" cannot name a folder");
    }
    // Another process of the app may be installing at the same moment (two windows told to update): its
    // staging folder and link would look like leftovers, and the link read before it ends would keep the
    // wrong versions. One install at a time.
    const util::FolderLock installing(versions);
    (void)installing.wait_alone();
    const std::string previous = link_target_name(current);
    const fs::path final_dir = versions / name;

    // An install cut short (a power cut) leaves its staging folder, and maybe its new link, behind. On a
    // nearly full disk they would fail every later attempt for want of room, so each attempt clears them.
    remove_leftovers(versions, ".staging-");
    remove_leftovers(layout.root, ".current-");

    // Staging lies inside versions/ so that the later rename stays on one file system and moves
    // the whole tree in one step.
    std::string staging_template = (versions / ".staging-XXXXXX").string();
    if (::mkdtemp(staging_template.data()) == nullptr) {
        return fail("Failed to create a folder in " + versions.string() + ": " + errno_text());
    }
    // mkdtemp creates the folder with mode 0700, and this same folder becomes the version's
    // folder, so its mode is widened.
    const fs::path staging = staging_template;
    ::chmod(staging.c_str(), 0755);
    // These two tell the clean-up below how far the install got, whichever return ended the
    // lambda.
    bool moved = false;
    bool switched = false;
    auto installed = [&]() -> Status {
        VEL_TRY(unpack(package, staging, limits));
        const fs::path binary = staging / "bin" / std::string(executable_name);
        struct stat info {};
        // lstat looks at the entry itself, so a link would not pass as the executable.
        if (::lstat(binary.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0100) == 0) {
            return fail("The update package cannot be installed: it holds no bin/" + std::string(executable_name));
        }
        VEL_TRY(sync_tree(staging));
        std::error_code error;
        // When the link already names this version, the install succeeds without a rename or
        // before_switch, and the fresh staging copy is thrown away.
        if (fs::exists(fs::symlink_status(final_dir, error))) {
            // The same version installed before and never started: the new copy takes its place,
            // unless the link already names it.
            if (previous == name) return {};
            fs::remove_all(final_dir, error);
            if (error) return fail("Failed to remove " + final_dir.string() + ": " + error.message());
        }
        if (::rename(staging.c_str(), final_dir.c_str()) != 0) {
            return fail("Failed to move the new version into " + final_dir.string() + ": " + errno_text());
        }
        moved = true;
        // The folder's new name must be on disk before a link can point to it.
        VEL_TRY(util::sync_path(versions, true));
        // The link is switched in one rename, so a start at any moment finds one whole version.
        std::string link_template = (layout.root / ".current-XXXXXX").string();
        // mkstemp only finds a free name: symlink fails on a name that exists, so the file is
        // removed again first.
        const int fd = ::mkstemp(link_template.data());
        if (fd < 0) return fail("Failed to create a file in " + layout.root.string() + ": " + errno_text());
        ::close(fd);
        ::unlink(link_template.c_str());
        // The target is relative, so the link still works if the whole root folder is moved.
        const std::string relative = std::string(kVersionsDir) + "/" + name;
        if (::symlink(relative.c_str(), link_template.c_str()) != 0) {
            return fail("Failed to create the link " + link_template + ": " + errno_text());
        }
        // Only now, with nothing left to fail but the switch itself: an install that cannot go through
        // must not run it (the database's backup would push out an older one each time).
        if (before_switch) {
            if (Status ready = before_switch(); !ready) {
                ::unlink(link_template.c_str());
                // Returning here leaves moved true and switched false, so the new version's folder
                // is removed below.
                return ready;
            }
        }
        if (::rename(link_template.c_str(), current.c_str()) != 0) {
            // The text is taken before unlink, which may change errno.
            const std::string cause = errno_text();
            ::unlink(link_template.c_str());
            return fail("Failed to switch " + current.string() + ": " + cause);
        }
        // Set before the sync: should that fail, the clean-up must not delete the folder the link
        // now names.
        switched = true;
        return util::sync_path(layout.root, true);
    }();
    // After a successful rename this path no longer exists and the call does nothing.
    remove_quietly(staging);
    // A version the link never named would stay until some later install cleared it.
    if (!installed && moved && !switched) remove_quietly(final_dir);
    // A failed install returns here, before any older version is pruned.
    VEL_TRY(std::move(installed));

    // Keep the new version, the one it replaces and the one running now; the rest go.
    const std::set<std::string> keep{name, previous, layout.executable.parent_path().parent_path().filename()};
    std::vector<fs::path> old;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(versions, error)) {
        if (!keep.contains(item.path().filename().string())) old.push_back(item.path());
    }
    for (const fs::path& path : old) remove_quietly(path);
    return {};
}

Result<fs::path> update_cache_dir() {
    fs::path base;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // An empty or relative XDG_CACHE_HOME counts as unset and falls through to HOME.
    if (xdg != nullptr && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || !fs::path(home).is_absolute()) {
            return fail("neither XDG_CACHE_HOME nor HOME names an absolute folder");
        }
        base = fs::path(home) / ".cache";
    }
    return base / build::kIdentifier / "updates";
}

}  // namespace velmoran::shell::update
