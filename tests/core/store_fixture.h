#pragma once
// A freshly opened database in a temporary folder, with raw SQL helpers for arranging rows that
// other features write and for reading tables back after a command.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/dispatch.h"
#include "db/database.h"
#include "test_support.h"

namespace velmoran::testing {

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override { reopen(); }

    // Closes and opens the same folder again, as a restart of the app would.
    void reopen() {
        db_.reset();
        auto opened = db::Database::open(tmp_.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        db_ = std::move(*opened);
        app_.database = db_.get();
        guest_id_ = text("SELECT id FROM student_profiles LIMIT 1");
    }

    db::Database& db() { return *db_; }
    const std::string& guest() const { return guest_id_; }

    void exec(const std::string& sql) {
        auto guard = db_->lock();
        ASSERT_TRUE(guard.ok());
        auto s = guard->conn().execute_batch(sql);
        ASSERT_TRUE(s.ok()) << sql << ": " << s.error();
    }

    int64_t count(const std::string& sql) {
        auto guard = db_->lock();
        auto n = guard->conn().query_integer(sql);
        EXPECT_TRUE(n.ok()) << sql << ": " << (n.ok() ? "" : n.error());
        return n.ok() ? *n : -1;
    }

    // The one column of the first row as text, "<null>" for NULL or no row.
    std::string text(const std::string& sql) {
        auto guard = db_->lock();
        auto stmt = guard->conn().prepare("SELECT CAST((" + sql + ") AS TEXT)");
        EXPECT_TRUE(stmt.ok()) << sql;
        if (!stmt.ok()) return {};
        auto row = stmt->single_row();
        EXPECT_TRUE(row.ok()) << sql << ": " << (row.ok() ? "" : row.error());
        if (!row.ok()) return {};
        auto value = row->optional_text(0);
        EXPECT_TRUE(value.ok()) << sql;
        return value.ok() && *value ? **value : "<null>";
    }

    void add_student(const std::string& id) {
        exec("INSERT INTO student_profiles (id, display_name) VALUES ('" + id + "', 'Student " + id + "')");
    }

    commands::Reply call(const std::string& command, const std::string& args) {
        return commands::dispatch(app_, command, args);
    }

    TempDir tmp_;
    std::unique_ptr<db::Database> db_;
    commands::AppContext app_;
    std::string guest_id_;
};

}  // namespace velmoran::testing
