/*
 * Signs the installation in to and out of a cloud account and keeps the local traces of it: a
 * token record in the token store, and a user row, the server address and profile fields in the
 * database. Sign-in and account creation obtain tokens and account details in different ways, then
 * share one closing sequence that ends in the account status. Sign-out ends in the same status,
 * which may itself ask the server for missing details. The token refresh stands apart and works on
 * a record its caller already holds. The database lock is taken in short scopes and is not held
 * during a request.
 */
#include "cloud/account.h"

#include "cloud/device.h"
#include "cloud/http.h"
#include "cloud/server_address.h"
#include "db/database.h"
#include "json/parse.h"
#include "profiles/profiles.h"
#include "util/unicode.h"
#include "util/uuid.h"

namespace velmoran::cloud {

namespace {

// The whole reply body as the record, or the client's decoding text (the reader's own detail
// never reaches a message).
template <class T>
Result<T> read_reply(const HttpResponse& response) {
    // A body that was cut short is refused before parsing, with the same text as one that does not
    // decode.
    if (!response.body_complete) return fail(kDecodeError);
    auto record = T::from_json_bytes(response.body);
    if (!record) return fail(kDecodeError);
    return std::move(*record);
}

// The first row's first column; none when the query fails, gives no row or a value that is not text.
std::optional<std::string> first_text(const db::Connection& conn, std::string_view sql) {
    auto stmt = conn.prepare(sql);
    if (!stmt) return std::nullopt;
    auto row = stmt->optional_row();
    // The outer test catches a failed query, the inner one a query that ran but gave no row.
    if (!row || !*row) return std::nullopt;
    auto text = (*row)->text(0);
    if (!text) return std::nullopt;
    return std::move(*text);
}

// "Asha Rao" gives "Asha"; empty or all-white-space text gives none.
std::optional<std::string> first_word(std::string_view text) {
    const auto words = util::split_white_space(text);
    if (words.empty()) return std::nullopt;
    return std::string(words.front());
}

// Steps 4-9 shared by sign-in and account creation once the tokens and account details are in.
Result<CloudAuthStatus> finish_sign_in(db::Database& db, TokenStore& store, HttpClient& client,
                                       const std::string& base, const DeviceIdentity& device,
                                       const JwtTokenResponse& tokens, const MeResponse& me,
                                       const std::string& stored_username, std::optional<std::string> first_name,
                                       std::optional<std::string> student_code, std::string_view app_version,
                                       const AccountTimeouts& timeouts) {
    // The server must accept the device before anything is kept, so a refusal here leaves the
    // token store and the user row as they were. The tokens are stored next, and if that fails the
    // database still describes the previous state.
    VEL_TRY(register_device(client, base, tokens.access, device, app_version));
    StoredCloudTokens record{tokens.access,   tokens.refresh,          base, stored_username,
                             std::move(first_name), std::move(student_code)};
    VEL_TRY(store_cloud_tokens(store, record));
    VEL_TRY(save_local_user(db, base, me));
    // The status is read back from the store and the database, so the caller sees what was kept
    // rather than what was passed in.
    return auth_status(db, store, app_version, timeouts);
}

}  // namespace

// Trades the name and password for tokens, then uses the new access token to ask who signed in.
// Each failure returns at once with a text naming the step that failed.
Result<CloudAuthStatus> login(db::Database& db, TokenStore& store, std::string_view api_base_url,
                              std::string_view username, std::string_view password, std::string_view app_version,
                              const AccountTimeouts& timeouts) {
    // Both checks come before the network: a bad address or a database that cannot supply a device
    // identity fails before the password is sent. The normalized address also goes into the token
    // record, from which later requests build their URLs.
    VEL_ASSIGN_OR_RETURN(const std::string base, normalize_api_base_url(api_base_url));
    VEL_ASSIGN_OR_RETURN(const DeviceIdentity device, ensure_device_identity(db, app_version));
    auto client = HttpClient::create(timeouts.sign_in);
    if (!client) return fail("HTTP client error: " + client.error());

    // The same client serves this request, the account details and the device registration. The
    // time-out bounds each one separately, so with the default 10 s the three can take up to 30 s
    // together.
    auto login_reply = client->post_json(base + "/api/v1/auth/login/", {}, login_request(username, password));
    if (!login_reply) return fail("Could not reach cloud server: " + login_reply.error());
    // Only the status number reaches the message; the server's explanation in the body is not
    // read.
    if (!login_reply->success()) {
        return fail("Login failed (HTTP " + status_text(login_reply->status) + ")");
    }
    auto tokens = read_reply<JwtTokenResponse>(*login_reply);
    if (!tokens) return fail("Invalid login response: " + tokens.error());

    // The account details are read whatever the status says.
    auto me_reply = client->get(base + "/api/v1/auth/me/", {bearer(tokens->access)});
    // Because the status is not tested, a refusal such as 401 surfaces below as an invalid
    // response when its body does not decode as account details.
    if (!me_reply) return fail("Failed to fetch user info: " + me_reply.error());
    auto me = read_reply<MeResponse>(*me_reply);
    if (!me) return fail("Invalid /auth/me response: " + me.error());

    return finish_sign_in(db, store, *client, base, device, *tokens, *me, me->username, me->firstName,
                          me->studentCode, app_version, timeouts);
}

// Differs from sign-in in that one request both creates the account and returns the tokens.
Result<CloudAuthStatus> register_account(db::Database& db, TokenStore& store, std::string_view api_base_url,
                                         std::string_view username, std::string_view email,
                                         std::string_view mobile_no, std::string_view password,
                                         std::string_view app_version, const AccountTimeouts& timeouts) {
    VEL_ASSIGN_OR_RETURN(const std::string base, normalize_api_base_url(api_base_url));
    VEL_ASSIGN_OR_RETURN(const DeviceIdentity device, ensure_device_identity(db, app_version));
    auto client = HttpClient::create(timeouts.sign_in);
    if (!client) return fail("HTTP client error: " + client.error());

    auto reply = client->post_json(base + "/api/v1/auth/register/", {},
                                   register_request(username, email, mobile_no, password));
    if (!reply) return fail("Could not reach cloud server: " + reply.error());
    if (!reply->success()) return fail("Registration failed (HTTP " + status_text(reply->status) + ")");
    auto tokens = read_reply<JwtTokenResponse>(*reply);
    if (!tokens) return fail("Invalid registration response: " + tokens.error());

    // No account details request: they are made from what was typed, and the closing status
    // fetches the server's at once (the record has no student code yet).
    MeResponse me;
    // The reply read here supplies only tokens, so the user row is first written with
    // cloud_user_id "0". A later status refresh that succeeds replaces it with the server's id.
    me.id = 0;
    me.username = std::string(username);
    me.email = std::string(email);
    me.displayName = std::string(username);
    me.firstName = first_word(username);
    me.mobileNo = std::string(mobile_no);

    return finish_sign_in(db, store, *client, base, device, *tokens, me, std::string(username), me.firstName,
                          std::nullopt, app_version, timeouts);
}

// Signs out locally, without a request to a sign-out address.
Result<CloudAuthStatus> logout(db::Database& db, TokenStore& store, std::string_view app_version,
                               const AccountTimeouts& timeouts) {
    // The tokens go first, so a database error below cannot stop their deletion.
    delete_cloud_tokens(store);
    {
        // The inner scope releases the lock before auth_status takes it again.
        VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
        // The rows stay but no longer match the 'authenticated' filter in auth_status, so the
        // status returned below carries no email.
        auto stmt = guard.conn().prepare("UPDATE users SET auth_state = 'offline';");
        if (!stmt) return fail("Failed to update local user auth state: " + stmt.error());
        if (auto s = stmt->run(); !s) return fail("Failed to update local user auth state: " + s.error());
    }
    return auth_status(db, store, app_version, timeouts);
}

// Fails only when the device identity or the final database read cannot be had; an unreachable
// server does not make it fail.
Result<CloudAuthStatus> auth_status(db::Database& db, TokenStore& store, std::string_view app_version,
                                    const AccountTimeouts& timeouts) {
    VEL_ASSIGN_OR_RETURN(const DeviceIdentity device, ensure_device_identity(db, app_version));
    std::optional<StoredCloudTokens> tokens = load_cloud_tokens(store);

    std::optional<std::string> mobile_no;
    // A failed lock just leaves the number unknown. The guard ends with this block, before the
    // request below.
    if (auto guard = db.lock()) {
        mobile_no =
            first_text(guard->conn(), "SELECT mobile_no FROM student_profiles WHERE is_active = 1 LIMIT 1;");
    }

    // A blank number in the active profile, such as "  ", asks for a refresh, but an unknown one
    // (no active profile, NULL or a failed query) does not. While the server supplies no student
    // code, each status call asks again.
    const bool needs_refresh = tokens && (!tokens->firstName || !tokens->studentCode ||
                                          (mobile_no && util::trim(*mobile_no).empty()));
    if (needs_refresh) {
        // Every failure here ends the refresh silently; the status goes on with what it has.
        if (auto client = HttpClient::create(timeouts.status_refresh)) {
            // A rejected access token is not renewed here; the refusal just leaves the stored
            // details in use.
            auto reply = client->get(tokens->apiBaseUrl + "/api/v1/auth/me/", {bearer(tokens->access)});
            if (reply && reply->success()) {
                // Another process of the app may have signed out or in while the answer was on its way:
                // what it stored stands, or the answer would bring back the account it left.
                std::optional<StoredCloudTokens> now = load_cloud_tokens(store);
                auto me = read_reply<MeResponse>(*reply);
                // The access token tells whether the stored record is still the one the request
                // was made for. If the record is gone, the status below reports signed out; if it
                // differs, the newer record is reported and the answer is dropped.
                if (!now || now->access != tokens->access) {
                    tokens = std::move(now);
                } else if (me) {
                    // The first name is overwritten even when the answer has none.
                    tokens->firstName = me->firstName;
                    tokens->studentCode = me->studentCode;
                    (void)store_cloud_tokens(store, *tokens);
                    (void)save_local_user(db, tokens->apiBaseUrl, *me);
                }
            }
        }
    }

    CloudAuthStatus status;
    status.deviceId = device.id;
    status.apiBaseUrl = kDefaultApiBaseUrl;
    {
        // Unlike the earlier read, a failed lock here fails the whole status.
        VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
        const db::Connection& conn = guard.conn();
        status.email =
            first_text(conn, "SELECT email FROM users WHERE auth_state = 'authenticated' LIMIT 1;");
        // The address comes from the settings, not the token record, so it is still reported after
        // sign-out. A value that is malformed or not a JSON string leaves the default in place.
        const auto address =
            first_text(conn, "SELECT value_json FROM application_settings WHERE key = 'cloud_api_base_url';");
        if (address) {
            if (auto value = json::parse_text(*address); value && value->is_string())
                status.apiBaseUrl = value->string;
        }
    }
    // Signed in means that a token record exists, not that the server still accepts its token.
    if (tokens) {
        status.isAuthenticated = true;
        status.username = tokens->username;
        status.firstName = tokens->firstName;
        status.studentCode = tokens->studentCode;
    }
    return status;
}

// Runs its statements in order under one lock and stops at the first that fails.
Status save_local_user(db::Database& db, std::string_view base_url, const MeResponse& me) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();

    // Prepares, binds and runs one statement, putting the prefix before the database's own error
    // text.
    auto run = [&conn](std::string_view sql, std::string_view prefix, auto&& bind) -> Status {
        auto stmt = conn.prepare(sql);
        if (!stmt) return fail(std::string(prefix) + stmt.error());
        bind(*stmt);
        if (auto s = stmt->run(); !s) return fail(std::string(prefix) + s.error());
        return {};
    };

    // Clearing the table first keeps it at one row, including after a sign-out that left an
    // offline row behind.
    VEL_TRY(run("DELETE FROM users;", "Failed to clear cached user: ", [](db::Statement&) {}));
    // The local id is new on each save, so it does not identify the account over time;
    // cloud_user_id does.
    VEL_TRY(run("INSERT INTO users (id, cloud_user_id, email, auth_state, role) "
                "VALUES (?1, ?2, ?3, 'authenticated', 'student')",
                "Failed to save local user metadata: ", [&me](db::Statement& s) {
                    s.bind(1, util::new_uuid_v4()).bind(2, std::to_string(me.id)).bind(3, me.email);
                }));
    // The address is written as JSON text, quotes included, because auth_status parses value_json.
    json::Writer address;
    address.string(base_url);
    VEL_TRY(run("INSERT INTO application_settings (key, value_json, scope) VALUES ('cloud_api_base_url', ?1, 'global') "
                "ON CONFLICT(key) DO UPDATE SET value_json = excluded.value_json",
                "Failed to save cloud_api_base_url: ", [&address](db::Statement& s) { s.bind(1, address.text()); }));

    // A display name of only white space falls back to the username.
    std::string_view account_name = me.username;
    if (me.displayName) {
        const std::string_view trimmed = util::trim(*me.displayName);
        if (!trimmed.empty()) account_name = trimmed;
    }
    // A profile name longer than the profile rules allow would make every later edit of the profile fail
    // on a name the student never typed.
    const std::string display_name(util::trim(util::leading_letters(account_name, profiles::kMaxNameLength)));
    // Each CASE fills only a placeholder or empty text, so what the student entered stays. A NULL
    // does not equal '' and stays NULL. With no active profile the update matches no row and still
    // succeeds.
    VEL_TRY(run("UPDATE student_profiles SET "
                "display_name = CASE WHEN display_name = 'Guest Student' THEN ?1 ELSE display_name END, "
                "email = CASE WHEN email = '' THEN ?2 ELSE email END, "
                "mobile_no = CASE WHEN mobile_no = '' THEN ?3 ELSE mobile_no END, "
                "state = CASE WHEN state = '' THEN ?4 ELSE state END, "
                "updated_at = datetime('now') WHERE is_active = 1",
                "Failed to sync active student profile: ", [&](db::Statement& s) {
                    s.bind(1, display_name)
                        .bind(2, me.email)
                        .bind(3, me.mobileNo.value_or(""))
                        .bind(4, me.state.value_or(""));
                }));
    return {};
}

// The caller's record changes only after a reply has been decoded, so false leaves it untouched.
bool refresh_tokens(StoredCloudTokens& tokens, TokenStore& store, const AccountTimeouts& timeouts) {
    auto client = HttpClient::create(timeouts.token_refresh);
    if (!client) return false;
    // The refresh token in the body stands in for a bearer header.
    auto reply = client->post_json(tokens.apiBaseUrl + "/api/v1/auth/refresh/", {}, refresh_request(tokens.refresh));
    if (!reply || !reply->success()) return false;
    auto renewed = read_reply<RefreshResp>(*reply);
    if (!renewed) return false;
    tokens.access = renewed->access;
    // When the server sends no new refresh token, or an empty one, the old one is kept for the
    // next renewal.
    if (renewed->refresh && !renewed->refresh->empty()) tokens.refresh = *renewed->refresh;
    (void)store_cloud_tokens(store, tokens);
    // The result does not depend on the store: the caller already holds the new access token.
    return true;
}

}  // namespace velmoran::cloud
