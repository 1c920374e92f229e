/*
 * Exercises the account calls (sign-in, registration, sign-out, status and token refresh) against
 * a local cloud server that records requests and can be told to answer wrongly, late or not at
 * all. The tests compare three places after a call: the requests the server saw, the secret in the
 * token store and the rows in the database. Many expectations are exact texts, so a change of
 * wording, key order or request order shows up here. Short time-outs keep the stalled replies from
 * slowing the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "cloud/account.h"
#include "cloud/device.h"
#include "cloud_test_support.h"
#include "profiles/profiles.h"
#include "util/platform.h"

namespace velmoran::cloud {
namespace {

using velmoran::testing::CannedReply;
using velmoran::testing::CloudTest;
using velmoran::testing::Fault;
using velmoran::testing::kPastTimeout;
using velmoran::testing::kShortTimeout;
using velmoran::testing::short_timeouts;

// These paths serve both to choose which request gets a canned reply and to build the expected
// error texts, where they follow the server's base address.
constexpr const char* kLogin = "/api/v1/auth/login/";
constexpr const char* kMe = "/api/v1/auth/me/";
constexpr const char* kRegister = "/api/v1/auth/register/";
constexpr const char* kDevices = "/api/v1/devices/register/";
constexpr const char* kRefresh = "/api/v1/auth/refresh/";

// The database, token store and server (db, store, cloud) come from CloudTest; the helpers here
// run the calls with a fixed app version and short time-outs, so a test states only what differs.
class Account : public CloudTest {
protected:
    // The address is given with spaces around it and two slashes at its end on purpose: the tests
    // expect the bare base address in the reply, the stored record and the settings, which shows
    // that login tidies it.
    Result<CloudAuthStatus> sign_in(const std::string& password = "s3cret pass") {
        return login(*db, store, "  " + cloud.base_url() + "// ", "asha", password, "0.1.62", short_timeouts());
    }
    Result<CloudAuthStatus> status() { return auth_status(*db, store, "0.1.62", short_timeouts()); }
    // Method and path in the order of arrival, so that one comparison checks which requests were
    // made, how many and in what sequence.
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& r : cloud.requests()) out.push_back(r.method + " " + r.path);
        return out;
    }
    // To be read after the call under test, because that call creates the device row. With no row
    // it gives an empty text, which then fails the comparison with a real id.
    std::string device_id() { return text("SELECT id FROM devices").value_or(""); }
};

TEST_F(Account, SignInStoresTokensAndRecordsTheUserAndProfile) {
    auto signed_in = sign_in();
    ASSERT_TRUE(signed_in.ok()) << signed_in.error();
    const std::string base = cloud.base_url();

    EXPECT_EQ(signed_in->to_reply_json(),
              R"({"isAuthenticated":true,"username":"asha","email":"asha@example.com","firstName":"Asha",)"
              R"("studentCode":"STU-1042","deviceId":")" + device_id() + R"(","apiBaseUrl":")" + base + R"("})");
    // The closing status needs no refresh: every detail is present.
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /api/v1/auth/login/", "GET /api/v1/auth/me/",
                                                 "POST /api/v1/devices/register/"}));

    const auto requests = cloud.requests();
    const std::vector<std::string> tokens = cloud.issued_tokens();
    // The two tokens are taken by position below, so a wrong number has to end the test here.
    ASSERT_EQ(tokens.size(), 2u);
    const std::string& access = tokens[0];
    const std::string& refresh = tokens[1];

    // Request bodies have their keys in alphabetical order, while the stored token record further
    // down keeps its fields in their own order. Both are compared as text.
    EXPECT_EQ(requests[0].body, R"({"password":"s3cret pass","username":"asha"})");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(requests[0].header("Authorization"));
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + access);
    EXPECT_FALSE(requests[1].header("Content-Type"));
    // Read from the database rather than computed, so the test requires that the fingerprint sent
    // is the one stored.
    const std::string hash = text("SELECT device_fingerprint_hash FROM devices").value_or("");
    EXPECT_EQ(requests[2].body, R"({"appVersion":"0.1.62","deviceFingerprintHash":")" + hash + R"(","deviceId":")" +
                                    device_id() + R"(","osVersion":")" + platform::kOsVersion + R"("})");
    EXPECT_EQ(requests[2].header("Authorization"), "Bearer " + access);
    for (const auto& r : requests) EXPECT_EQ(r.query, "");

    // The email is not part of the token record; it is kept in the users row checked next.
    EXPECT_EQ(store.secret, R"({"access":")" + access + R"(","refresh":")" + refresh + R"(","apiBaseUrl":")" + base +
                                R"(","username":"asha","firstName":"Asha","studentCode":"STU-1042"})");

    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE cloud_user_id = '42' AND email = 'asha@example.com' AND "
                    "auth_state = 'authenticated' AND role = 'student' AND length(id) = 36"),
              1);
    // The column holds JSON, so a plain text carries its quotes.
    EXPECT_EQ(text("SELECT value_json FROM application_settings WHERE key = 'cloud_api_base_url' AND scope = 'global'"),
              "\"" + base + "\"");
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_profiles WHERE is_active = 1 AND display_name = 'Asha Verma' AND "
                    "email = 'asha@example.com' AND mobile_no = '9876543210' AND state = 'Bihar'"),
              1);
    // This column uses a space between date and time and has neither fraction nor offset, unlike
    // the RFC 3339 texts. regex_match has to cover the whole value, so extra characters would
    // fail.
    EXPECT_TRUE(std::regex_match(text("SELECT updated_at FROM student_profiles WHERE is_active = 1").value_or(""),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // Signing in changes the profile but must not queue that change for the cloud.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), 0);
}

// Runs sign-in into a failure at each of its three requests in turn. The late rows matter most:
// when device registration is refused, login and account details have already succeeded, yet
// nothing may have been stored. So the tokens, the user, the address and the profile may be
// written only after the last request has gone well.
TEST_F(Account, FailedSignInStoresNothingAndKeepsTheEarlierAccount) {
    const std::string base = cloud.base_url();
    const std::string earlier =
        R"({"access":"old-a","refresh":"old-r","apiBaseUrl":"https://old.example","username":"old","firstName":null,"studentCode":null})";
    // An empty path means no canned reply: the server answers by itself and the loop signs in with
    // a wrong password instead.
    struct Case {
        std::string name;
        std::string path;
        CannedReply reply;
        std::string error;
    };
    const CannedReply stall{.fault = Fault::StallBeforeReply, .stall = kPastTimeout};
    const CannedReply close{.fault = Fault::CloseConnection};
    // The error text tells how far a request got. A stall or a closed connection before the reply
    // is a sending error with the address in it; a stall inside the body comes after the status
    // and is a decoding error, the same as for malformed JSON. A token with a line break cannot go
    // into the Authorization header, so it fails while the next request is being built.
    const std::vector<Case> cases = {
        {"wrong password", "", {}, "Login failed (HTTP 401 Unauthorized)"},
        {"unknown status", kLogin, {.status = 599, .body = "{}"}, "Login failed (HTTP 599 <unknown status code>)"},
        {"redirect", kLogin, {.status = 307, .body = ""}, "Login failed (HTTP 307 Temporary Redirect)"},
        {"no content", kLogin, {.status = 204, .body = ""}, "Invalid login response: error decoding response body"},
        {"trailing garbage", kLogin, {.status = 200, .body = R"({"access":"a","refresh":"r"} x)"},
         "Invalid login response: error decoding response body"},
        {"wrong type", kLogin, {.status = 200, .body = R"({"access":"a","refresh":7})"},
         "Invalid login response: error decoding response body"},
        {"malformed", kLogin, {.status = 200, .body = R"({"access":"a",)"},
         "Invalid login response: error decoding response body"},
        {"login stalls", kLogin, stall, "Could not reach cloud server: error sending request for url (" + base + kLogin + ")"},
        {"login closes", kLogin, close, "Could not reach cloud server: error sending request for url (" + base + kLogin + ")"},
        {"login body stalls", kLogin, {.status = 200, .fault = Fault::StallInBody, .stall = kPastTimeout},
         "Invalid login response: error decoding response body"},
        {"token with a line break", kLogin, {.status = 200, .body = R"({"access":"a\r\nX-Evil: 1","refresh":"r"})"},
         "Failed to fetch user info: builder error for url (" + base + kMe + ")"},
        {"me html error", kMe, {.status = 500, .body = "<html>oops</html>", .content_type = "text/html"},
         "Invalid /auth/me response: error decoding response body"},
        {"me id as text", kMe, {.status = 200, .body = R"({"id":"42","username":"asha","email":"e"})"},
         "Invalid /auth/me response: error decoding response body"},
        {"me stalls", kMe, stall, "Failed to fetch user info: error sending request for url (" + base + kMe + ")"},
        {"device refused", kDevices, {.status = 403, .body = "{}"}, "Device registration failed (HTTP 403 Forbidden)"},
        {"device closes", kDevices, close, "Failed to register device: error sending request for url (" + base + kDevices + ")"},
        {"device stalls", kDevices, stall, "Failed to register device: error sending request for url (" + base + kDevices + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A reply set with reply_always would otherwise stay in force for the following rows.
        cloud.clear_replies();
        // Always, not once: the client may retry a request whose reused connection was dropped.
        if (!c.path.empty()) cloud.reply_always(c.path, c.reply);
        // Planted directly and not through the store's write call, so the count of writes checked
        // below stays at zero unless sign-in itself writes.
        store.secret = earlier;
        auto result = sign_in(c.path.empty() ? "wrong" : "s3cret pass");
        // Asking a successful Result for its error throws, so the test must stop here first.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(store.secret, earlier);
        // Comparing the secret alone would miss a sign-in that overwrites the record and then puts
        // the old one back.
        EXPECT_EQ(store.writes, 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM application_settings WHERE key = 'cloud_api_base_url'"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM student_profiles WHERE display_name = 'Guest Student'"), 1);
        // The device row is made before the login request and survives the failure; the later rows
        // use it again, so the number stays at one throughout the loop.
        EXPECT_EQ(count("SELECT COUNT(*) FROM devices"), 1);
    }
}

// Both hosts begin with an allowed local name but go on after it, so a check that compares only
// the start would let plain HTTP through to them.
TEST_F(Account, RefusedAddressSendsNothingAndMakesNoDevice) {
    auto result = login(*db, store, "http://localhost.evil.example", "asha", "s3cret pass", "0.1.62", short_timeouts());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Cloud server URL must use HTTPS (HTTP is only allowed for localhost/127.0.0.1).");
    auto created = register_account(*db, store, "http://127.0.0.1.nip.io", "a", "e", "", "p", "0.1.62", short_timeouts());
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), result.error());
    EXPECT_TRUE(cloud.requests().empty());
    // The address is judged before the device row is made, in contrast to a sign-in that fails at
    // the server and leaves one row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM devices"), 0);
}

TEST_F(Account, SignInReadsAccountDetailsWhateverTheirStatus) {
    // The body is an array with id, username and email by position, sent with an error status.
    // Sign-in accepts it because it goes by the body alone; the reply is used up by this, so the
    // second request gets the server's usual answer.
    cloud.reply_once(kMe, {.status = 500, .body = R"([42,"asha","asha@example.com"])"});
    auto result = sign_in();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result->isAuthenticated);
    // The stored record lacks the details, so the closing status asked for them again.
    EXPECT_EQ(result->studentCode, "STU-1042");
    EXPECT_EQ(cloud.requests_to(kMe).size(), 2u);
}

// The tokens are stored before the local user is saved, so a store that refuses leaves the users
// table empty. Failing to write and failing to open have texts of their own.
TEST_F(Account, StoreFailuresEndTheSignInWithTheStoreText) {
    store.write_error = "locked collection";
    auto result = sign_in();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Failed to store tokens in Secret Service: locked collection");
    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 0);

    // Cleared so that the second sign-in can fail only at opening the store.
    store.write_error.reset();
    store.open_error = "no D-Bus session";
    result = sign_in();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Failed to open Secret Service: no D-Bus session");
    EXPECT_FALSE(store.secret);
}

// The opposite case to a failing store: here the tokens are already written when the database
// fails. The caller gets an error although the account is signed in, and the tokens are not taken
// back.
TEST_F(Account, LocalUserFailureLeavesTheAccountSignedIn) {
    exec("DROP TABLE users;");
    auto result = sign_in();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Failed to clear cached user: no such table: users");
    ASSERT_TRUE(store.secret);
    EXPECT_TRUE(load_cloud_tokens(store));
}

// Triggers make one statement fail at a time: clearing the old user, inserting the new one, saving
// the address, updating the profile. The number of users left shows that the steps are not undone
// together: after a failed insert the old row is already gone (0), and after a failed setting or
// profile the new row stays (1).
TEST_F(Account, SavingTheLocalUserStopsAtTheFirstFailingStatement) {
    MeResponse me;
    // A negative id checks that the number is kept as signed text.
    me.id = -5;
    me.username = "u";
    me.email = "u@example.com";
    struct Case {
        std::string trigger;
        std::string error;
        int64_t users_after;
    };
    const std::vector<Case> cases = {
        {"CREATE TRIGGER t BEFORE DELETE ON users BEGIN SELECT RAISE(ABORT, 'no delete'); END;",
         "Failed to clear cached user: no delete", 1},
        {"CREATE TRIGGER t BEFORE INSERT ON users BEGIN SELECT RAISE(ABORT, 'no insert'); END;",
         "Failed to save local user metadata: no insert", 0},
        {"CREATE TRIGGER t BEFORE INSERT ON application_settings BEGIN SELECT RAISE(ABORT, 'no setting'); END;",
         "Failed to save cloud_api_base_url: no setting", 1},
        {"CREATE TRIGGER t BEFORE UPDATE ON student_profiles BEGIN SELECT RAISE(ABORT, 'no profile'); END;",
         "Failed to sync active student profile: no profile", 1},
    };
    for (const auto& c : cases) {
        // Starts each row with exactly one earlier user, so the count afterwards depends on that
        // row's trigger alone.
        exec("DELETE FROM users; DELETE FROM application_settings; "
             "INSERT INTO users (id, cloud_user_id, email, auth_state) VALUES ('old', '1', 'old@example.com', 'offline');");
        exec(c.trigger);
        auto saved = save_local_user(*db, "https://cloud.example", me);
        // The next row creates a trigger with the same name, and the save after the loop has to
        // run without one.
        exec("DROP TRIGGER t;");
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), c.error);
        EXPECT_EQ(count("SELECT COUNT(*) FROM users"), c.users_after) << c.error;
    }
    // The quotes in the address must be escaped when it is saved as JSON and come back unescaped
    // through auth_status.
    ASSERT_TRUE(save_local_user(*db, "https://cloud.example/\"q\"", me).ok());
    EXPECT_EQ(text("SELECT cloud_user_id FROM users"), "-5");
    EXPECT_EQ(text("SELECT value_json FROM application_settings WHERE key = 'cloud_api_base_url'"),
              R"("https://cloud.example/\"q\"")");
    EXPECT_EQ(auth_status(*db, store, "0.1.62", short_timeouts())->apiBaseUrl, "https://cloud.example/\"q\"");
}

// The account fills only gaps in the profile. A chosen name and an email stay, the empty state
// takes the account's value, and the empty mobile number stays empty because the account has none.
// The name counts as a gap only while it is the placeholder 'Guest Student', which the second half
// sets up.
TEST_F(Account, ProfileKeepsItsOwnNameAndContactFields) {
    exec("UPDATE student_profiles SET display_name = 'Meera', email = 'meera@home.example', mobile_no = '', state = ''");
    cloud.add_account({.username = "plain", .password = "pw", .email = "p@example.com", .display_name = "   ",
                       .first_name = "P", .student_code = "S", .mobile_no = std::nullopt, .state = "Goa"});
    ASSERT_TRUE(login(*db, store, cloud.base_url(), "plain", "pw", "0.1.62", short_timeouts()).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_profiles WHERE display_name = 'Meera' AND "
                    "email = 'meera@home.example' AND mobile_no = '' AND state = 'Goa'"),
              1);

    exec("UPDATE student_profiles SET display_name = 'Guest Student'");
    ASSERT_TRUE(login(*db, store, cloud.base_url(), "plain", "pw", "0.1.62", short_timeouts()).ok());
    // A blank display name gives way to the username.
    EXPECT_EQ(text("SELECT display_name FROM student_profiles WHERE is_active = 1"), "plain");
    // The second sign-in replaced the user row instead of adding one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM users"), 1);
}

// The limit is 60 code points. The first name has its space in 60th place, so the cut leaves 59
// letters and a blank that is trimmed away; the second has 61 letters of three bytes and keeps 180
// bytes, where a cut by bytes would keep only 20 letters.
TEST_F(Account, LongAccountNameIsCutToWhatAProfileMayHold) {
    // 59 letters and a space at the cut: the name ends at the letters. Devanagari is cut by code points.
    const std::string latin = std::string(59, 'k') + " Ramachandran";
    std::string devanagari;
    for (int i = 0; i < 61; ++i) devanagari += "\u0915";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {latin, std::string(59, 'k')},
        {devanagari, devanagari.substr(0, 60 * 3)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [account_name, profile_name] = cases[i];
        const std::string username = "long" + std::to_string(i);
        // Without the placeholder name the profile would keep the name taken over in the previous
        // round.
        exec("UPDATE student_profiles SET display_name = 'Guest Student'");
        cloud.add_account({.username = username, .password = "pw", .email = "l@example.com",
                           .display_name = account_name, .first_name = "L", .student_code = "S",
                           .mobile_no = std::nullopt, .state = std::nullopt});
        ASSERT_TRUE(login(*db, store, cloud.base_url(), username, "pw", "0.1.62", short_timeouts()).ok());
        const std::string stored = text("SELECT display_name FROM student_profiles WHERE is_active = 1").value_or("");
        EXPECT_EQ(stored, profile_name);
        // The name can be saved again as it is, so the profile's other fields stay editable.
        EXPECT_TRUE(profiles::validate_profile_fields(stored, "en", 30).ok());
    }
}

// Registration sends no request for account details before it registers the device, so it first
// works with what was typed: the first name is the first word of the username, the student code is
// missing and the user id is stored as 0. The missing code makes the closing status ask the
// server, and that request is made to fail here so that the typed values remain visible.
TEST_F(Account, RegistrationUsesTypedDetailsThenTheServers) {
    cloud.reply_once(kMe, {.status = 503, .body = ""});  // the closing status cannot refresh
    auto created = register_account(*db, store, cloud.base_url(), " ravi kumar", "ravi@example.com", "", "pw 1",
                                    "0.1.62", short_timeouts());
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /api/v1/auth/register/", "POST /api/v1/devices/register/",
                                                 "GET /api/v1/auth/me/"}));
    EXPECT_EQ(cloud.requests_to(kRegister)[0].body,
              R"({"email":"ravi@example.com","mobileNo":"","password":"pw 1","username":" ravi kumar"})");
    // The leading space is kept in the username, both in the request and in the reply; only the
    // profile's name further down is trimmed.
    EXPECT_EQ(created->username, " ravi kumar");
    EXPECT_EQ(created->firstName, "ravi");
    EXPECT_FALSE(created->studentCode);
    EXPECT_EQ(created->email, "ravi@example.com");
    EXPECT_EQ(text("SELECT cloud_user_id FROM users"), "0");
    EXPECT_EQ(text("SELECT display_name FROM student_profiles WHERE is_active = 1"), "ravi kumar");

    // The next status reaches the server and takes its details.
    auto later = status();
    ASSERT_TRUE(later.ok());
    EXPECT_TRUE(later->studentCode.has_value());
    EXPECT_NE(text("SELECT cloud_user_id FROM users"), "0");
    // The details fetched by the status call must also reach the token store, or a later status
    // would have to fetch them again.
    auto stored = load_cloud_tokens(store);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->studentCode, later->studentCode);
}

TEST_F(Account, RegistrationFailures) {
    struct Case {
        CannedReply reply;
        std::string error;
    };
    // The second row is a success status whose array has one entry only, so the refresh token is
    // missing and the body cannot be read.
    const std::vector<Case> cases = {
        {{.status = 400, .body = R"({"username":["taken"]})"}, "Registration failed (HTTP 400 Bad Request)"},
        {{.status = 201, .body = R"(["a"])"}, "Invalid registration response: error decoding response body"},
        {{.fault = Fault::CloseConnection},
         "Could not reach cloud server: error sending request for url (" + cloud.base_url() + kRegister + ")"},
    };
    for (const auto& c : cases) {
        cloud.reply_once(kRegister, c.reply);
        auto created = register_account(*db, store, cloud.base_url(), "new", "n@example.com", "1", "pw", "0.1.62",
                                        short_timeouts());
        ASSERT_FALSE(created.ok());
        EXPECT_EQ(created.error(), c.error);
    }
    // A failed registration ends before the device request and leaves no tokens, so the user
    // remains signed out.
    EXPECT_FALSE(store.secret);
    EXPECT_TRUE(cloud.requests_to(kMe).empty());
    EXPECT_TRUE(cloud.requests_to(kDevices).empty());
}

TEST_F(Account, SignOutDeletesTokensAndKeepsTheRest) {
    ASSERT_TRUE(sign_in().ok());
    // Drops the requests of the sign-in, so that the empty list checked below speaks for the
    // sign-out alone.
    cloud.clear_requests();
    auto out = logout(*db, store, "0.1.62", short_timeouts());
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->to_reply_json(),
              R"({"isAuthenticated":false,"username":null,"email":null,"firstName":null,"studentCode":null,)"
              R"("deviceId":")" + device_id() + R"(","apiBaseUrl":")" + cloud.base_url() + R"("})");
    EXPECT_FALSE(store.secret);
    // The user row is marked and not deleted: the installation still knows who was signed in last.
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE auth_state = 'offline'"), 1);
    // Signing out is purely local and therefore works without a connection.
    EXPECT_TRUE(cloud.requests().empty());

    // Again, with no entry and a store that cannot be reached: still fine.
    store.open_error = "gone";
    auto again = logout(*db, store, "0.1.62", short_timeouts());
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->isAuthenticated);

    exec("DROP TABLE users;");
    // An unreachable token store is passed over, but a database that cannot record the sign-out is
    // reported.
    auto broken = logout(*db, store, "0.1.62", short_timeouts());
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error(), "Failed to update local user auth state: no such table: users");
}

// Asking for the status is enough to create the device row, even before any sign-in; the reply
// then already carries its id together with the default address.
TEST_F(Account, StatusOnAFreshInstallation) {
    auto fresh = status();
    ASSERT_TRUE(fresh.ok());
    EXPECT_EQ(fresh->to_reply_json(),
              R"({"isAuthenticated":false,"username":null,"email":null,"firstName":null,"studentCode":null,)"
              R"("deviceId":")" + device_id() + R"(","apiBaseUrl":")" + kDefaultApiBaseUrl + R"("})");
    EXPECT_EQ(count("SELECT COUNT(*) FROM devices"), 1);

    // A setting that is not a JSON string falls back to the default address.
    exec("INSERT INTO application_settings (key, value_json) VALUES ('cloud_api_base_url', 'https://bare')");
    // The planted value lacks the quotes that a JSON text needs.
    EXPECT_EQ(status()->apiBaseUrl, kDefaultApiBaseUrl);
    // An unreadable token record counts as signed out.
    store.secret = R"({"access":"a","refresh":"r","username":"u"})";
    // The planted record has no apiBaseUrl. One missing required field makes the whole record
    // unreadable, even with both tokens present.
    EXPECT_FALSE(status()->isAuthenticated);
}

// Shows what counts as missing, which differs by field. For the first name and the student code
// only null does, so an empty text asks for nothing; for the active profile's mobile number blanks
// do as well. Without an active profile there is no number to fill, so no request is made.
TEST_F(Account, StatusRefreshesOnlyWhenDetailsAreMissing) {
    ASSERT_TRUE(sign_in().ok());
    const StoredCloudTokens signed_in = *load_cloud_tokens(store);
    struct Case {
        std::string name;
        std::optional<std::string> first_name;
        std::optional<std::string> student_code;
        std::optional<std::string> active_mobile;  // none: no active profile
        bool refreshes;
    };
    const std::vector<Case> cases = {
        {"all present", "Asha", "STU-1042", "9876543210", false},
        {"blank mobile", "Asha", "STU-1042", "   ", true},
        {"no first name", std::nullopt, "STU-1042", "9876543210", true},
        {"no student code", "Asha", std::nullopt, "9876543210", true},
        {"empty texts count as present", "", "", "9876543210", false},
        {"no active profile", "Asha", "STU-1042", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row changes a fresh copy of the signed-in record, so values fetched in one row
        // cannot leak into the next.
        StoredCloudTokens planted = signed_in;
        planted.firstName = c.first_name;
        planted.studentCode = c.student_code;
        store.secret = planted.to_stored_json();
        if (c.active_mobile) {
            exec("UPDATE student_profiles SET is_active = 1");
            // The guard lives only to the end of this block; the database lock is released before
            // status() needs the database.
            auto guard = db->lock();
            auto stmt = guard->conn().prepare("UPDATE student_profiles SET mobile_no = ?1");
            stmt->bind(1, *c.active_mobile);
            ASSERT_TRUE(stmt->run().ok());
        } else {
            exec("UPDATE student_profiles SET is_active = 0");
        }
        cloud.clear_requests();
        auto result = status();
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(cloud.requests_to(kMe).size(), c.refreshes ? 1u : 0u);
        if (c.refreshes) {
            EXPECT_EQ(result->firstName, "Asha");
            EXPECT_EQ(result->studentCode, "STU-1042");
            EXPECT_EQ(load_cloud_tokens(store)->studentCode, "STU-1042");
        } else {
            // Without a request the planted value comes back as it is, the empty text included.
            EXPECT_EQ(result->firstName, c.first_name);
        }
    }
}

// The server's answer replaces the stored details as a whole: a student code absent from it is
// cleared and not kept. A failed request, on the other hand, changes nothing and is not reported;
// the status still succeeds and shows the user as signed in.
TEST_F(Account, StatusRefreshTakesTheServersAbsentValuesAndIgnoresFailures) {
    ASSERT_TRUE(sign_in().ok());
    exec("UPDATE student_profiles SET mobile_no = ''");  // every status now refreshes

    // This answer has no mobile number, so the profile's stays blank and the calls that follow go
    // to the server too.
    cloud.reply_once(kMe, {.status = 200, .body = R"({"id":42,"username":"asha","email":"asha@example.com","firstName":"A"})"});
    auto result = status();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->firstName, "A");
    EXPECT_FALSE(result->studentCode);
    EXPECT_FALSE(load_cloud_tokens(store)->studentCode);

    const std::string before = *store.secret;
    // A refusal, an array too short to hold the required fields, a late answer and a dropped
    // connection: four ways to get no details.
    for (const CannedReply& fault : {CannedReply{.status = 401, .body = "{}"},
                                     CannedReply{.status = 200, .body = "[42]"},
                                     CannedReply{.fault = Fault::StallBeforeReply, .stall = kPastTimeout},
                                     CannedReply{.fault = Fault::CloseConnection}}) {
        cloud.reply_once(kMe, fault);
        auto kept = status();
        ASSERT_TRUE(kept.ok());
        EXPECT_TRUE(kept->isAuthenticated);
        EXPECT_EQ(kept->firstName, "A");
        EXPECT_EQ(*store.secret, before);
    }

    // A refresh whose store fails still shows the server's values.
    store.write_error = "locked";
    // The server answers normally again and only saving fails, so the reply holds the fresh code
    // while the stored record stays at its earlier text.
    auto shown = status();
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(shown->studentCode, "STU-1042");
    EXPECT_EQ(*store.secret, before);
}

// A status call reads the tokens, waits for the server and then writes the details back. If the
// account changes during the wait, writing back would revive a signed-out account or overwrite the
// new one with the old. Both cases are played with a second thread: the first round only signs
// out, the second also stores another account's tokens.
TEST_F(Account, StatusRefreshLeavesASignOutOrSignInMadeMeanwhileByAnotherProcess) {
    for (const bool signs_in_again : {false, true}) {
        ASSERT_TRUE(sign_in().ok());
        exec("UPDATE student_profiles SET mobile_no = ''");  // every status now refreshes
        // The answer arrives after another process of the app on this installation has signed out (and
        // perhaps in again, as someone else).
        cloud.reply_once(kMe, {.status = 200,
                               .body = R"({"id":42,"username":"asha","email":"a@example.com","studentCode":"OLD"})",
                               .fault = Fault::StallBeforeReply,
                               .stall = std::chrono::milliseconds(700)});
        // Counts the detail requests that have arrived. Once the number rises, the waiting call
        // has read the old tokens, and only then may the main thread sign out.
        const auto asked = [&] { return std::ranges::count(paths(), std::string("GET ") + kMe); };
        const auto before = asked();
        // Result has no empty state, so it starts as an error that the thread replaces.
        Result<CloudAuthStatus> racing = fail("not run");
        std::thread waiting([&] { racing = status(); });
        while (asked() == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(logout(*db, store, "0.1.62", short_timeouts()).ok());
        std::optional<StoredCloudTokens> other;
        if (signs_in_again) {
            // Stored directly instead of through login, which would send requests of its own and
            // take part of the waiting time.
            other = StoredCloudTokens{.access = "other-access",
                                      .refresh = "r",
                                      .apiBaseUrl = cloud.base_url(),
                                      .username = "ravi",
                                      .firstName = "Ravi",
                                      .studentCode = "STU-7"};
            ASSERT_TRUE(store_cloud_tokens(store, *other).ok());
        }
        // Only after the join may `racing` be read, and only then has the late answer been dealt
        // with.
        waiting.join();
        ASSERT_TRUE(racing.ok()) << racing.error();
        const auto kept = load_cloud_tokens(store);
        EXPECT_EQ(kept.has_value(), signs_in_again);
        // The reply describes the account that is stored now, not the one for which the request
        // was made.
        EXPECT_EQ(racing->isAuthenticated, signs_in_again);
        if (signs_in_again) {
            EXPECT_EQ(kept->access, "other-access");
            EXPECT_EQ(racing->studentCode, "STU-7");
        } else {
            EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE auth_state = 'authenticated'"), 0);
        }
        (void)logout(*db, store, "0.1.62", short_timeouts());
    }
}

// Checks the default value by itself and then the behaviour with a shorter one, so the test need
// not wait two seconds.
TEST_F(Account, StatusRefreshIsBoundedByItsTwoSecondTimeOut) {
    EXPECT_EQ(AccountTimeouts{}.status_refresh, std::chrono::milliseconds(2000));
    ASSERT_TRUE(sign_in().ok());
    exec("UPDATE student_profiles SET mobile_no = ''");
    // The answer comes after the status refresh's time-out but well within the other two: taken, it
    // would replace the student code.
    cloud.reply_once(kMe, {.status = 200,
                           .body = R"({"id":42,"username":"asha","email":"e","studentCode":"STU-LATE"})",
                           .fault = Fault::StallBeforeReply,
                           .stall = kPastTimeout});
    const auto started = std::chrono::steady_clock::now();
    // The other two time-outs are set to 30 seconds, so that only the one for the status refresh
    // can end the wait.
    auto result = auth_status(*db, store, "0.1.62",
                              {.sign_in = std::chrono::seconds(30),
                               .status_refresh = kShortTimeout,
                               .token_refresh = std::chrono::seconds(30)});
    ASSERT_TRUE(result.ok());
    // The code from sign-in is still there, so the late answer was not used.
    EXPECT_EQ(result->studentCode, "STU-1042");
    // The transfer library times out on a clock of its own, in whole milliseconds: it may end a hair early.
    EXPECT_GE(std::chrono::steady_clock::now() - started, kShortTimeout - std::chrono::milliseconds(20));
}

// refresh_tokens changes the record it is given and the stored one together. A new refresh token
// replaces the old one only if the server sends one that is not empty; the three successful calls
// cover none, an empty one and a real one.
TEST_F(Account, TokenRefresh) {
    ASSERT_TRUE(sign_in().ok());
    StoredCloudTokens tokens = *load_cloud_tokens(store);
    const std::string old_access = tokens.access;
    const std::string old_refresh = tokens.refresh;

    ASSERT_TRUE(refresh_tokens(tokens, store, short_timeouts()));
    EXPECT_NE(tokens.access, old_access);
    EXPECT_EQ(tokens.refresh, old_refresh);  // the server sent none
    EXPECT_EQ(load_cloud_tokens(store)->access, tokens.access);
    const auto sent = cloud.requests_to(kRefresh);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"refresh":")" + old_refresh + R"("})");
    // The refresh token in the body is the proof of identity; the old access token is not sent
    // along.
    EXPECT_FALSE(sent[0].header("Authorization"));

    cloud.reply_once(kRefresh, {.status = 200, .body = R"({"access":"a2","refresh":""})"});
    ASSERT_TRUE(refresh_tokens(tokens, store, short_timeouts()));
    EXPECT_EQ(tokens.access, "a2");
    EXPECT_EQ(tokens.refresh, old_refresh);
    // Tokens are accepted by position as well, access first and refresh second.
    cloud.reply_once(kRefresh, {.status = 200, .body = R"(["a3","r3"])"});
    ASSERT_TRUE(refresh_tokens(tokens, store, short_timeouts()));
    EXPECT_EQ(tokens.refresh, "r3");

    const StoredCloudTokens before = tokens;
    // The first reply holds a usable access token but a refusing status, and the status decides
    // here, unlike the reading of account details at sign-in. After a failure the caller's record
    // must be unchanged, so that the refresh can be tried again.
    for (const CannedReply& fault : {CannedReply{.status = 401, .body = R"({"access":"x"})"},
                                     CannedReply{.status = 200, .body = R"({"refresh":"x"})"},
                                     CannedReply{.fault = Fault::CloseConnection}}) {
        cloud.reply_once(kRefresh, fault);
        EXPECT_FALSE(refresh_tokens(tokens, store, short_timeouts()));
        EXPECT_EQ(tokens.access, before.access);
        EXPECT_EQ(tokens.refresh, before.refresh);
    }
}

TEST_F(Account, TokenStoreReadsWhatItWrites) {
    // The last two fields are left without a value to show that they are written as null and not
    // dropped.
    StoredCloudTokens tokens{"a", "r", "https://x", "u", std::nullopt, std::nullopt};
    ASSERT_TRUE(store_cloud_tokens(store, tokens).ok());
    EXPECT_EQ(store.secret, R"({"access":"a","refresh":"r","apiBaseUrl":"https://x","username":"u","firstName":null,"studentCode":null})");
    auto loaded = load_cloud_tokens(store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->to_stored_json(), *store.secret);
    store.open_error = "unreachable";
    // A store that cannot be opened looks the same as one without tokens: the caller gets nothing
    // and no error.
    EXPECT_FALSE(load_cloud_tokens(store));
    delete_cloud_tokens(store);  // ignored failure
    store.open_error.reset();
    // With the store open again this call really removes the entry; the one before it had no
    // effect.
    delete_cloud_tokens(store);
    EXPECT_FALSE(load_cloud_tokens(store));
    delete_cloud_tokens(store);  // nothing there: nothing happens
}

}  // namespace
}  // namespace velmoran::cloud
