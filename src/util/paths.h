#pragma once
#include <filesystem>
#include <string>

#include "util/result.h"

namespace velmoran::util {

// The per-user local data folder of the app: $XDG_DATA_HOME (only when absolute) or
// $HOME/.local/share, joined with the application identifier. It need not exist.
Result<std::filesystem::path> app_data_dir();

// The path as text; bytes that are not valid UTF-8 become U+FFFD.
std::string path_to_text(const std::filesystem::path& path);

// Whether this process may read and write the folder and everything in it but `skipped` (a folder not
// made yet is fine): gives the first path it may not use, with the reason.
Status check_usable_tree(const std::filesystem::path& folder, const std::filesystem::path& skipped = {});

// Flushes a file's or a folder's contents to the disk (fsync), so that a rename done after it cannot
// outlive the data it names when the power goes.
Status sync_path(const std::filesystem::path& path, bool directory);

// An advisory lock (flock) on a folder, held until the object goes. Nothing keeps a second process of the
// app off the same folders: processes that write into one take it shared while each writes, or alone to
// clear what the others may still be writing. A folder that cannot be opened gives no lock at all.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // Alone at once, or false while another holds it.
    [[nodiscard]] bool try_alone() const;
    // Wait until it is held, with others or alone (a lock held already changes kind).
    [[nodiscard]] bool wait_shared() const;
    [[nodiscard]] bool wait_alone() const;

private:
    int fd_;
};

}  // namespace velmoran::util
