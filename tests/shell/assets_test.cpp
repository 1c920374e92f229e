/*
 * Checks how the interface files built into the program are unpacked and served, and what
 * configuration the app starts with. One group of tests reads the real embedded table and compares
 * it with the build directory on disk, so that directory must exist when the tests run. The lookup
 * tests use small tables built by a fixture, which compresses its own bodies and hands out a table
 * of pointers into its storage. The rest pin the text of the security policy and the values of the
 * app context.
 */
#include "shell/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "shell/app_config.h"
#include "util/build_config.h"

namespace velmoran::shell {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `size` goes in as the capacity of `out` and comes back as the number of bytes written, so the
// buffer is cut to that length before it is returned.
std::string brotli(const std::string& text) {
    size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const uint8_t*>(text.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

// A small table of its own, so the lookup rules are checked against known contents.
class FixtureTable {
public:
    // Works in two passes. All bodies go into stored_ first, and pointers are taken only once it
    // has stopped growing, because a reallocation would move the strings and leave earlier
    // pointers dangling. Without `with_index` the table has no page to fall back on.
    explicit FixtureTable(std::vector<std::pair<std::string, std::string>> files, bool with_index = true,
                          std::vector<const char*> hashes = {"'sha256-AAAA'"}) {
        if (with_index) files.emplace_back("/index.html", "<p>page</p>");
        for (auto& [path, body] : files) {
            // The body "<corrupt>" is a marker: these nine raw bytes are stored in its place,
            // giving an entry that exists but does not unpack.
            stored_.push_back(
                {path, body == "<corrupt>" ? std::string("\x1b\xff\xff\xff junk", 9) : brotli(body)});
        }
        for (const auto& [path, packed] : stored_) {
            entries_.push_back(
                {path.c_str(), reinterpret_cast<const unsigned char*>(packed.data()), packed.size()});
        }
        hashes_ = std::move(hashes);
        // The table holds bare pointers into the three vectors, so it is valid only while the
        // fixture lives and the vectors stay unchanged.
        table_ = AssetTable{entries_.data(), entries_.size(), hashes_.data(), hashes_.size()};
    }
    const AssetTable& table() const { return table_; }

private:
    std::vector<std::pair<std::string, std::string>> stored_;
    std::vector<EmbeddedAsset> entries_;
    std::vector<const char*> hashes_;
    AssetTable table_{};
};

// Checks both directions: each embedded entry must unpack to the bytes of its file, and the two
// sets of paths must be equal, so a file missing from the table fails as surely as a stale entry
// left in it.
TEST(EmbeddedAssets, EveryEntryUnpacksToTheInterfaceBuild) {
    const fs::path dist = VELMORAN_UI_DIST;
    const AssetTable& table = embedded_assets();
    std::set<std::string> on_disk;
    for (const auto& item : fs::recursive_directory_iterator(dist)) {
        // Directories are skipped. Keys get a leading slash and forward slashes to match the form
        // of the embedded paths, such as "/index.html".
        if (item.is_regular_file())
            on_disk.insert("/" + item.path().lexically_relative(dist).generic_string());
    }
    std::set<std::string> embedded;
    for (size_t i = 0; i < table.count; ++i) {
        const EmbeddedAsset& asset = table.entries[i];
        embedded.insert(asset.path);
        auto body = decompress(asset);
        ASSERT_TRUE(body.ok()) << asset.path << ": " << body.error();
        // The leading slash is dropped because joining an absolute path to `dist` would discard
        // `dist`.
        EXPECT_EQ(*body, read_file(dist / std::string(asset.path).substr(1))) << asset.path;
    }
    EXPECT_EQ(embedded, on_disk);
    EXPECT_TRUE(embedded.contains("/index.html"));
}

TEST(EmbeddedAssets, PageCarriesThePolicyWithOneHashPerScript) {
    auto page = serve(embedded_assets(), "/");
    ASSERT_TRUE(page.ok()) << page.error();
    ASSERT_TRUE(page->content_security_policy.has_value());
    const std::string& policy = *page->content_security_policy;
    size_t scripts = 0;
    for (const auto& item : fs::recursive_directory_iterator(VELMORAN_UI_DIST)) {
        if (item.path().extension() == ".js") ++scripts;
    }
    size_t hashes = 0;
    for (size_t at = policy.find("'sha256-"); at != std::string::npos; at = policy.find("'sha256-", at + 1)) {
        // The opening "'sha256-" takes 8 characters, the base64 of a 32-byte digest 44 and the
        // closing quote 1, which makes 53. The search for that quote starts at `at + 8`, past the
        // opening one.
        EXPECT_EQ(policy.find('\'', at + 8) - at + 1, 53u) << "a hash source is 53 characters";
        ++hashes;
    }
    EXPECT_EQ(hashes, scripts);
    EXPECT_EQ(policy.find("nonce"), std::string::npos);
}

// Each case pairs a request with the entry that must answer it. "/about" finds "/about.html",
// "/docs" finds the index inside its directory, and "%20" is decoded before the lookup. Whatever
// matches nothing gets the main page, even a missing script or a bad escape such as "/%zz", so an
// unknown address never fails while an index exists.
TEST(AssetLookup, FollowsTheFallbackOrder) {
    FixtureTable fixture({{"/about.html", "about"},
                          {"/docs/index.html", "docs"},
                          {"/a b.txt", "spaced"},
                          {"/logo.png", "png"},
                          {"/broken.js", "<corrupt>"},
                          {"/broken.js.html", "after broken"}});
    struct Case {
        const char* request;
        const char* entry;
    };
    const Case cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/lessons", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/about", "/about.html"},
        {"/about/", "/about.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/a%20b.txt", "/a b.txt"},
        {"/logo.png", "/logo.png"},
        {"/logo.png//", "/index.html"},
        {"/%zz", "/index.html"},
        // An entry that does not unpack counts as missing; the next candidate answers.
        {"/broken.js", "/broken.js.html"},
    };
    for (const Case& c : cases) {
        auto response = serve(fixture.table(), c.request);
        ASSERT_TRUE(response.ok()) << c.request << ": " << response.error();
        // `path` is the entry that answered, not the request, which is what makes the fallback
        // visible here.
        EXPECT_EQ(response->path, c.entry) << c.request;
    }
}

// Only the HTML reply carries a policy; images, scripts and styles are sent without one.
TEST(AssetLookup, ContentTypeAndPolicyByKind) {
    FixtureTable fixture(
        {{"/logo.png", "png"}, {"/app.js", "js"}, {"/style.css", "css"}, {"/icons.svg", "svg"}});
    struct Case {
        const char* request;
        const char* type;
        bool policy;
    };
    const Case cases[] = {{"/", "text/html", true},
                          {"/logo.png", "image/png", false},
                          {"/app.js", "text/javascript", false},
                          {"/style.css", "text/css", false},
                          {"/icons.svg", "image/svg+xml", false}};
    for (const Case& c : cases) {
        auto response = serve(fixture.table(), c.request);
        ASSERT_TRUE(response.ok()) << c.request;
        EXPECT_EQ(response->content_type, c.type) << c.request;
        EXPECT_EQ(response->content_security_policy.has_value(), c.policy) << c.request;
    }
    // The fixture's single hash must appear at the very end, since script-src is the last
    // directive.
    EXPECT_EQ(*serve(fixture.table(), "/")->content_security_policy,
              "default-src 'self'; img-src 'self' asset: https://asset.localhost data:; "
              "style-src 'self' 'unsafe-inline'; script-src 'self' 'sha256-AAAA'");
    // A name without an extension gets the generic binary type.
    EXPECT_EQ(content_type_for("/README"), "application/octet-stream");
}

// With no index entry the last fallback fails too. The error must name the address as requested,
// not the last candidate tried.
TEST(AssetLookup, MissingPageIsAnError) {
    FixtureTable fixture({{"/logo.png", "png"}}, /*with_index=*/false);
    auto response = serve(fixture.table(), "/lessons");
    ASSERT_FALSE(response.ok());
    EXPECT_EQ(response.error(), "asset not found: /lessons");
}

TEST(ContentSecurityPolicy, HashesGoIntoScriptSrcOnly) {
    // With no hashes the policy is the constant itself, with no trailing space. Hashes are
    // appended in the order given, each after one space.
    EXPECT_EQ(content_security_policy({}), kContentSecurityPolicy);
    EXPECT_EQ(content_security_policy({"'sha256-A'", "'sha256-B'"}),
              "default-src 'self'; img-src 'self' asset: https://asset.localhost data:; "
              "style-src 'self' 'unsafe-inline'; script-src 'self' 'sha256-A' 'sha256-B'");
    EXPECT_EQ(std::string(kContentSecurityPolicy).size(), 124u);
}

TEST(AppContext, BuildsTheConfiguredApp) {
    auto context = generate_app_context(embedded_assets());
    ASSERT_TRUE(context.ok()) << context.error();
    const AppConfig& config = context->config;
    EXPECT_EQ(config.package.version, build::kVersion);
    EXPECT_EQ(config.package.identifier, "com.velmoran.typingtutor");
    EXPECT_EQ(config.window.label, "main");
    EXPECT_EQ(config.window.title, "Velmoran Typing Tutor");
    EXPECT_EQ(config.window.width, 1200);
    EXPECT_EQ(config.window.height, 800);
    EXPECT_EQ(config.window.min_width, 960);
    EXPECT_EQ(config.window.min_height, 640);
    ASSERT_EQ(config.updater.endpoints.size(), 1u);
    // The {{target}} and {{arch}} placeholders must still be in the configured address, not yet
    // filled in.
    EXPECT_NE(config.updater.endpoints[0].find("/api/v1/updates/latest/?platform={{target}}-{{arch}}"),
              std::string::npos);
    // Compares addresses: the context must point at the table it was given, not at a copy.
    EXPECT_EQ(context->assets, &embedded_assets());
}

}  // namespace
}  // namespace velmoran::shell
