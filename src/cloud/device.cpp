/*
 * Gives the installation one lasting identity in the devices table and announces it to the cloud
 * server. The first request for the identity makes a random id and a hash and stores them; later
 * ones read the row back, so renaming the computer does not change the hash. Registration sends
 * that identity with the access token of the account signing in.
 */
#include "cloud/device.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>

#include "cloud/messages.h"
#include "db/database.h"
#include "db/rows.h"
#include "util/platform.h"
#include "util/unicode.h"
#include "util/uuid.h"

namespace velmoran::cloud {

// Tries the environment, then the host name, then a fixed name; a name that is not UTF-8 is passed
// over.
std::string computer_name() {
    if (const char* env = std::getenv("COMPUTERNAME"); env != nullptr && util::is_valid_utf8(env)) return env;
    // The array starts zeroed and gethostname gets one byte less than its size, so even a name
    // that fills the space stays terminated.
    std::array<char, HOST_NAME_MAX + 1> host{};
    if (gethostname(host.data(), host.size() - 1) == 0 && host[0] != '\0' && util::is_valid_utf8(host.data())) {
        return host.data();
    }
    return platform::kFallbackDeviceName;
}

// Gives 64 lowercase hex digits, two for each of the 32 digest bytes.
std::string sha256_hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        // Only a broken crypto library fails here; there is no identity without it.
        std::abort();
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xaf becomes "af".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
}

namespace {

// A failing query or an unreadable row counts as an empty table.
std::optional<DeviceIdentity> stored_identity(const db::Connection& conn) {
    static constexpr auto kSelect = db::sql("SELECT ", db::columns<DeviceIdentity>, " FROM devices LIMIT 1;");
    auto select = conn.prepare(kSelect);
    if (!select) return std::nullopt;
    auto row = select->optional_row();
    if (!row || !*row) return std::nullopt;
    auto identity = db::read_row<DeviceIdentity>(**row);
    if (!identity) return std::nullopt;
    return std::move(*identity);
}

}  // namespace

Result<DeviceIdentity> ensure_device_identity(db::Database& db, std::string_view app_version) {
    // The lock is held from the lookup to the insert, so callers sharing this database do not both
    // find the table empty and add a row.
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();

    if (std::optional<DeviceIdentity> found = stored_identity(conn)) {
        // The version test avoids a write when nothing changed. A failed update is ignored, since
        // the identity found is still usable.
        if (auto update =
                conn.prepare("UPDATE devices SET app_version = ?1 WHERE id = ?2 AND app_version != ?1;")) {
            update->bind(1, app_version).bind(2, found->id);
            (void)update->run();
        }
        return std::move(*found);
    }

    DeviceIdentity made;
    made.id = util::new_uuid_v4();
    // Mixing in the id gives two computers with the same name different hashes.
    made.fingerprint_hash = sha256_hex(computer_name() + ":" + made.id);
    auto insert = conn.prepare(
        "INSERT INTO devices (id, device_fingerprint_hash, os_version, app_version) VALUES (?1, ?2, ?3, ?4)");
    if (!insert) return fail("Failed to persist device identity: " + insert.error());
    insert->bind(1, made.id).bind(2, made.fingerprint_hash).bind(3, platform::kOsVersion).bind(4, app_version);
    if (auto s = insert->run(); !s) return fail("Failed to persist device identity: " + s.error());
    return made;
}

Status register_device(HttpClient& client, std::string_view base_url, std::string_view access_token,
                       const DeviceIdentity& device, std::string_view app_version) {
    const std::string url = std::string(base_url) + "/api/v1/devices/register/";
    // Only the status decides the outcome, so the reply body is not read.
    auto response = client.post_json(url, {bearer(access_token)},
                                     device_registration_request(device, app_version), ReadBody::never);
    if (!response) return fail("Failed to register device: " + response.error());
    if (!response->success()) {
        return fail("Device registration failed (HTTP " + status_text(response->status) + ")");
    }
    return {};
}

}  // namespace velmoran::cloud
