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

// Flushes a file's or a folder's contents to the disk (fsync), so that a rename done after it cannot
// outlive the data it names when the power goes.
Status sync_path(const std::filesystem::path& path, bool directory);

}  // namespace velmoran::util
