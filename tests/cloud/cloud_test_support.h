#pragma once
// A fresh data folder, the fake cloud server and an in-memory token store for one test.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "cloud/account.h"
#include "db/database.h"
#include "fake_cloud.h"
#include "memory_token_store.h"
#include "test_support.h"

namespace velmoran::testing {

// Short enough to keep the suite fast, long enough for a loopback reply while the whole suite runs in
// parallel on a busy machine (400 ms was not).
inline constexpr std::chrono::milliseconds kShortTimeout{1500};
// A stall that outlasts kShortTimeout.
inline constexpr std::chrono::milliseconds kPastTimeout{4000};

inline cloud::AccountTimeouts short_timeouts() { return {kShortTimeout, kShortTimeout, kShortTimeout}; }

class CloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cloud.running());
        auto opened = db::Database::open(dir.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        db = std::move(*opened);
        cloud.add_account({.username = "asha",
                           .password = "s3cret pass",
                           .email = "asha@example.com",
                           .display_name = "  Asha Verma ",
                           .first_name = "Asha",
                           .student_code = "STU-1042",
                           .mobile_no = "9876543210",
                           .state = "Bihar",
                           .id = 42});
    }

    // One integer or text from the database.
    int64_t count(const std::string& sql) {
        auto guard = db->lock();
        auto n = guard->conn().query_integer(sql);
        EXPECT_TRUE(n.ok()) << sql;
        return n.ok() ? *n : -1;
    }
    std::optional<std::string> text(const std::string& sql) {
        auto guard = db->lock();
        auto stmt = guard->conn().prepare(sql);
        EXPECT_TRUE(stmt.ok()) << sql;
        if (!stmt.ok() || !*stmt->step()) return std::nullopt;
        auto value = stmt->row().optional_text(0);
        return value.ok() ? *value : std::nullopt;
    }
    void exec(const std::string& sql) {
        auto guard = db->lock();
        ASSERT_TRUE(guard->conn().execute_batch(sql).ok()) << sql;
    }

    TempDir dir;
    FakeCloud cloud;
    std::unique_ptr<db::Database> db;
    MemoryTokenStore store;
};

}  // namespace velmoran::testing
