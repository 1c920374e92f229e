/*
 * Checks the small helpers the app rests on: time stamps, random ids, Unicode white space, UTF-8
 * decoding, cutting text without splitting a letter, and whether the current user can work in a
 * folder tree. Most tests run tables of inputs and expected texts through pure functions. The
 * folder tests build a real tree in a temporary folder and need more machinery: a child process
 * that gives up root, or a thread that keeps changing the tree during the check.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "test_support.h"
#include "util/paths.h"
#include "util/time.h"
#include "util/unicode.h"
#include "util/uuid.h"

namespace velmoran::util {
namespace {

// The fraction grows in groups of three digits: 120000000 ns is written .120 and not .12, and 1000
// ns already needs six digits.
TEST(Rfc3339, FractionHasTheFewestDigitsThatKeepTheNanoseconds) {
    struct Case {
        long nanos;
        const char* text;
    };
    const Case cases[] = {
        {0, "2026-03-01T09:05:07+00:00"},
        {120000000, "2026-03-01T09:05:07.120+00:00"},
        {123456000, "2026-03-01T09:05:07.123456+00:00"},
        {123456789, "2026-03-01T09:05:07.123456789+00:00"},
        {1000, "2026-03-01T09:05:07.000001+00:00"},
        {1, "2026-03-01T09:05:07.000000001+00:00"},
    };
    for (const auto& c : cases) {
        // 1772355907 seconds after 1970 is 2026-03-01 09:05:07 UTC; only the nanoseconds vary
        // between the cases.
        const timespec at{1772355907, c.nanos};
        EXPECT_EQ(rfc3339_utc(at), c.text) << c.nanos;
    }
}

TEST(Rfc3339, NowHasTheCoreForm) {
    const std::regex form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)");
    EXPECT_TRUE(std::regex_match(rfc3339_utc_now(), form));
}

TEST(CompactMillis, CutsTheMilliseconds) {
    // The milliseconds are cut and not rounded: 999999999 ns stays 999 within second 07, where
    // rounding would carry into second 08. Small values are padded to three digits.
    EXPECT_EQ(compact_utc_millis(timespec{1772355907, 999999999}), "20260301-090507-999");
    EXPECT_EQ(compact_utc_millis(timespec{1772355907, 5000000}), "20260301-090507-005");
}

TEST(Uuid, VersionFourLowerCaseAndFresh) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = new_uuid_v4();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // A set drops duplicates, so a repeated id would leave fewer than 200.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(WhiteSpace, TrimAndSplitUseTheUnicodeSet) {
    // NBSP, ideographic space, line separator, NEL; the zero-width space is not White_Space.
    EXPECT_EQ(trim("\u00a0\u3000 a b\t\u2028\u0085"), "a b");
    // Only white space at the ends is removed, and the zero-width space does not count as such.
    EXPECT_EQ(trim("\u200bx\u200b"), "\u200bx\u200b");
    EXPECT_EQ(trim(" \n\t "), "");
    EXPECT_EQ(trim("नमस्ते\u2003"), "नमस्ते");
    // The no-break space splits words as well, and a run such as a space followed by U+2009 yields
    // no empty piece.
    const auto pieces = split_white_space("  one\u00a0two \u2009three\n");
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "one");
    EXPECT_EQ(pieces[1], "two");
    EXPECT_EQ(pieces[2], "three");
    EXPECT_TRUE(split_white_space(" \u3000 ").empty());
}

TEST(Utf8, DecodingRefusesWhatIsNotUtf8) {
    EXPECT_TRUE(is_valid_utf8("क्ष abc"));
    // In order: an overlong form of the slash, a surrogate, a value above U+10FFFF, a sequence cut
    // short, a lone continuation byte, and a byte that UTF-8 does not use.
    for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe0\xa4", "\x80", "\xff"}) {
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;
    }
    EXPECT_EQ(to_valid_utf8("a\xffz"), "a\uFFFDz");
    // What reads as one letter is a consonant and a vowel sign, and so counts as two.
    EXPECT_EQ(count_code_points("कि"), 2u);
}

// The count is in code points and is an upper limit. When the cut would fall inside a letter the
// whole letter is dropped: three code points of "abe" plus an acute would end at the bare e, so
// "ab" is returned. The result can therefore be empty even for a count above zero.
TEST(Unicode, LeadingLettersNeverCutALetterFromItsSigns) {
    const std::vector<std::tuple<std::string, size_t, std::string>> cases = {
        {"abcdef", 4, "abcd"},
        {"abc", 4, "abc"},
        {"", 3, ""},
        {"ab\u00e9z", 3, "ab\u00e9"},         // a precomposed letter is one code point
        {"abe\u0301z", 3, "ab"},              // e and its combining acute stay together
        {"\u0915\u093F\u0924", 1, ""},      // कि: the vowel sign stays with its consonant
        {"\u0915\u093F\u0924", 2, "\u0915\u093F"},
        {"\u0905\u0915\u094D\u0937", 3, "\u0905"},  // अक्ष: no dangling half letter क्
        {"\u0905\u0915\u094D\u0937", 4, "\u0905\u0915\u094D\u0937"},
        {"\u0915\u094D\u200D\u092F", 2, ""},  // a joiner after the virama
    };
    for (const auto& [text, count, expected] : cases) EXPECT_EQ(leading_letters(text, count), expected) << text << " " << count;
}

namespace fs = std::filesystem;

// Serves as both user and group id for the child process, and only when the tests run as root.
constexpr uid_t kNobody = 65534;

// The check as the folder's owner would run it: as root, which may use anything, the test's tree is handed
// to another user who runs the check; otherwise the "foreign" entries are made read-only instead.
std::string usable_for_owner(const fs::path& tree, const std::vector<fs::path>& foreign) {
    // Only root may give files away, so here the foreign entries just lose their write permission,
    // which the check must refuse as well.
    if (geteuid() != 0) {
        for (const auto& path : foreign) {
            fs::permissions(path, fs::is_directory(path) ? fs::perms(0500) : fs::perms(0400));
        }
        auto usable = check_usable_tree(tree, tree / "cache");
        return usable ? "" : usable.error();
    }
    // The temporary folder above the tree changes hands too, or the other user might not get
    // through to it. The iterator does not yield its own starting folder, hence the separate chown
    // after the loop.
    for (const auto& entry : fs::recursive_directory_iterator(tree.parent_path())) {
        EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
    EXPECT_EQ(chown(tree.parent_path().c_str(), kNobody, kNobody), 0);
    // These go back to root after everything was handed over. A folder with 0700 is closed to the
    // other user, while a file with 0644 can be read but not written.
    for (const auto& path : foreign) {
        EXPECT_EQ(chown(path.c_str(), 0, 0), 0);
        fs::permissions(path, fs::is_directory(path) ? fs::perms(0700) : fs::perms(0644));
    }
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return "no pipe";
    const pid_t child = fork();
    // Giving up root cannot be undone, so it happens in a child. The child leaves through _exit,
    // which skips the exit handlers and output buffers it inherited from the test program.
    if (child == 0) {
        close(pipe_fds[0]);
        // The group must go first: once the user id has changed, the process no longer has the
        // right to change its group.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        auto usable = check_usable_tree(tree, tree / "cache");
        const std::string text = usable ? "" : usable.error();
        _exit(write(pipe_fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    // The parent has to close its own writing end, or the read loop below would never see the end
    // of the pipe.
    close(pipe_fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Exit status 0 means the whole message was written. Without this, a child that failed to
    // change user would look like a check that found nothing wrong.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return text;
}

TEST(UsableTree, NamesTheFirstPathThisUserMayNotUse) {
    struct Case {
        const char* name;
        std::vector<const char*> foreign;  // entries of the tree another user owns
        const char* refused;               // the path named, or none
    };
    const std::vector<Case> cases = {
        {"all the user's own", {}, nullptr},
        {"a folder another account made", {"webview/localstorage"}, "webview/localstorage"},
        {"the top folder itself", {"webview"}, "webview"},
        {"a file another account wrote",
         {"webview/localstorage/localstorage.sqlite3"},
         "webview/localstorage/localstorage.sqlite3"},
        {"the skipped folder's own", {"webview/cache", "webview/cache/salt"}, nullptr},
    };
    for (const auto& c : cases) {
        testing::TempDir tmp;
        const fs::path tree = tmp.path() / "webview";
        fs::create_directories(tree / "localstorage");
        fs::create_directories(tree / "cache");
        std::ofstream(tree / "localstorage" / "localstorage.sqlite3") << "stored";
        std::ofstream(tree / "cache" / "salt") << "salt";
        std::vector<fs::path> foreign;
        // The paths of a case start with "webview/", so they are joined to the temporary folder
        // and not to the tree.
        for (const char* path : c.foreign) foreign.push_back(tmp.path() / path);
        const std::string error = usable_for_owner(tree, foreign);
        if (c.refused == nullptr) {
            EXPECT_EQ(error, "") << c.name;
        } else {
            EXPECT_EQ(error, (tmp.path() / c.refused).string() + ": Permission denied") << c.name;
        }
    }
}

TEST(UsableTree, EntriesAnotherProcessRemovesMeanwhileAreNotInTheWay) {
    testing::TempDir tmp;
    const fs::path tree = tmp.path() / "webview";
    fs::create_directories(tree / "storage");
    std::atomic<bool> done{false};
    // Fifty folder names are made and removed over and over, so the check keeps meeting entries
    // that vanish between being listed and being looked at.
    std::thread churn([&] {
        for (int round = 0; !done; ++round) {
            const fs::path folder = tree / "storage" / std::to_string(round % 50);
            std::error_code ec;
            // The error_code forms do not throw for file system errors; an exception leaving the
            // thread would end the whole test program.
            fs::create_directories(folder / "origin", ec);
            std::ofstream(folder / "origin" / "localstorage.sqlite3-wal") << "log";
            fs::remove_all(folder, ec);
        }
    });
    int refused = 0;
    std::string first;
    for (int i = 0; i < 500; ++i) {
        // Counts the refusals but keeps the message of the first one only, for the report at the
        // end.
        if (auto usable = check_usable_tree(tree); !usable && refused++ == 0) first = usable.error();
    }
    // Must come before join(), since the thread loops until it sees the flag.
    done = true;
    churn.join();
    EXPECT_EQ(refused, 0) << first;
}

TEST(UsableTree, AFolderNotMadeYetIsFineAndAFileInItsPlaceIsNot) {
    testing::TempDir tmp;
    EXPECT_TRUE(check_usable_tree(tmp.path() / "webview").ok());
    std::ofstream(tmp.path() / "webview") << "not a folder";
    auto usable = check_usable_tree(tmp.path() / "webview");
    ASSERT_FALSE(usable.ok());
    EXPECT_EQ(usable.error(), (tmp.path() / "webview").string() + ": Not a directory");
}

}  // namespace
}  // namespace velmoran::util
