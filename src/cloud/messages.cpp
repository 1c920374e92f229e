/*
 * Builds the JSON request bodies for login, account registration, token refresh and device
 * registration; each function only assembles a value, and sending it is left to the caller.
 */
#include "cloud/messages.h"

#include "cloud/device.h"
#include "util/platform.h"

namespace velmoran::cloud {

namespace {

// Copies the characters into a string of its own, so the finished body does not depend on the
// caller's buffers.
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

// The operating system version is a platform constant, so the caller supplies just the identity
// and the app version.
json::Value device_registration_request(const DeviceIdentity& device, std::string_view app_version) {
    return json::Value::object()
        .set("deviceId", text(device.id))
        .set("deviceFingerprintHash", text(device.fingerprint_hash))
        .set("osVersion", text(platform::kOsVersion))
        .set("appVersion", text(app_version));
}

}  // namespace velmoran::cloud
