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
#include "util/result.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::typing_tests {

struct SaveTypingTestResultInput {
    std::string studentId;
    std::optional<std::string> passageId;
    std::string layoutId;
    std::string startedAt;
    int64_t durationSec = 0;
    double grossWpm = 0;
    double netWpm = 0;
    double cpm = 0;
    double accuracy = 0;
    int64_t charsCorrect = 0;
    int64_t charsIncorrect = 0;
    int64_t backspaceCount = 0;
    bool passed = false;

    static const json::Record<SaveTypingTestResultInput>& json_record();
};

struct TypingTestResult {
    std::string id;
    std::string studentId;
    std::optional<std::string> passageId;
    std::string layoutId;
    std::string startedAt;
    std::string completedAt;
    int64_t durationSec = 0;
    double grossWpm = 0;
    double netWpm = 0;
    double cpm = 0;
    double accuracy = 0;
    int64_t charsCorrect = 0;
    int64_t charsIncorrect = 0;
    int64_t backspaceCount = 0;
    bool passed = false;
    std::optional<std::string> certificateCode;
    std::string syncStatus;

    void serialize(json::Writer& w) const;
    std::string to_reply_json() const;
};

// "VLR-<year>-<first id group in upper case>".
std::string certificate_code(std::string_view result_id, int year);

// One row of the 17-column select list of typing_test_results.
Result<TypingTestResult> map_result_row(const db::Row& row);

// A passage id that names no stored passage (the exam simulator's own passages) is kept as none,
// so the result itself is never lost.
Result<TypingTestResult> save_result(db::Database& db, const SaveTypingTestResultInput& input);

// Newest first; the limit is clamped to 1..100.
Result<std::vector<TypingTestResult>> list_results(db::Database& db, const std::string& student_id,
                                                   int64_t limit);

}  // namespace velmoran::typing_tests
