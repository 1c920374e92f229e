#pragma once
// Typing test and exam results: stored with their certificate code and queued for the cloud in
// the same transaction, listed newest first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "json/record.h"
#include "json/writer.h"
#include "sessions/sessions.h"
#include "util/result.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::typing_tests {

// Who took the test, on which passage and layout, and when it started.
struct TestStart {
    std::string studentId;
    std::optional<std::string> passageId;
    std::string layoutId;
    std::string startedAt;

    static constexpr auto fields() {
        using T = TestStart;
        return json::fields("TestStart",
                            json::field("studentId", &T::studentId, "student_id"),
                            json::optional("passageId", &T::passageId, "passage_id"),
                            json::field("layoutId", &T::layoutId, "layout_id"),
                            json::field("startedAt", &T::startedAt, "started_at"));
    }
};

// The figures of a finished test.
struct TestFigures : sessions::RunSpeed {
    double cpm = 0;
    double accuracy = 0;
    int64_t charsCorrect = 0;
    int64_t charsIncorrect = 0;
    int64_t backspaceCount = 0;
    bool passed = false;

    static constexpr auto fields() {
        using T = TestFigures;
        return json::fields("TestFigures",
                            sessions::RunSpeed::fields(),
                            json::field("cpm", &T::cpm, "cpm"),
                            json::field("accuracy", &T::accuracy, "accuracy"),
                            json::field("charsCorrect", &T::charsCorrect, "chars_correct"),
                            json::field("charsIncorrect", &T::charsIncorrect, "chars_incorrect"),
                            json::field("backspaceCount", &T::backspaceCount, "backspace_count"),
                            json::field("passed", &T::passed, "passed"));
    }
};

struct SaveTypingTestResultInput : TestStart, TestFigures {
    static constexpr auto fields() {
        return json::fields("SaveTypingTestResultInput",
                            TestStart::fields(),
                            TestFigures::fields());
    }
};

struct TypingTestResult : TestStart, TestFigures {
    std::string id;
    std::string completedAt;
    std::optional<std::string> certificateCode;
    std::string syncStatus;

    static constexpr auto fields() {
        using T = TypingTestResult;
        return json::fields("TypingTestResult",
                            json::field("id", &T::id, "id"),
                            TestStart::fields(),
                            json::field("completedAt", &T::completedAt, "completed_at"),
                            TestFigures::fields(),
                            json::field("certificateCode", &T::certificateCode, "certificate_code"),
                            json::field("syncStatus", &T::syncStatus, "sync_status"));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

// "VLR-<year>-<first id group in upper case>".
std::string certificate_code(std::string_view result_id, int year);

// A passage id that names no stored passage (the exam simulator's own passages) is kept as none,
// so the result itself is never lost.
Result<TypingTestResult> save_result(db::Database& db, const SaveTypingTestResultInput& input);

// Newest first; the limit is clamped to 1..100.
Result<std::vector<TypingTestResult>> list_results(db::Database& db, const std::string& student_id,
                                                   int64_t limit);

}  // namespace velmoran::typing_tests
