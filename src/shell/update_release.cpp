/*
 * Decides whether an update description offers something newer than the running version, and
 * builds the address to ask for it. Version texts are parsed into numbers and pre-release
 * identifiers, which are then compared by semantic version precedence. The description is read as
 * JSON, checked field by field and turned into a Release only when it is newer and has an entry
 * for the platform. Both the filled endpoint and the package address must pass the same HTTPS
 * check.
 */
#include "shell/update_release.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "json/parse.h"

namespace velmoran::shell::update {

namespace {

bool is_identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; }

// Empty text is not a number, so callers may look at front() once this holds.
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0" passes but "01" does not. A number too large for 64 bits fails in from_chars instead of
// wrapping.
bool read_number(std::string_view text, uint64_t& out) {
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Dot-separated identifiers, none empty, each of [0-9A-Za-z-].
bool split_identifiers(std::string_view text, std::vector<std::string>& out) {
    out.clear();
    while (true) {
        const size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        // An empty part is what a leading, doubled or trailing dot leaves behind, so "1..2" and
        // "1.2." both fail here. After a failure `out` may still hold the parts read before it.
        if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return false;
        out.emplace_back(part);
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

int compare_identifier(const std::string& a, const std::string& b) {
    const bool a_number = all_digits(a);
    const bool b_number = all_digits(b);
    if (a_number && b_number) {
        // Numbers are compared as text so that their length has no limit: the shorter one is
        // smaller, as "9" is before "10", and equal lengths compare digit by digit. This holds
        // only without leading zeros, which parse_version refuses.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    // A numeric identifier ranks below one with letters, so "1.0.0-7" comes before "1.0.0-beta".
    if (a_number != b_number) return a_number ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order == 0 ? 0 : 1);
}

std::string percent_encode(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // The byte must be unsigned before the shift, as a negative char would index outside
            // kDigits. A "+" is 0x2B, so it becomes "%2B".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0xf];
        }
    }
    return out;
}

void replace_all(std::string& text, std::string_view placeholder, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the placeholder
    // cannot loop forever.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

// A missing key and a JSON null both count as absent. On a wrong type the value is still returned,
// so the caller must look at `bad` before using it; `bad` is only ever set here, never cleared.
const json::Value* text_or_null(const json::Value& object, std::string_view key, bool& bad) {
    const json::Value* value = object.find(key);
    if (value == nullptr || value->is_null()) return nullptr;
    if (!value->is_string()) bad = true;
    return value;
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
    const auto invalid = [&] { return fail("\"" + std::string(text) + "\" is not a semantic version"); };
    std::string_view rest = text;
    std::vector<std::string> ignored;
    // The build part is cut off first because it may contain hyphens itself. "1.4.0-beta.2+a-7"
    // loses "a-7", then splits at the first hyphen into the core "1.4.0" and the identifiers
    // "beta" and "2". The build part is checked but not kept, so it has no say in comparisons.
    if (const size_t plus = rest.find('+'); plus != std::string_view::npos) {
        if (!split_identifiers(rest.substr(plus + 1), ignored)) return invalid();
        rest = rest.substr(0, plus);
    }
    Version version;
    if (const size_t dash = rest.find('-'); dash != std::string_view::npos) {
        if (!split_identifiers(rest.substr(dash + 1), version.prerelease)) return invalid();
        for (const std::string& id : version.prerelease) {
            if (all_digits(id) && id.size() > 1 && id.front() == '0') return invalid();
        }
        rest = rest.substr(0, dash);
    }
    std::vector<std::string> core;
    // Splitting lets letters through, so "1.x.0" has three parts and is turned down by read_number
    // below.
    if (!split_identifiers(rest, core) || core.size() != 3) return invalid();
    if (!read_number(core[0], version.major) || !read_number(core[1], version.minor) ||
        !read_number(core[2], version.patch)) {
        return invalid();
    }
    return version;
}

int compare_versions(const Version& a, const Version& b) {
    // The first differing number decides: 1.10.0 is above 1.9.3 because 10 is compared with 9 as a
    // number.
    for (const auto& [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
        if (x != y) return x < y ? -1 : 1;
    }
    // A pre-release comes before its release.
    if (a.prerelease.empty() || b.prerelease.empty()) {
        if (a.prerelease.empty() == b.prerelease.empty()) return 0;
        return a.prerelease.empty() ? 1 : -1;
    }
    const size_t common = std::min(a.prerelease.size(), b.prerelease.size());
    for (size_t i = 0; i < common; ++i) {
        if (const int order = compare_identifier(a.prerelease[i], b.prerelease[i]); order != 0) return order;
    }
    // With all shared identifiers equal, the longer list is the later version: "beta" comes before
    // "beta.1".
    if (a.prerelease.size() == b.prerelease.size()) return 0;
    return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

Status require_https(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    const bool https = url.size() > kScheme.size() &&
                       std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
                           return a == std::tolower(static_cast<unsigned char>(b));
                       });
    if (!https || url[kScheme.size()] == '/') {
        return fail("The updater only uses HTTPS addresses, not \"" + std::string(url) + "\"");
    }
    return {};
}

Result<std::string> fill_endpoint(std::string_view endpoint, std::string_view target, std::string_view arch,
                                  std::string_view current_version) {
    std::string url(endpoint);
    replace_all(url, "{{target}}", percent_encode(target));
    replace_all(url, "{{arch}}", percent_encode(arch));
    replace_all(url, "{{current_version}}", percent_encode(current_version));
    // The check runs on the finished address, after the placeholders are filled.
    VEL_TRY(require_https(url));
    return url;
}

// An empty optional means there is nothing to install, while an error means the description is
// malformed. The version, notes, date and platforms are checked before the versions are compared,
// so a fault in them is reported even when the release is not newer.
Result<std::optional<Release>> read_release(std::string_view body, const Version& running,
                                            std::string_view platform_key) {
    const std::string prefix = "Invalid update description: ";
    auto parsed = json::parse_text(body);
    if (!parsed) return fail(prefix + parsed.error());
    const json::Value& root = *parsed;
    if (!root.is_object()) return fail(prefix + "it is not a JSON object");

    const json::Value* version = root.find("version");
    if (version == nullptr || !version->is_string()) return fail(prefix + "`version` is missing or not a text");
    auto announced = parse_version(version->string);
    if (!announced) return fail(prefix + "`version` " + announced.error());
    bool bad = false;
    const json::Value* notes = text_or_null(root, "notes", bad);
    if (bad) return fail(prefix + "`notes` is not a text");
    const json::Value* date = text_or_null(root, "pub_date", bad);
    if (bad) return fail(prefix + "`pub_date` is not a text");
    const json::Value* platforms = root.find("platforms");
    if (platforms == nullptr || !platforms->is_object()) {
        return fail(prefix + "`platforms` is missing or not an object");
    }

    // Only a strictly newer version counts: an old description served again installs nothing.
    if (compare_versions(*announced, running) <= 0) return std::optional<Release>();
    const json::Value* entry = platforms->find(platform_key);
    if (entry == nullptr) return std::optional<Release>();
    const std::string where = "the package for " + std::string(platform_key);
    // An entry that is not an object leaves both pointers null and is reported as lacking its
    // `url`.
    const json::Value* url = entry->is_object() ? entry->find("url") : nullptr;
    const json::Value* signature = entry->is_object() ? entry->find("signature") : nullptr;
    if (url == nullptr || !url->is_string()) return fail(prefix + where + " has no `url` text");
    if (signature == nullptr || !signature->is_string()) return fail(prefix + where + " has no `signature` text");
    if (auto https = require_https(url->string); !https) return fail(prefix + https.error());

    Release release;
    release.version = version->string;
    if (notes != nullptr) release.notes = notes->string;
    if (date != nullptr) release.date = date->string;
    release.url = url->string;
    release.signature = signature->string;
    // The document is moved last, since the pointers used above refer into it.
    release.raw = std::move(*parsed);
    return std::optional<Release>(std::move(release));
}

}  // namespace velmoran::shell::update
