#pragma once
// The wire form of the account exchanges with the cloud server: request bodies (free JSON values
// whose keys go out byte-sorted) and the reply records read from whole reply bodies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.h"
#include "json/value.h"
#include "util/result.h"

namespace velmoran::cloud {

struct DeviceIdentity;

json::Value login_request(std::string_view username, std::string_view password);
json::Value register_request(std::string_view username, std::string_view email, std::string_view mobile_no,
                             std::string_view password);
json::Value refresh_request(std::string_view refresh);
json::Value device_registration_request(const DeviceIdentity& device, std::string_view app_version);

// Reply readers give the record or the reader's error; callers report only the client's
// "error decoding response body", never the reader's detail.
struct JwtTokenResponse {
    std::string access;
    std::string refresh;

    static constexpr auto fields() {
        using T = JwtTokenResponse;
        return json::fields("JwtTokenResponse",
                            json::field("access", &T::access),
                            json::field("refresh", &T::refresh));
    }
    static Result<JwtTokenResponse> from_json_bytes(std::string_view body) {
        return json::read_text<JwtTokenResponse>(body);
    }
};

struct MeResponse {
    int64_t id = 0;
    std::string username;
    std::string email;
    std::optional<std::string> displayName;
    std::optional<std::string> firstName;
    std::optional<std::string> studentCode;
    std::optional<std::string> mobileNo;
    std::optional<std::string> state;

    static constexpr auto fields() {
        using T = MeResponse;
        return json::fields("MeResponse",
                            json::field("id", &T::id),
                            json::field("username", &T::username),
                            json::field("email", &T::email),
                            json::defaulted("displayName", &T::displayName),
                            json::defaulted("firstName", &T::firstName),
                            json::defaulted("studentCode", &T::studentCode),
                            json::defaulted("mobileNo", &T::mobileNo),
                            json::defaulted("state", &T::state));
    }
    static Result<MeResponse> from_json_bytes(std::string_view body) {
        return json::read_text<MeResponse>(body);
    }
};

struct RefreshResp {
    std::string access;
    std::optional<std::string> refresh;

    static constexpr auto fields() {
        return json::fields("RefreshResp",
                            json::field("access", &RefreshResp::access),
                            json::defaulted("refresh", &RefreshResp::refresh));
    }
    static Result<RefreshResp> from_json_bytes(std::string_view body) {
        return json::read_text<RefreshResp>(body);
    }
};

}  // namespace velmoran::cloud
