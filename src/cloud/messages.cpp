#include "cloud/messages.h"

#include "cloud/device.h"
#include "util/platform.h"

namespace velmoran::cloud {

namespace {

json::Value text(std::string_view s) { return json::Value::of(std::string(s)); }

}  // namespace

json::Value login_request(std::string_view username, std::string_view password) {
    return json::Value::object().set("username", text(username)).set("password", text(password));
}

json::Value register_request(std::string_view username, std::string_view email, std::string_view mobile_no,
                             std::string_view password) {
    return json::Value::object()
        .set("username", text(username))
        .set("email", text(email))
        .set("mobileNo", text(mobile_no))
        .set("password", text(password));
}

json::Value refresh_request(std::string_view refresh) { return json::Value::object().set("refresh", text(refresh)); }

json::Value device_registration_request(const DeviceIdentity& device, std::string_view app_version) {
    return json::Value::object()
        .set("deviceId", text(device.id))
        .set("deviceFingerprintHash", text(device.fingerprint_hash))
        .set("osVersion", text(platform::kOsVersion))
        .set("appVersion", text(app_version));
}

const json::Record<JwtTokenResponse>& JwtTokenResponse::json_record() {
    static const json::Record<JwtTokenResponse> r{"JwtTokenResponse",
                                                  {json::required("access", &JwtTokenResponse::access),
                                                   json::required("refresh", &JwtTokenResponse::refresh)}};
    return r;
}

Result<JwtTokenResponse> JwtTokenResponse::from_json_bytes(std::string_view body) {
    return json::read_text<JwtTokenResponse>(body);
}

const json::Record<MeResponse>& MeResponse::json_record() {
    using Opt = std::optional<std::string>;
    static const json::Record<MeResponse> r{"MeResponse",
                                            {json::required("id", &MeResponse::id),
                                             json::required("username", &MeResponse::username),
                                             json::required("email", &MeResponse::email),
                                             json::defaulted("displayName", &MeResponse::displayName, Opt{}),
                                             json::defaulted("firstName", &MeResponse::firstName, Opt{}),
                                             json::defaulted("studentCode", &MeResponse::studentCode, Opt{}),
                                             json::defaulted("mobileNo", &MeResponse::mobileNo, Opt{}),
                                             json::defaulted("state", &MeResponse::state, Opt{})}};
    return r;
}

Result<MeResponse> MeResponse::from_json_bytes(std::string_view body) { return json::read_text<MeResponse>(body); }

const json::Record<RefreshResp>& RefreshResp::json_record() {
    static const json::Record<RefreshResp> r{
        "RefreshResp",
        {json::required("access", &RefreshResp::access),
         json::defaulted("refresh", &RefreshResp::refresh, std::optional<std::string>{})}};
    return r;
}

Result<RefreshResp> RefreshResp::from_json_bytes(std::string_view body) { return json::read_text<RefreshResp>(body); }

}  // namespace velmoran::cloud
