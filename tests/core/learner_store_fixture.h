#pragma once
// A fresh database with the dispatcher in front of it, for the profile, lesson and practice stores.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/dispatch.h"
#include "db/database.h"
#include "test_support.h"

namespace velmoran::testing {

class LearnerStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto opened = db::Database::open(tmp_.path());
        ASSERT_TRUE(opened.ok()) << opened.error();
        db_ = std::move(*opened);
        app_.database = db_.get();
        guest_id_ = text("SELECT id FROM student_profiles");
    }

    commands::Reply call(std::string_view command, std::string_view args) {
        return commands::dispatch(app_, command, args);
    }

    // The reply body of a command that must succeed.
    std::string ok(std::string_view command, std::string_view args) {
        auto reply = call(command, args);
        EXPECT_TRUE(reply.ok) << command << " " << args << " -> " << reply.body;
        return reply.body;
    }

    // The error text of a command that must fail (the body unquoted).
    std::string error(std::string_view command, std::string_view args) {
        auto reply = call(command, args);
        EXPECT_FALSE(reply.ok) << command << " " << args << " -> " << reply.body;
        auto text = json::read_text<std::string>(reply.body);
        EXPECT_TRUE(text.ok()) << reply.body;
        return text.ok() ? *text : reply.body;
    }

    int64_t count(const std::string& sql) {
        auto guard = db_->lock();
        auto n = guard->conn().query_integer(sql);
        EXPECT_TRUE(n.ok()) << sql << ": " << (n.ok() ? "" : n.error());
        return n.ok() ? *n : -1;
    }

    std::string text(const std::string& sql) {
        auto guard = db_->lock();
        auto stmt = guard->conn().prepare(sql);
        EXPECT_TRUE(stmt.ok()) << sql;
        if (!stmt) return {};
        auto row = stmt->single_row();
        EXPECT_TRUE(row.ok()) << sql << ": " << (row.ok() ? "" : row.error());
        if (!row) return {};
        auto value = row->optional_text(0);
        return value.ok() && *value ? **value : std::string("<null>");
    }

    void exec(const std::string& sql) {
        auto guard = db_->lock();
        auto s = guard->conn().execute_batch(sql);
        ASSERT_TRUE(s.ok()) << sql << ": " << s.error();
    }

    // Every row of the tables that the stores write, as one text: equal before and after a failed
    // operation means that nothing of it remained.
    std::string snapshot() {
        return text(
            "SELECT (SELECT COALESCE(group_concat(id || '|' || display_name || '|' || is_active || '|' || "
            "updated_at || '|' || email, ';'), '') FROM (SELECT * FROM student_profiles ORDER BY id)) || '#' "
            "|| "
            "(SELECT COALESCE(group_concat(id || '|' || status || '|' || attempts_count || '|' || best_wpm, "
            "';'), "
            "'') FROM (SELECT * FROM lesson_progress ORDER BY id)) || '#' || "
            "(SELECT COUNT(*) FROM practice_sessions) || '#' || (SELECT COUNT(*) FROM typing_test_results) "
            "|| "
            "'#' || (SELECT COALESCE(group_concat(id || '|' || payload_json, ';'), '') FROM sync_queue)");
    }

    TempDir tmp_;
    std::unique_ptr<db::Database> db_;
    commands::AppContext app_;
    std::string guest_id_;
};

// `"key":` followed by the JSON string value, for pulling one text out of a reply.
inline std::string json_text_field(const std::string& body, const std::string& key) {
    const std::string marker = "\"" + key + "\":\"";
    const size_t at = body.find(marker);
    if (at == std::string::npos) return {};
    const size_t start = at + marker.size();
    return body.substr(start, body.find('"', start) - start);
}

}  // namespace velmoran::testing
