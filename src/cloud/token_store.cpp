/*
 * Moves the token record between its JSON text and a TokenStore, opening the store before each
 * access.
 */
#include "cloud/token_store.h"

#include "json/writer.h"
#include "util/platform.h"

namespace velmoran::cloud {

std::optional<StoredCloudTokens> StoredCloudTokens::from_stored_text(std::string_view text) {
    auto record = json::read_text<StoredCloudTokens>(text);
    // The parse error is dropped here, so callers cannot tell a damaged entry from a missing one.
    if (!record) return std::nullopt;
    return std::move(*record);
}

std::optional<StoredCloudTokens> load_cloud_tokens(TokenStore& store) {
    if (!store.open()) return std::nullopt;
    auto secret = store.read();
    // Two separate cases: the read failed, or it succeeded and found no entry.
    if (!secret || !secret->has_value()) return std::nullopt;
    return StoredCloudTokens::from_stored_text(**secret);
}

Status store_cloud_tokens(TokenStore& store, const StoredCloudTokens& tokens) {
    const std::string text = tokens.to_stored_json();
    const std::string name = platform::kCredentialStoreName;
    // Opening and writing get different prefixes, so the message shows which step failed; neither
    // includes the token text.
    if (auto opened = store.open(); !opened) return fail("Failed to open " + name + ": " + opened.error());
    if (auto written = store.write(text); !written) {
        return fail("Failed to store tokens in " + name + ": " + written.error());
    }
    return {};
}

void delete_cloud_tokens(TokenStore& store) {
    if (!store.open()) return;
    (void)store.remove();
}

}  // namespace velmoran::cloud
