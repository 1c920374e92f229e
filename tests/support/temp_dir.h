/*
 * Gives a test its own folder on disk for the life of one object; copies are ruled out, since two
 * owners would remove the same folder.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace velmoran::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmoran-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have made the folder read-only, which would stop the removal of its contents.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace velmoran::testing
