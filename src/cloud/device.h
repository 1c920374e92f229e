#pragma once
// This installation's identity towards the cloud server: made once, kept in the one row of
// `devices`, never changed afterwards except for the app version it was last seen with.

#include <string>
#include <string_view>

#include "cloud/http.h"
#include "json/fields.h"
#include "util/result.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::cloud {

struct DeviceIdentity {
    std::string id;                // UUID v4
    std::string fingerprint_hash;  // lower-case hex SHA-256 of "<computer name>:<id>"

    static constexpr auto fields() {
        using T = DeviceIdentity;
        return json::fields("DeviceIdentity",
                            json::column("id", &T::id),
                            json::column("device_fingerprint_hash", &T::fingerprint_hash));
    }
};

// COMPUTERNAME when set to valid UTF-8, else the host name, else the platform's fallback name.
std::string computer_name();

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);

// Reads the identity, or makes and inserts one, under one hold of the database lock.
Result<DeviceIdentity> ensure_device_identity(db::Database& db, std::string_view app_version);

// POSTs the registration with the caller's client (and so its time-out); the reply body is not read.
Status register_device(HttpClient& client, std::string_view base_url, std::string_view access_token,
                       const DeviceIdentity& device, std::string_view app_version);

}  // namespace velmoran::cloud
