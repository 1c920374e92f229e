/*
 * Drives install_package against throwaway install trees on disk and checks what it leaves there.
 * A per-user install keeps each version in its own folder under `versions`, and the link `current`
 * names the one in use. The tests build a tar.gz, install it, then compare the link's target and
 * the exact folder listings, so a leftover staging folder or temporary link shows up as an extra
 * name. Refused and interrupted installs must leave the old link and versions as they were.
 */
#include "shell/user_install.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "update_test_support.h"

namespace velmoran::shell::update {
namespace {

namespace fs = std::filesystem;
using velmoran::testing::app_tree;
using velmoran::testing::make_tar_gz;
using velmoran::testing::make_user_install;
using velmoran::testing::open_gzip_writer;
using velmoran::testing::PackageEntry;
using velmoran::testing::read_file;
using velmoran::testing::TempDir;
using velmoran::testing::write_file;

constexpr const char* kExecutable = "velmoran-typing-tutor";

// Sorted, because directory iteration gives no fixed order and callers compare whole lists. Names
// that start with a dot are listed too, which is how leftovers such as `.staging-abcdef` are
// noticed.
std::vector<std::string> folder_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(UserInstallLayout, OnlyTheVersionsLayoutWithItsLinkIsAPerUserInstall) {
    TempDir dir;
    const fs::path root = dir.path() / "app";
    const fs::path executable = make_user_install(root, "0.1.62");
    const InstallLayout layout = detect_layout(executable);
    EXPECT_TRUE(layout.per_user);
    EXPECT_EQ(layout.root, root);
    // The path runs through `current` and not through the version folder, so the same path leads
    // to the new version once the link moves.
    EXPECT_EQ(installed_executable(layout), root / "current" / "bin" / kExecutable);

    // The same tree without its link, a system prefix and a build folder are system installs.
    const fs::path unlinked = dir.path() / "other" / "versions" / "0.1.62" / "bin" / kExecutable;
    write_file(unlinked, "x");
    // A link beside a version folder that does not sit in `versions` is not the layout either.
    const fs::path linked_elsewhere = dir.path() / "linked" / "other" / "0.1.62" / "bin" / kExecutable;
    write_file(linked_elsewhere, "x");
    // The target is relative to the folder that holds the link, so this link does lead to the
    // version folder; the only thing amiss is that the parent is called `other`.
    fs::create_directory_symlink("other/0.1.62", dir.path() / "linked" / "current");
    // For a system install the layout has to hand back the very path it was given. The build path
    // is never created here, so detection has to cope with a path that does not exist.
    for (const fs::path& path : {unlinked, linked_elsewhere, fs::path("/usr/bin") / kExecutable,
                                 dir.path() / "build" / kExecutable}) {
        const InstallLayout system = detect_layout(path);
        EXPECT_FALSE(system.per_user) << path;
        EXPECT_EQ(installed_executable(system), path) << path;
    }
}

// `tar_gz` with the regular-file type bits in each hard link's mode field, as some tar writers store it
// (libarchive's writer keeps only the permissions there). Read back, such a link is a regular file that
// names another one.
std::string with_typed_hard_links(const std::string& tar_gz) {
    // The raw format treats the unzipped stream as one nameless file, which yields the tar's own
    // bytes with its headers intact. Reading it as a tar would give parsed entries, and there
    // would be no header to edit.
    std::string tar;
    archive* reader = archive_read_new();
    archive_read_support_filter_gzip(reader);
    archive_read_support_format_raw(reader);
    archive_read_open_memory(reader, tar_gz.data(), tar_gz.size());
    archive_entry* whole = nullptr;
    if (archive_read_next_header(reader, &whole) == ARCHIVE_OK) {
        char buffer[4096];
        for (la_ssize_t got; (got = archive_read_data(reader, buffer, sizeof buffer)) > 0;)
            tar.append(buffer, got);
    }
    archive_read_free(reader);
    // Walks the tar header by header. A header whose name starts with a NUL is taken as the end,
    // since the archive closes with zero blocks.
    for (size_t at = 0; at + 512 <= tar.size() && tar[at] != '\0';) {
        char* header = tar.data() + at;
        const unsigned long size = std::strtoul(std::string(header + 124, 12).c_str(), nullptr, 8);
        if (header[156] == '1') {
            const unsigned long perms = std::strtoul(std::string(header + 100, 8).c_str(), nullptr, 8);
            // Seven octal digits and a NUL fill the 8-byte field exactly: permissions 0755 become
            // "0100755".
            std::snprintf(header + 100, 8, "%07lo", (perms & 07777) | 0100000);
            // The checksum is defined as the byte sum of the header with its own field read as
            // spaces, so the field is blanked before summing. It has to come after the mode edit,
            // or the reader would reject the header.
            std::memset(header + 148, ' ', 8);
            unsigned sum = 0;
            for (size_t i = 0; i < 512; ++i) sum += static_cast<unsigned char>(header[i]);
            std::snprintf(header + 148, 8, "%06o", sum);  // six digits and a NUL; the space after stays
        }
        // File data is padded to whole 512-byte blocks: a size of 1 skips 512 + 512 bytes, a size
        // of 0 only the header.
        at += 512 + (size + 511) / 512 * 512;
    }
    std::string out;
    archive* writer = open_gzip_writer(out, archive_write_set_format_raw);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, static_cast<la_int64_t>(tar.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, tar.data(), tar.size());
    archive_entry_free(entry);
    // Closing flushes the compressor and writes the gzip trailer, so `out` is complete only after
    // this.
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// Gives each test a per-user install with 0.1.62 running and linked. `layout_` is taken once and
// not refreshed after an install, just as a running app goes on from its old version. `dir_` must
// stay declared before `root_`, whose initializer uses it.
class UserInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        running_ = make_user_install(root_, "0.1.62");
        layout_ = detect_layout(running_);
        ASSERT_TRUE(layout_.per_user);
    }
    // Every call writes the same file, so a new package replaces the one before it.
    fs::path package(const std::vector<PackageEntry>& entries) {
        const fs::path path = dir_.path() / "package.tar.gz";
        write_file(path, make_tar_gz(entries));
        return path;
    }
    // The target as stored in the link, not resolved, so comparing it with "versions/0.1.67" also
    // checks that the link is relative. Throws when `current` is not a link.
    std::string current() const { return fs::read_symlink(root_ / "current").string(); }

    TempDir dir_;
    fs::path root_ = dir_.path() / "app";
    fs::path running_;
    InstallLayout layout_;
};

TEST_F(UserInstallTest, InstallsBesideTheRunningVersionAndSwitchesTheLink) {
    auto done = install_package(layout_, package(app_tree("velmoran-typing-tutor-0.1.67-linux-x86_64", "new")),
                                "0.1.67", kExecutable);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(current(), "versions/0.1.67");
    const fs::path installed = root_ / "current" / "bin" / kExecutable;
    EXPECT_EQ(read_file(installed), "#!/bin/sh\necho new\n");
    EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(fs::status(root_ / "current/share/applications/com.velmoran.typingtutor.desktop").permissions() &
                  fs::perms::all,
              fs::perms(0644));
    // The running version stays for going back; nothing else is left beside them.
    EXPECT_EQ(folder_names(root_ / "versions"), (std::vector<std::string>{"0.1.62", "0.1.67"}));
    EXPECT_EQ(folder_names(root_), (std::vector<std::string>{"current", "versions"}));
    // Still the old text after the switch, so `running_` names the version folder itself and not
    // the way through `current`.
    EXPECT_EQ(read_file(running_), "#!/bin/sh\necho 0.1.62\n");

    // The next update keeps the one it replaces and the running one; older versions and
    // leftovers of an interrupted install go.
    fs::create_directories(root_ / "versions" / "0.1.60");
    fs::create_directories(root_ / "versions" / ".staging-abcdef");
    // At this point 0.1.62 is running and 0.1.67 is linked, so both stay, while 0.1.60 is neither
    // and goes. The top folder's name, here "top", need not mention the version.
    done = install_package(layout_, package(app_tree("top", "newer")), "0.1.68", kExecutable);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(current(), "versions/0.1.68");
    EXPECT_EQ(folder_names(root_ / "versions"), (std::vector<std::string>{"0.1.62", "0.1.67", "0.1.68"}));
}

// The old folder must be replaced as a whole: unpacking over it would let `stale` survive inside
// the new version.
TEST_F(UserInstallTest, ALeftoverFolderOfTheSameVersionIsReplaced) {
    write_file(root_ / "versions" / "0.1.67" / "stale", "from an interrupted install");
    auto done = install_package(layout_, package(app_tree("top", "new")), "0.1.67", kExecutable);
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_FALSE(fs::exists(root_ / "versions" / "0.1.67" / "stale"));
    EXPECT_EQ(read_file(root_ / "current" / "bin" / kExecutable), "#!/bin/sh\necho new\n");
}

TEST_F(UserInstallTest, ABadPackageInstallsNothing) {
    const std::string problem = "The update package cannot be installed: ";
    // A good tree with the extra entries after it, so the extra entry is the only reason for a
    // refusal.
    auto tree = [](std::vector<PackageEntry> extra) {
        auto entries = app_tree("top", "new");
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    UnpackLimits three_entries;
    // Applied to an otherwise good package, so app_tree has to yield at least four entries for the
    // case to fail.
    three_entries.max_entries = 3;
    struct Case {
        std::string name;
        std::vector<PackageEntry> entries;
        std::string error;
        UnpackLimits limits = {};
        bool typed_hard_links = false;
    };
    // Both forms of hard link must give the same message, whether the entry reads as a link or as
    // a regular file that names another. A missing executable and one with mode 0644 share a
    // message too.
    const std::vector<Case> cases = {
        {"a path leaving the folder", tree({{"top/../../evil", "x"}}), problem + "an entry's path leaves its folder"},
        {"an absolute path", tree({{"/tmp/evil", "x"}}), problem + "an entry has an absolute or empty path"},
        {"two top folders", tree({{"other/file", "x"}}), problem + "its entries do not share one top folder"},
        {"a file at the top", {{"velmoran-typing-tutor", "x", AE_IFREG, 0755}},
         problem + "\"velmoran-typing-tutor\" is neither a folder nor a file"},
        {"a symbolic link", tree({{"top/lib", "/etc", AE_IFLNK, 0777}}), problem + "\"top/lib\" is neither a folder nor a file"},
        {"a hard link", tree({{"top/bin/copy", "", AE_IFREG, 0755, "top/bin/velmoran-typing-tutor"}}),
         problem + "\"top/bin/copy\" is neither a folder nor a file"},
        {"a hard link typed as a file",
         tree({{"top/bin/copy", "", AE_IFREG, 0755, "top/bin/velmoran-typing-tutor"}}),
         problem + "\"top/bin/copy\" is neither a folder nor a file",
         {},
         true},
        {"a device", tree({{"top/dev", "", AE_IFCHR, 0600}}), problem + "\"top/dev\" is neither a folder nor a file"},
        {"no executable", {{"top/share/readme", "x"}}, problem + "it holds no bin/velmoran-typing-tutor"},
        {"an executable that cannot run", {{"top/bin/velmoran-typing-tutor", "x", AE_IFREG, 0644}},
         problem + "it holds no bin/velmoran-typing-tutor"},
        {"empty", {}, problem + "it is empty"},
        {"more entries than the limit", app_tree("top", "new"), problem + "it holds too many entries",
         three_entries},
    };
    // The cases share one install tree, so a case that leaves something behind also upsets those
    // after it.
    for (const Case& c : cases) {
        const fs::path path = package(c.entries);
        if (c.typed_hard_links) write_file(path, with_typed_hard_links(read_file(path)));
        auto done = install_package(layout_, path, "0.1.67", kExecutable, c.limits);
        ASSERT_FALSE(done.ok()) << c.name;
        EXPECT_EQ(done.error(), c.error) << c.name;
        EXPECT_EQ(current(), "versions/0.1.62") << c.name;
        // An exact listing, so it catches a staging folder left behind as well as a file that
        // landed directly in `versions`.
        EXPECT_EQ(folder_names(root_ / "versions"), std::vector<std::string>{"0.1.62"}) << c.name;
        EXPECT_FALSE(fs::exists(dir_.path() / "evil") || fs::exists("/tmp/evil")) << c.name;
    }

    // Sixty bytes cut the gzip stream short. Only the start of the message is compared, because
    // more text may follow it.
    write_file(dir_.path() / "package.tar.gz", make_tar_gz(app_tree("top", "new")).substr(0, 60));
    auto done = install_package(layout_, dir_.path() / "package.tar.gz", "0.1.67", kExecutable);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().starts_with(problem + "the package is damaged")) << done.error();
    EXPECT_EQ(current(), "versions/0.1.62");

    UnpackLimits small;
    // The script alone is 44 bytes, well over 10. The message counts in whole MiB, so a limit of
    // 10 bytes reads as 0.
    small.max_bytes = 10;
    done = install_package(layout_, package(app_tree("top", "a longer text than ten bytes")), "0.1.67", kExecutable,
                           small);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), problem + "its files are larger than the limit of 0 MiB");
    EXPECT_EQ(folder_names(root_ / "versions"), std::vector<std::string>{"0.1.62"});

    // The version becomes a folder name under `versions`. The first three would name that folder
    // or its parent, "../x" leaves it, and a leading dot is the form staging folders use.
    for (const char* version : {"", ".", "..", "../x", ".hidden"}) {
        done = install_package(layout_, package(app_tree("top", "new")), version, kExecutable);
        ASSERT_FALSE(done.ok()) << version;
        EXPECT_EQ(current(), "versions/0.1.62");
    }
}

// A power cut during an install leaves its staging folder and maybe its new link: on a nearly full disk
// they failed every later attempt, so each attempt clears them, whatever its outcome.
TEST_F(UserInstallTest, AnInterruptedInstallsLeftoversGoWithTheNextAttempt) {
    struct Case {
        std::string name;
        std::vector<PackageEntry> entries;
        std::string link;
        std::vector<std::string> versions;
    };
    // The bad package has to come first, because the good one moves the link to 0.1.67 for
    // whatever follows.
    const std::vector<Case> cases = {
        {"a bad package", {{"top/../../evil", "x"}}, "versions/0.1.62", {"0.1.62"}},
        {"a good package", app_tree("top", "new"), "versions/0.1.67", {"0.1.62", "0.1.67"}},
    };
    for (const Case& c : cases) {
        write_file(root_ / "versions" / ".staging-abcdef" / "bin" / "big", "half unpacked");
        // Creating a link throws if the name is taken, so the second round also depends on the
        // first having cleared it. In the first round the link points at a version that does not
        // exist.
        fs::create_symlink("versions/0.1.67", root_ / ".current-abcdef");
        (void)install_package(layout_, package(c.entries), "0.1.67", kExecutable);
        EXPECT_EQ(current(), c.link) << c.name;
        EXPECT_EQ(folder_names(root_), (std::vector<std::string>{"current", "versions"})) << c.name;
        EXPECT_EQ(folder_names(root_ / "versions"), c.versions) << c.name;
    }
}

// A step that fails once the new version is in its folder: the version stayed behind, unused, until a
// later install cleared it.
TEST_F(UserInstallTest, AnInstallStoppedBeforeItsSwitchLeavesNoNewVersion) {
    int asked = 0;
    // The last argument is a step run before the link is switched. When it fails, its message
    // comes back unchanged, without the package prefix.
    auto done = install_package(layout_, package(app_tree("top", "new")), "0.1.67", kExecutable, {}, [&]() -> Status {
        ++asked;
        return fail("no backup");
    });
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "no backup");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(current(), "versions/0.1.62");
    EXPECT_EQ(folder_names(root_ / "versions"), (std::vector<std::string>{"0.1.62"}));
    EXPECT_EQ(folder_names(root_), (std::vector<std::string>{"current", "versions"}));

    // A link that cannot be replaced (a folder in its place), after the step before the switch went well.
    fs::remove(root_ / "current");
    // With `bin` inside, the folder is not empty, so a plain remove cannot clear it out of the way
    // either.
    fs::create_directories(root_ / "current" / "bin");
    done = install_package(layout_, package(app_tree("top", "new")), "0.1.67", kExecutable, {}, [&]() -> Status {
        ++asked;
        return {};
    });
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().starts_with("Failed to switch ")) << done.error();
    // The count carries on from the first install, so 2 means the step ran once more and the
    // failure came after it.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(folder_names(root_ / "versions"), (std::vector<std::string>{"0.1.62"}));
    EXPECT_EQ(folder_names(root_), (std::vector<std::string>{"current", "versions"}));
}

TEST_F(UserInstallTest, TwoProcessesInstallingAtOnceEachInstallAWholeVersion) {
    // Two windows of the app told to update at the same moment: each one's staging folder looked like the
    // other's leftover.
    std::vector<PackageEntry> entries = app_tree("top", "new");
    // 400 files of 20,000 bytes, 8 MB in all, make unpacking long enough for the two installs to
    // overlap.
    for (int i = 0; i < 400; ++i) {
        entries.push_back({"top/share/data/f" + std::to_string(i), std::string(20000, 'x')});
    }
    const fs::path path = package(entries);
    Status other = fail("not run");
    // Both installs run in one process, so whatever keeps them apart must also work between
    // threads; a lock owned by the process as a whole would not.
    std::thread installing([&] { other = install_package(layout_, path, "0.1.68", kExecutable); });
    const Status installed = install_package(layout_, path, "0.1.67", kExecutable);
    // The join comes before any ASSERT: a failed one returns at once, and destroying a thread not
    // yet joined ends the program. It also makes `other` ready to read.
    installing.join();
    ASSERT_TRUE(installed.ok()) << installed.error();
    ASSERT_TRUE(other.ok()) << other.error();
    // Either install may finish last, so the link's target is left unchecked, but both versions
    // must be there whole.
    for (const char* version : {"0.1.67", "0.1.68"}) {
        size_t files = 0;
        for (const auto& item : fs::recursive_directory_iterator(root_ / "versions" / version)) {
            files += item.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(files, entries.size() - 2) << version;  // all but the two folders
    }
    EXPECT_EQ(folder_names(root_), (std::vector<std::string>{"current", "versions"}));
}

TEST_F(UserInstallTest, ASystemInstallIsLeftToThePackageManager) {
    // Filled in by hand, with `per_user` left at its default, so the refusal does not depend on
    // detect_layout.
    InstallLayout system;
    system.executable = "/usr/bin/velmoran-typing-tutor";
    auto done = install_package(system, package(app_tree("top", "new")), "0.1.67", kExecutable);
    ASSERT_FALSE(done.ok());
    EXPECT_EQ(done.error(), "This installation is updated by the system's package manager");
}

}  // namespace
}  // namespace velmoran::shell::update
