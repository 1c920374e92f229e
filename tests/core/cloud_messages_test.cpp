/*
 * Checks the texts the cloud client takes in and gives out: typed server addresses, status lines,
 * request bodies, server replies, the stored token record and version strings. Most tests walk a
 * table of literal inputs and compare the parsed result, or just whether the input reads, with the
 * expected one. Readers are strict about types, required fields and trailing text, and lenient
 * about unknown keys. The tests share no state, so they can run in any order, and a table row can
 * be added without touching the others.
 */
#include <gtest/gtest.h>

#include "cloud/account.h"
#include "cloud/device.h"
#include "cloud/http.h"
#include "cloud/messages.h"
#include "cloud/server_address.h"
#include "cloud/token_store.h"
#include "cloud/updates.h"
#include "json/writer.h"
#include "util/platform.h"

namespace velmoran::cloud {
namespace {

TEST(ServerAddress, AcceptedAddressesKeepTheirTypedCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  HTTPS://LocalHost/api///  ", "HTTPS://LocalHost/api"},
        {"http://localhost:8080/", "http://localhost:8080"},
        {"http://127.0.0.1", "http://127.0.0.1"},
        {"HTTP://LOCALHOST:3000/api/", "HTTP://LOCALHOST:3000/api"},
        {"http://127.0.0.1:8000/prefix?x#y", "http://127.0.0.1:8000/prefix?x#y"},
        {"https://cloud.example/ /", "https://cloud.example/ "},  // the uncovered blank stays
        {"\u00a0https://cloud.example\u2003", "https://cloud.example"},
        {"https://user@cloud.example", "https://user@cloud.example"},
    };
    for (const auto& [typed, expected] : cases) {
        auto base = normalize_api_base_url(typed);
        // Fatal on purpose: the next line dereferences the result, which holds a value only when
        // ok() is true.
        ASSERT_TRUE(base.ok()) << typed << ": " << base.error();
        EXPECT_EQ(*base, expected) << typed;
    }
}

TEST(ServerAddress, RefusedAddressesAllGetTheOneMessage) {
    for (const std::string typed :
         {"http://192.168.1.10", "http://cloud.example", "ftp://localhost", "localhost", "", "   ", "https://",
          "https:///", "http://localhost.evil.example", "http://127.0.0.1.nip.io", "http://localhost@evil.example",
          "http://user:pw@localhost", "http://localhost:", "http://localhost:80a", "http://[::1]:8000",
          "http://127.0.0.10"}) {
        auto base = normalize_api_base_url(typed);
        ASSERT_FALSE(base.ok()) << typed;
        EXPECT_EQ(base.error(), "Cloud server URL must use HTTPS (HTTP is only allowed for localhost/127.0.0.1).");
    }
}

// The phrases are compared exactly, including the missing hyphen in 203. Codes without a phrase,
// among them 306 and 509, keep their number in front of the fixed placeholder, so the text still
// tells which code arrived.
TEST(StatusText, RegisteredPhrasesAndUnknownCodes) {
    const std::vector<std::pair<long, std::string>> cases = {
        {200, "200 OK"},
        {203, "203 Non Authoritative Information"},
        {204, "204 No Content"},
        {302, "302 Found"},
        {401, "401 Unauthorized"},
        {403, "403 Forbidden"},
        {409, "409 Conflict"},
        {413, "413 Payload Too Large"},
        {414, "414 URI Too Long"},
        {416, "416 Range Not Satisfiable"},
        {418, "418 I'm a teapot"},
        {422, "422 Unprocessable Entity"},
        {425, "425 Too Early"},
        {451, "451 Unavailable For Legal Reasons"},
        {500, "500 Internal Server Error"},
        {511, "511 Network Authentication Required"},
        {306, "306 <unknown status code>"},
        {427, "427 <unknown status code>"},
        {509, "509 <unknown status code>"},
        {599, "599 <unknown status code>"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(status_text(code), text);
}

// The expected strings fix the key order: "password" precedes "username" whatever order the
// builder adds them in. Values are passed on as given: the blanks around Alice stay, and the quote
// inside the password is escaped.
TEST(RequestBodies, KeysGoOutByteSortedWithoutWhiteSpace) {
    EXPECT_EQ(json::to_sorted_text(login_request(" Alice ", "p\"w ")),
              R"({"password":"p\"w ","username":" Alice "})");
    // An empty mobile number is still sent as "" and not left out or turned into null.
    EXPECT_EQ(json::to_sorted_text(register_request("ravi kumar", "r@example.com", "", "pw")),
              R"({"email":"r@example.com","mobileNo":"","password":"pw","username":"ravi kumar"})");
    EXPECT_EQ(json::to_sorted_text(refresh_request("rt")), R"({"refresh":"rt"})");
    const DeviceIdentity device{"d-1", std::string(64, 'a')};
    // The expected text takes the OS version from the platform constant, so the test holds on
    // whichever platform it is built for.
    EXPECT_EQ(json::to_sorted_text(device_registration_request(device, "0.1.62")),
              R"({"appVersion":"0.1.62","deviceFingerprintHash":")" + std::string(64, 'a') +
                  R"(","deviceId":"d-1","osVersion":")" + platform::kOsVersion + R"("})");
}

// A reply may be an object or an array whose elements stand for the fields in order. The array
// needs the first three fields and takes up to eight: two elements are too few, nine too many.
// Unknown object keys are skipped whatever they hold, while a repeated known key is refused.
TEST(ReplyReaders, MeResponse) {
    struct Case {
        std::string body;
        bool reads;
    };
    // The id must be a signed 64-bit integer: 9223372036854775807 reads and one more does not.
    // 5.0, 5e0 and -0 are refused although their value is whole, since they do not count as
    // integers here. After the closing bracket only white space may follow.
    const std::vector<Case> cases = {
        {R"({"id":7,"username":"a","email":"e","displayName":null,"extra":{"deep":[1,{"x":null}]}})", true},
        {R"([7,"a","e"])", true},
        {R"([7,"a","e",null,"F","S","M","ST"])", true},
        {R"({"id":9223372036854775807,"username":"a","email":"e"})", true},
        {R"({"id":-4,"username":"a","email":"e"} )" "\n\t\r", true},
        {R"([7,"a"])", false},
        {R"([7,"a","e",null,null,null,null,null,null])", false},
        {R"({"id":9223372036854775808,"username":"a","email":"e"})", false},
        {R"({"id":"7","username":"a","email":"e"})", false},
        {R"({"id":5.0,"username":"a","email":"e"})", false},
        {R"({"id":5e0,"username":"a","email":"e"})", false},
        {R"({"id":-0,"username":"a","email":"e"})", false},
        {R"({"id":7,"username":"a"})", false},
        {R"({"id":7,"username":"a","email":"e","email":"f"})", false},
        {R"({"id":7,"username":"a","email":"e"}{})", false},
        {R"({"id":7,"username":"a","email":"e"} x)", false},
        {"", false},
        {"<html>Server Error</html>", false},
        {"\"text\"", false},
        {"null", false},
        {"{\"id\":7,\"username\":\"\xff\",\"email\":\"e\"}", false},
        // A body that ends inside a character, a lone surrogate escape, an id beyond 64 bits.
        {"{\"id\":7,\"username\":\"a\xF4", false},
        {R"({"id":7,"username":"\udc00","email":"e"})", false},
        {R"({"id":7,"username":"a","email":"\ud800"})", false},
        {R"({"id":18446744073709551616,"username":"a","email":"e"})", false},
    };
    for (const auto& c : cases) {
        auto me = MeResponse::from_json_bytes(c.body);
        // The error text is fetched only when reading failed, because a result that is ok has no
        // error to show.
        EXPECT_EQ(me.ok(), c.reads) << c.body << (me.ok() ? "" : " -> " + me.error());
    }
    // Distinct values in each position show which field each element fills; a swap of two
    // neighbours would still read but fail here.
    auto full = MeResponse::from_json_bytes(R"([7,"a","e",null,"F","S","M","ST"])");
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->id, 7);
    EXPECT_FALSE(full->displayName);
    EXPECT_EQ(full->firstName, "F");
    EXPECT_EQ(full->studentCode, "S");
    EXPECT_EQ(full->mobileNo, "M");
    EXPECT_EQ(full->state, "ST");
    // Elements left off the end leave their optional fields empty, the same as an explicit null
    // does for displayName above.
    auto short_form = MeResponse::from_json_bytes(R"([-3,"a","e"])");
    ASSERT_TRUE(short_form.ok());
    EXPECT_EQ(short_form->id, -3);
    EXPECT_FALSE(short_form->firstName || short_form->studentCode || short_form->mobileNo || short_form->state);
}

// The two token replies differ in one rule: the first needs both tokens, the second only the
// access token. Therefore {"access":"a","refresh":null} is refused by the first reader and
// accepted by the second.
TEST(ReplyReaders, TokenReplies) {
    const std::vector<std::pair<std::string, bool>> jwt = {
        {R"({"access":"a","refresh":"r","user":{"id":1,"roles":["x"]}})", true},
        {R"(["a","r"])", true},
        {R"({"access":"a"})", false},
        {R"({"access":"a","refresh":null})", false},
        {R"(["a"])", false},
        {R"(["a","r","x"])", false},
        {R"({"access":1,"refresh":"r"})", false},
        {R"({"access":"a","access":"b","refresh":"r"})", false},
        {R"({"access":"\udc00","refresh":"r"})", false},
        {"{\"access\":\"a\",\"refresh\":\"r\xE0\xA4", false},
    };
    for (const auto& [body, reads] : jwt) EXPECT_EQ(JwtTokenResponse::from_json_bytes(body).ok(), reads) << body;

    // As an array this reply may have one or two elements. A third is refused even when it is
    // null, so surplus elements are not skipped the way unknown object keys are.
    const std::vector<std::pair<std::string, bool>> refresh = {
        {R"({"access":"a"})", true},
        {R"({"access":"a","refresh":null})", true},
        {R"(["a"])", true},
        {R"(["a","r"])", true},
        {R"([])", false},
        {R"(["a","r",null])", false},
        {R"({"refresh":"r"})", false},
    };
    for (const auto& [body, reads] : refresh) EXPECT_EQ(RefreshResp::from_json_bytes(body).ok(), reads) << body;
    auto only_access = RefreshResp::from_json_bytes(R"({"access":"a"})");
    ASSERT_TRUE(only_access.ok());
    EXPECT_FALSE(only_access->refresh);
}

// Notes may be missing from an object, but in an array their place must be filled, if only by
// null; in ["0.2.0",{}] the object lands where the notes belong. Each platform entry needs both
// url and signature, so one incomplete entry for another platform makes the whole manifest
// unreadable.
TEST(ReplyReaders, UpdateManifest) {
    const std::string key = platform::kUpdatePlatformKey;
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"version":"0.2.0","notes":"n","platforms":{")" + key + R"(":{"url":"u","signature":"s"}}})", true},
        {R"({"version":"0.2.0","platforms":{}})", true},
        {R"(["0.2.0",null,{}])", true},
        {R"(["0.2.0",{}])", false},
        {R"({"version":"0.2.0","platforms":[]})", false},
        {R"({"version":"0.2.0","platforms":{"other":{"url":"u"}}})", false},
        {R"({"version":"0.2.0","platforms":{"other":{"signature":"s"}}})", false},
        {R"({"version":"0.2.0","platforms":{"a":["u","s"]}})", true},
        {R"({"version":"0.2.0","platforms":{"a":["u"]}})", false},
        {R"({"version":2,"platforms":{}})", false},
        {"", false},
    };
    for (const auto& [body, reads] : cases) EXPECT_EQ(UpdateManifest::from_json_bytes(body).ok(), reads) << body;

    // A repeated platform key keeps the later entry; the key match is exact.
    auto manifest = UpdateManifest::from_json_bytes(
        R"({"version":"1","platforms":{")" + key + R"(":{"url":"first","signature":"s"},")" + key +
        R"(":{"url":"second","signature":"s"},")" + key + R"( ":{"url":"blank","signature":"s"}}})");
    ASSERT_TRUE(manifest.ok());
    auto asset = find_platform_asset(manifest->platforms);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->url, "second");
    // Built by hand so that the lookup is tested without the reader; the upper-case key must not
    // be matched by folding case.
    std::map<std::string, PlatformAsset> upper{{"LINUX-X86_64", {"u", "s"}}};
    EXPECT_FALSE(find_platform_asset(upper));
}

// Key order does not matter in an object, and the array form needs its first four elements.
// Failure yields an empty optional without a reason, so a damaged record looks the same to the
// caller as none.
TEST(StoredTokens, ReadingAndStoredForm) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {R"({"access":"a","refresh":"r","apiBaseUrl":"https://x","username":"u","firstName":null,"studentCode":null})", true},
        {R"({"username":"u","apiBaseUrl":"https://x","refresh":"r","access":"a","other":[1]})", true},
        {R"(["a","r","https://x","u"])", true},
        {R"(["a","r","https://x","u","F"])", true},
        {R"(["a","r","https://x"])", false},
        {R"({"access":"a","refresh":"r","username":"u"})", false},
        {R"({"access":"a","refresh":"r","apiBaseUrl":5,"username":"u"})", false},
        {R"({"access":"a","access":"b","refresh":"r","apiBaseUrl":"x","username":"u"})", false},
        {R"({"access":"a","refresh":"r","apiBaseUrl":"x","username":"u"}})", false},
        {R"({"access":"a","refresh":"r","apiBaseUrl":"x","username":"u"} )" "\r\n", true},
        // Stored text that ends inside a character or holds a lone surrogate reads as no record.
        {"{\"access\":\"a\",\"refresh\":\"r\",\"apiBaseUrl\":\"x\",\"username\":\"u\xF0\x9F\x98", false},
        {R"({"access":"a","refresh":"r","apiBaseUrl":"x","username":"u","firstName":"\udfff"})", false},
    };
    for (const auto& [text, reads] : cases) EXPECT_EQ(StoredCloudTokens::from_stored_text(text).has_value(), reads) << text;

    // Reading and writing back normalizes the record: the unknown "zzz" is dropped and the absent
    // studentCode appears as null. The written keys follow a fixed order of their own, not the
    // sorted order of the request bodies.
    auto extra = StoredCloudTokens::from_stored_text(
        R"({"zzz":1,"access":"a","refresh":"r","apiBaseUrl":"https://x","username":"u","firstName":null})");
    ASSERT_TRUE(extra);
    EXPECT_FALSE(extra->firstName);
    EXPECT_EQ(extra->to_stored_json(),
              R"({"access":"a","refresh":"r","apiBaseUrl":"https://x","username":"u","firstName":null,"studentCode":null})");
}

// Only the required texts are set, so the output shows the defaults: flags are false, and unset
// optional values keep their key with null, which gives a reader the same set of keys each time.
TEST(ReplyRecords, AbsentValuesAreWrittenAsNull) {
    CloudAuthStatus status;
    status.deviceId = "d";
    status.apiBaseUrl = "https://x";
    EXPECT_EQ(status.to_reply_json(),
              R"({"isAuthenticated":false,"username":null,"email":null,"firstName":null,"studentCode":null,)"
              R"("deviceId":"d","apiBaseUrl":"https://x"})");
    UpdateCheckResult result;
    result.currentVersion = "0.1.62";
    result.message = "m";
    EXPECT_EQ(result.to_reply_json(),
              R"({"updateAvailable":false,"currentVersion":"0.1.62","latestVersion":null,"releaseNotes":null,)"
              R"("downloadUrl":null,"message":"m"})");
}

// Leading "v" letters are dropped, the rest is split at dots, and parts are compared as numbers
// from the left; if all shared parts are equal, the longer list wins. A part that is not a number
// counts as 0, so "1.3-beta" becomes {1,0} and is not newer than {1,2}, while "1.2.x" becomes
// {1,2,0} and beats {1,2}.
TEST(Versions, NewerByPartsWithLongerListWinning) {
    struct Case {
        std::string candidate;
        std::string current;
        bool newer;
    };
    const std::vector<Case> cases = {
        {"0.1.67", "0.1.62", true},  {"0.1.62", "0.1.62", false}, {"v0.1.62", "0.1.62", false},
        {"0.2", "0.1.62", true},     {"1.2.0", "1.2", true},      {"1.2", "1.2.0", false},
        {"v1.2", "1.2", false},      {"1.3-beta", "1.2", false},  {"1.2.x", "1.1", true},
        {"1.2.x", "1.2", true},      {"", "0.1.62", false},       {"V1.0", "0.1.62", false},
        {"0.1.62.", "0.1.62", true}, {"0.1.062", "0.1.62", false}, {"+1.0", "0.1.62", true},
        {"vv2", "1", true},          {"18446744073709551616", "1", false}, {"18446744073709551615", "1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_newer_version(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
    }
    // Empty pieces between and after dots are kept as zeros, which is why "0.1.62." counts as
    // newer than "0.1.62" above.
    EXPECT_EQ(parse_version("v1..2."), (std::vector<uint64_t>{1, 0, 2, 0}));
    // One leading plus sign is accepted, but a minus, a blank, a second plus or any trailing
    // letter turns the whole part into 0.
    for (const std::string part : {"", "+", "-", "-1", "1a", " 1", "++1"}) EXPECT_EQ(next_version_part(part), 0u) << part;
    EXPECT_EQ(next_version_part("+007"), 7u);
}

}  // namespace
}  // namespace velmoran::cloud
