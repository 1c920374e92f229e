#pragma once
// The signed-in account's tokens, kept as one secret in the user's credential store. The
// installation counts as signed in exactly while that secret can be read as a StoredCloudTokens.
// Tokens never appear in an error text, the database, the interface or standard error.

#include <optional>
#include <string>

#include "json/record.h"
#include "json/writer.h"
#include "util/result.h"

namespace velmoran::cloud {

struct StoredCloudTokens {
    std::string access;
    std::string refresh;
    std::string apiBaseUrl;
    std::string username;
    std::optional<std::string> firstName;
    std::optional<std::string> studentCode;

    // The stored form: the six members in order, compact, absent ones as null.
    static constexpr auto fields() {
        using T = StoredCloudTokens;
        return json::fields("StoredCloudTokens",
                            json::field("access", &T::access),
                            json::field("refresh", &T::refresh),
                            json::field("apiBaseUrl", &T::apiBaseUrl),
                            json::field("username", &T::username),
                            json::defaulted("firstName", &T::firstName),
                            json::defaulted("studentCode", &T::studentCode));
    }
    std::string to_stored_json() const { return json::to_text(*this); }
    // nullopt for any text that does not read as the record.
    static std::optional<StoredCloudTokens> from_stored_text(std::string_view text);
};

// One credential entry addressed by service and user name. The descriptions of failures are the
// store's own and never carry the secret.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    // Reaches the store.
    virtual Status open() = 0;
    // The entry's secret; nullopt when there is no entry.
    virtual Result<std::optional<std::string>> read() = 0;
    // Creates the entry or replaces its secret.
    virtual Status write(const std::string& secret) = 0;
    // Removes the entry; no entry is not a failure.
    virtual Status remove() = 0;
};

inline constexpr const char* kCredentialUser = "cloud_auth_tokens";

// Never fails: a store that cannot be reached, no entry, or an unreadable text all read as none.
std::optional<StoredCloudTokens> load_cloud_tokens(TokenStore& store);
// "Failed to open <store>: ..." or "Failed to store tokens in <store>: ...".
Status store_cloud_tokens(TokenStore& store, const StoredCloudTokens& tokens);
// Every failure, a missing entry included, is ignored.
void delete_cloud_tokens(TokenStore& store);

}  // namespace velmoran::cloud
