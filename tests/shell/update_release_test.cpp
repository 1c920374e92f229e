/*
 * Exercises the steps that lead from a configured endpoint to an offered update. Version texts are
 * parsed and ordered, the endpoint's placeholders are filled and its scheme checked, and then the
 * JSON description is read against the running version and platform. The outcome has two layers:
 * an error for an unreadable description, and otherwise an optional release that is empty when
 * there is nothing to install. The tests compare full error texts, apart from the JSON parser's
 * own message.
 */
#include "shell/update_release.h"

#include <gtest/gtest.h>

namespace velmoran::shell::update {
namespace {

// A text that does not parse fails the test but still yields a default Version, because gtest's
// ASSERT macros cannot be used in a function that returns a value.
Version v(std::string_view text) {
    auto parsed = parse_version(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.ok() ? *parsed : Version{};
}

// The last row uses 2^64 - 2 and 2^64 - 1, the largest numbers an unsigned 64-bit part can hold,
// so the comparison must not go through a signed type or a subtraction that could overflow.
TEST(UpdateVersions, ComparesBySemanticVersionPrecedence) {
    // Each row: a < b.
    const std::pair<const char*, const char*> ordered[] = {
        {"0.1.62", "0.1.67"},
        {"0.1.62", "0.2.0"},
        {"0.1.62", "1.0.0"},
        {"0.1.9", "0.1.10"},  // numbers, not text
        {"0.9.99", "0.10.0"},
        {"1.0.0-alpha", "1.0.0"},
        {"1.0.0-alpha", "1.0.0-alpha.1"},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
        {"1.0.0-alpha.beta", "1.0.0-beta"},
        {"1.0.0-beta.2", "1.0.0-beta.11"},
        {"1.0.0-beta.11", "1.0.0-rc.1"},
        {"1.0.0-rc.2", "1.0.0-rc.3"},  // numbers of the same length
        {"1.0.0-rc.19", "1.0.0-rc.20"},
        {"1.0.0-rc.1", "1.0.0"},
        {"18446744073709551614.0.0", "18446744073709551615.0.0"},
    };
    for (const auto& [a, b] : ordered) {
        // Both directions are checked, since a comparison that returned a negative number for
        // unequal versions regardless of order would pass the first line alone.
        EXPECT_LT(compare_versions(v(a), v(b)), 0) << a << " < " << b;
        EXPECT_GT(compare_versions(v(b), v(a)), 0) << b << " > " << a;
    }
    // Build metadata after "+" takes no part in precedence, so these pairs are equal though their
    // texts differ.
    for (const auto& [a, b] : {std::pair{"0.1.62", "0.1.62"}, {"0.1.62+build.5", "0.1.62"}, {"1.0.0-rc.1+x", "1.0.0-rc.1"}}) {
        EXPECT_EQ(compare_versions(v(a), v(b)), 0) << a << " = " << b;
    }
}

TEST(UpdateVersions, RefusesWhatIsNotASemanticVersion) {
    // The final entry is 2^64, one more than the largest part accepted above: it must be refused
    // rather than wrap to 0. "0.1.62-01" fails for the leading zero in a numeric pre-release part,
    // and "0.1.62-" and "0.1.62+" for an empty suffix.
    for (const char* bad : {"", "0.1", "0.1.62.1", "v0.1.67", "01.1.1", "0.01.1", "0.1.a", "0.1.-1", "0.1.62-",
                            "0.1.62+", "0.1.62-rc..1", "0.1.62-01", "0.1.62-r c", "0.1.62/..", " 0.1.62",
                            "18446744073709551616.0.0"}) {
        auto parsed = parse_version(bad);
        ASSERT_FALSE(parsed.ok()) << bad;
        EXPECT_EQ(parsed.error(), "\"" + std::string(bad) + "\" is not a semantic version");
    }
}

TEST(UpdateEndpoint, FillsThePlaceholdersWithThisPlatformAndRequiresHttps) {
    // Target and architecture join to "linux-x86_64", the same form of key that `read_release`
    // looks up under `platforms`.
    const char* configured =
        "https://updates.example/api/v1/updates/latest/?platform={{target}}-{{arch}}&current_version={{current_version}}";
    EXPECT_EQ(fill_endpoint(configured, "linux", "x86_64", "0.1.62").value(),
              "https://updates.example/api/v1/updates/latest/?platform=linux-x86_64&current_version=0.1.62");
    // A placeholder is replaced wherever it occurs, here twice. The version is percent-encoded:
    // "+" becomes %2B, since many servers read a bare "+" in a query as a space, and the space
    // becomes %20.
    EXPECT_EQ(fill_endpoint("https://u.example/{{target}}/{{target}}/{{current_version}}", "linux", "x86_64",
                            "1.0.0-rc.1+b 2")
                  .value(),
              "https://u.example/linux/linux/1.0.0-rc.1%2Bb%202");
    EXPECT_EQ(fill_endpoint("https://u.example/fixed", "linux", "x86_64", "0.1.62").value(), "https://u.example/fixed");

    struct Case {
        const char* url;
        bool https;
    };
    const Case cases[] = {
        {"https://u.example/", true},      {"HTTPS://u.example/x", true},   {"https://127.0.0.1:8443/a", true},
        {"http://u.example/", false},      {"ftp://u.example/", false},     {"https:/u.example", false},
        {"https://", false},               {"https:///path", false},        {"httpsx://u.example", false},
        {" https://u.example", false},     {"file:///etc/passwd", false},   {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(require_https(c.url).ok(), c.https) << c.url;
        // Filling an endpoint applies the same rule, so a plain HTTP endpoint gives an error
        // instead of an address.
        EXPECT_EQ(fill_endpoint(c.url, "linux", "x86_64", "0.1.62").ok(), c.https) << c.url;
    }
    EXPECT_EQ(require_https("http://u.example/").error(), "The updater only uses HTTPS addresses, not \"http://u.example/\"");
}

// Both packages carry the same signature text, so the `url` is what shows which platform's entry
// was chosen.
constexpr const char* kDescription = R"({
  "version": "0.1.67",
  "notes": "Faster start-up",
  "pub_date": "2025-03-01T10:00:00Z",
  "platforms": {
    "windows-x86_64": {"url": "https://dl.example/a.msi", "signature": "c2ln"},
    "linux-x86_64": {"url": "https://dl.example/a.tar.gz", "signature": "c2ln"}
  }
})";

TEST(UpdateReleaseDescription, ReadsANewerPackageForThisPlatform) {
    auto release = read_release(kDescription, v("0.1.62"), "linux-x86_64");
    ASSERT_TRUE(release.ok()) << release.error();
    ASSERT_TRUE(release->has_value());
    // The first dereference opens the result and the second the optional inside it; the two
    // assertions above must hold before either is used.
    const Release& r = **release;
    EXPECT_EQ(r.version, "0.1.67");
    EXPECT_EQ(r.notes, "Faster start-up");
    EXPECT_EQ(r.date, "2025-03-01T10:00:00Z");
    EXPECT_EQ(r.url, "https://dl.example/a.tar.gz");
    EXPECT_EQ(r.signature, "c2ln");
    ASSERT_NE(r.raw.find("platforms"), nullptr);

    // A null `notes` and an absent `pub_date` both read as no value. A value of the wrong type is
    // an error instead, as the malformed cases show.
    auto minimal = read_release(
        R"({"version":"0.2.0","notes":null,"platforms":{"linux-x86_64":{"url":"https://d.example/p","signature":"s"}}})",
        v("0.1.62"), "linux-x86_64");
    ASSERT_TRUE(minimal.ok() && minimal->has_value());
    EXPECT_FALSE((*minimal)->notes.has_value());
    EXPECT_FALSE((*minimal)->date.has_value());
}

TEST(UpdateReleaseDescription, NothingWhenNotStrictlyNewerOrNotForThisPlatform) {
    // Same version, an older one (a replayed description) and a pre-release of the running one.
    for (const char* running : {"0.1.67", "0.1.68", "1.0.0"}) {
        auto release = read_release(kDescription, v(running), "linux-x86_64");
        // Nothing to install is a success with an empty optional, so callers can tell it from a
        // broken description.
        ASSERT_TRUE(release.ok()) << running;
        EXPECT_FALSE(release->has_value()) << running;
    }
    // The description is newer than 0.1.62 but has no entry for this platform, which is also no
    // error.
    auto other = read_release(kDescription, v("0.1.62"), "linux-aarch64");
    ASSERT_TRUE(other.ok());
    EXPECT_FALSE(other->has_value());
    auto prerelease = read_release(R"({"version":"0.1.67-rc.1","platforms":{}})", v("0.1.67"), "linux-x86_64");
    ASSERT_TRUE(prerelease.ok());
    EXPECT_FALSE(prerelease->has_value());
    // An earlier release candidate while a later one runs.
    auto candidate = read_release(R"({"version":"1.0.0-rc.2","platforms":{"linux-x86_64":)"
                                  R"({"url":"https://d.example/p","signature":"s"}}})",
                                  v("1.0.0-rc.3"), "linux-x86_64");
    // This description does have a package for the platform, so the version order alone decides:
    // rc.2 is below rc.3.
    ASSERT_TRUE(candidate.ok());
    EXPECT_FALSE(candidate->has_value());
}

TEST(UpdateReleaseDescription, MalformedDescriptionsFail) {
    const std::string prefix = "Invalid update description: ";
    struct Case {
        const char* body;
        std::string error;
    };
    // The `notes` and `pub_date` rows have an empty `platforms`, so those types are checked even
    // when no package is offered. A package given as a plain string reports the missing `url`,
    // just as an object without one does. The last row shows that a package address must pass the
    // HTTPS rule too, with that rule's message placed behind the prefix.
    const Case cases[] = {
        {"[]", prefix + "it is not a JSON object"},
        {R"({"platforms":{}})", prefix + "`version` is missing or not a text"},
        {R"({"version":67,"platforms":{}})", prefix + "`version` is missing or not a text"},
        {R"({"version":"v0.1.67","platforms":{}})", prefix + "`version` \"v0.1.67\" is not a semantic version"},
        {R"({"version":"0.1.67","notes":5,"platforms":{}})", prefix + "`notes` is not a text"},
        {R"({"version":"0.1.67","pub_date":{},"platforms":{}})", prefix + "`pub_date` is not a text"},
        {R"({"version":"0.1.67"})", prefix + "`platforms` is missing or not an object"},
        {R"({"version":"0.1.67","platforms":[]})", prefix + "`platforms` is missing or not an object"},
        {R"({"version":"0.1.67","platforms":{"linux-x86_64":"https://d.example/p"}})",
         prefix + "the package for linux-x86_64 has no `url` text"},
        {R"({"version":"0.1.67","platforms":{"linux-x86_64":{"signature":"s"}}})",
         prefix + "the package for linux-x86_64 has no `url` text"},
        {R"({"version":"0.1.67","platforms":{"linux-x86_64":{"url":"https://d.example/p","signature":null}}})",
         prefix + "the package for linux-x86_64 has no `signature` text"},
        {R"({"version":"0.1.67","platforms":{"linux-x86_64":{"url":"http://d.example/p","signature":"s"}}})",
         prefix + "The updater only uses HTTPS addresses, not \"http://d.example/p\""},
    };
    for (const Case& c : cases) {
        auto result = read_release(c.body, v("0.1.62"), "linux-x86_64");
        ASSERT_FALSE(result.ok()) << c.body;
        EXPECT_EQ(result.error(), c.error) << c.body;
    }
    auto not_json = read_release("<html>", v("0.1.62"), "linux-x86_64");
    ASSERT_FALSE(not_json.ok());
    // What follows the prefix is left open here, so a change in the JSON parser's wording does not
    // break the test.
    EXPECT_TRUE(not_json.error().starts_with(prefix)) << not_json.error();
}

}  // namespace
}  // namespace velmoran::shell::update
