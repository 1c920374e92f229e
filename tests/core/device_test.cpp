/*
 * Checks the stored identity of a device against a real database in a temporary directory. A test
 * sets or unsets COMPUTERNAME, opens the database, calls ensure_device_identity and compares the
 * returned id and hash with the devices table. The environment variable belongs to the whole
 * process, so its old value is put back when the test's scope ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "cloud/device.h"
#include "db/database.h"
#include "test_support.h"
#include "util/platform.h"

namespace velmoran::cloud {
namespace {

using velmoran::testing::TempDir;

// Sets or unsets COMPUTERNAME for one test and restores it afterwards.
class ComputerName {
public:
    // Copies the old value before the change, because setenv and unsetenv may invalidate the
    // pointer getenv returned. A null value means the test wants the variable absent.
    explicit ComputerName(const char* value) {
        if (const char* old = std::getenv("COMPUTERNAME")) saved_ = old;
        if (value != nullptr) setenv("COMPUTERNAME", value, 1);
        else unsetenv("COMPUTERNAME");
    }
    ~ComputerName() {
        if (saved_) setenv("COMPUTERNAME", saved_->c_str(), 1);
        else unsetenv("COMPUTERNAME");
    }

private:
    // Empty means the variable was not set at the start, so the destructor unsets it rather than
    // leaving an empty value.
    std::optional<std::string> saved_;
};

struct DeviceRow {
    std::string id, hash, os, app, registered;
    std::optional<std::string> last_sync;
};

std::vector<DeviceRow> rows(db::Database& db) {
    auto guard = db.lock();
    // The column order must match the member order of DeviceRow, since the rows below are filled
    // by position.
    auto stmt = guard->conn().prepare(
        "SELECT id, device_fingerprint_hash, os_version, app_version, registered_at, last_sync_at FROM devices");
    std::vector<DeviceRow> out;
    while (*stmt->step()) {
        auto r = stmt->row();
        out.push_back({*r.text(0), *r.text(1), *r.text(2), *r.text(3), *r.text(4), *r.optional_text(5)});
    }
    return out;
}

TEST(DeviceIdentity, Sha256IsLowerCaseHex) {
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(DeviceIdentity, MadeOnceThenKeptWithTheVersionFollowing) {
    ComputerName name("Lab-PC 7");
    TempDir tmp;
    auto db = db::Database::open(tmp.path());
    ASSERT_TRUE(db.ok());

    auto first = ensure_device_identity(**db, "0.1.61");
    ASSERT_TRUE(first.ok()) << first.error();
    // The fixed 4 and the [89ab] digit are the version and variant marks of a random UUID.
    EXPECT_TRUE(std::regex_match(first->id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(first->fingerprint_hash, sha256_hex("Lab-PC 7:" + first->id));
    auto before = rows(**db);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].id, first->id);
    EXPECT_EQ(before[0].os, platform::kOsVersion);
    EXPECT_EQ(before[0].app, "0.1.61");
    EXPECT_FALSE(before[0].last_sync);
    EXPECT_TRUE(std::regex_match(before[0].registered, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));

    // This object is destroyed before name, so it puts "Lab-PC 7" back first and name then
    // restores the original value. The hash must stay the stored one, although the computer name
    // it was made from has changed.
    ComputerName renamed("Another-PC");
    auto second = ensure_device_identity(**db, "0.1.62");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(second->fingerprint_hash, first->fingerprint_hash);
    auto after = rows(**db);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].app, "0.1.62");
    EXPECT_EQ(after[0].registered, before[0].registered);
}

TEST(DeviceIdentity, WithoutComputerNameTheHostNameStandsIn) {
    ComputerName unset(nullptr);
    TempDir tmp;
    auto db = db::Database::open(tmp.path());
    ASSERT_TRUE(db.ok());
    auto device = ensure_device_identity(**db, "0.1.62");
    ASSERT_TRUE(device.ok());
    // Read while the variable is unset, so this is the fallback name that the invalid bytes below
    // must also lead to.
    const std::string name = computer_name();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(device->fingerprint_hash, sha256_hex(name + ":" + device->id));

    ComputerName bad("\xff\xfe");
    EXPECT_EQ(computer_name(), name);
}

TEST(DeviceIdentity, UnreadableTableFailsWithThePersistText) {
    TempDir tmp;
    auto db = db::Database::open(tmp.path());
    ASSERT_TRUE(db.ok());
    {
        // The inner block gives up the lock before ensure_device_identity is called on the same
        // database.
        auto guard = (*db)->lock();
        ASSERT_TRUE(guard->conn().execute_batch("DROP TABLE devices;").ok());
    }
    auto device = ensure_device_identity(**db, "0.1.62");
    ASSERT_FALSE(device.ok());
    EXPECT_EQ(device.error(), "Failed to persist device identity: no such table: devices");
}

}  // namespace
}  // namespace velmoran::cloud
