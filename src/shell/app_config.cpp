/*
 * Assembles the app's fixed settings from build constants and updater settings, and writes the
 * content security policy for HTML pages. The version and development address are checked before
 * the context is returned, so a malformed value surfaces as an error. The policy is kept as one
 * string and taken apart again on each call that may add script hashes.
 */
#include "shell/app_config.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "util/build_config.h"

namespace velmoran::shell {

const char* const kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' asset: https://asset.localhost data:; "
    "style-src 'self' 'unsafe-inline'; script-src 'self'";

namespace {

// Keeps empty parts: "1..2" gives "1", "" and "2", which lets check_version refuse it.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The comparison includes the end of the text so that a trailing separator still yields a last
    // empty part. After the final part start is size + 1, which ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(separator, start), text.size());
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Accepts "0" but not "01", and refuses signs, since from_chars takes none for an unsigned type. A
// value too large for unsigned long fails too.
bool is_number(const std::string& part) {
    if (part.empty() || (part.size() > 1 && part[0] == '0')) return false;
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The end check catches trailing characters: "3-beta" parses as 3 but stops at the dash.
    return error == std::errc() && end == part.data() + part.size();
}

Status check_version(const std::string& version) {
    const auto parts = split(version, '.');
    if (parts.size() != 3 || !is_number(parts[0]) || !is_number(parts[1]) || !is_number(parts[2])) {
        return fail("invalid semantic version `" + version + "`");
    }
    return {};
}

Status check_dev_url(const std::string& url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string::npos || scheme_end == 0 || scheme_end + 3 >= url.size()) {
        return fail("invalid development address `" + url + "`");
    }
    return {};
}

}  // namespace

std::string content_security_policy(const std::vector<std::string>& script_hashes) {
    std::ostringstream out;
    bool first = true;
    for (const std::string& raw : split(kContentSecurityPolicy, ';')) {
        const std::string directive = trim(raw);
        // The piece after a trailing semicolon is empty; skipping it also ensures there is a first
        // token to look at below.
        if (directive.empty()) continue;
        std::vector<std::string> tokens;
        std::istringstream words(directive);
        for (std::string word; words >> word;) tokens.push_back(word);
        // Only this directive changes: "script-src 'self'" with one hash becomes "script-src
        // 'self'" followed by that hash. The others are rejoined with single spaces.
        if (tokens.front() == "script-src" && !script_hashes.empty()) {
            if (std::find(tokens.begin() + 1, tokens.end(), "'self'") == tokens.end())
                tokens.emplace_back("'self'");
            tokens.insert(tokens.end(), script_hashes.begin(), script_hashes.end());
        }
        if (!first) out << "; ";
        first = false;
        for (size_t i = 0; i < tokens.size(); ++i) out << (i ? " " : "") << tokens[i];
    }
    return out.str();
}

Result<GeneratedContext> generate_app_context(const AssetTable& assets) {
    GeneratedContext context;
    AppConfig& config = context.config;
    config.package.product_name = build::kProductName;
    config.package.version = build::kVersion;
    config.package.identifier = build::kIdentifier;
    config.package.package_name = build::kPackageName;
    config.package.authors = "Velmoran";
    config.package.description = "Velmoran Typing Tutor - Offline-first Linux desktop typing tutor";
    config.window.title = build::kProductName;
    config.content_security_policy = kContentSecurityPolicy;
    UpdaterSettings updater = updater_settings();
    config.updater.endpoints = {std::move(updater.endpoint)};
    config.updater.pubkey = std::move(updater.pubkey);
    config.updater.ca_file = std::move(updater.ca_file);
    VEL_TRY(check_version(config.package.version));
    VEL_TRY(check_dev_url(config.dev_url));
    // The context only points at the permissions and assets, so the table passed in must outlive
    // it.
    context.permissions = &PermissionTable::configured();
    context.assets = &assets;
    return context;
}

}  // namespace velmoran::shell
