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

    static const json::Record<JwtTokenResponse>& json_record();
    static Result<JwtTokenResponse> from_json_bytes(std::string_view body);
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

    static const json::Record<MeResponse>& json_record();
    static Result<MeResponse> from_json_bytes(std::string_view body);
};

struct RefreshResp {
    std::string access;
    std::optional<std::string> refresh;

    static const json::Record<RefreshResp>& json_record();
    static Result<RefreshResp> from_json_bytes(std::string_view body);
};

}  // namespace velmoran::cloud
