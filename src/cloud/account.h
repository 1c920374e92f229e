#pragma once
// The cloud account of the installation: sign-in, account creation, sign-out and the account
// status, the local record of the signed-in user, and the token refresh.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/messages.h"
#include "cloud/token_store.h"
#include "json/writer.h"
#include "util/build_config.h"
#include "util/result.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::cloud {

// The server used until an account stores its own address.
inline constexpr const char* kDefaultApiBaseUrl = build::kDefaultApiBaseUrl;

// Each request of an operation is bounded by that operation's time-out; tests shorten them.
struct AccountTimeouts {
    std::chrono::milliseconds sign_in{10000};       // sign-in and account creation, each request
    std::chrono::milliseconds status_refresh{2000};  // the account details refresh of the status
    std::chrono::milliseconds token_refresh{5000};
};

struct CloudAuthStatus {
    bool isAuthenticated = false;
    std::optional<std::string> username;
    std::optional<std::string> email;
    std::optional<std::string> firstName;
    std::optional<std::string> studentCode;
    std::string deviceId;
    std::string apiBaseUrl;

    static constexpr auto fields() {
        using T = CloudAuthStatus;
        return json::fields("CloudAuthStatus",
                            json::field("isAuthenticated", &T::isAuthenticated),
                            json::field("username", &T::username),
                            json::field("email", &T::email),
                            json::field("firstName", &T::firstName),
                            json::field("studentCode", &T::studentCode),
                            json::field("deviceId", &T::deviceId),
                            json::field("apiBaseUrl", &T::apiBaseUrl));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

Result<CloudAuthStatus> login(db::Database& db, TokenStore& store, std::string_view api_base_url,
                              std::string_view username, std::string_view password, std::string_view app_version,
                              const AccountTimeouts& timeouts = {});

// Account creation; mobile_no is the empty text when none was given.
Result<CloudAuthStatus> register_account(db::Database& db, TokenStore& store, std::string_view api_base_url,
                                         std::string_view username, std::string_view email,
                                         std::string_view mobile_no, std::string_view password,
                                         std::string_view app_version, const AccountTimeouts& timeouts = {});

Result<CloudAuthStatus> logout(db::Database& db, TokenStore& store, std::string_view app_version,
                               const AccountTimeouts& timeouts = {});

Result<CloudAuthStatus> auth_status(db::Database& db, TokenStore& store, std::string_view app_version,
                                    const AccountTimeouts& timeouts = {});

// Rewrites `users` (one authenticated row), the setting cloud_api_base_url and the active
// profile's default name and empty contact fields; statement by statement, no outbox rows.
Status save_local_user(db::Database& db, std::string_view base_url, const MeResponse& me);

// Renews the access token (and the refresh token when the server sends a non-empty one) and
// stores the record; false when nothing was renewed.
bool refresh_tokens(StoredCloudTokens& tokens, TokenStore& store, const AccountTimeouts& timeouts = {});

}  // namespace velmoran::cloud
