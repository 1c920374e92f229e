#include "typing_tests/typing_tests.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "db/database.h"
#include "db/outbox.h"
#include "util/time.h"
#include "util/uuid.h"

namespace velmoran::typing_tests {
namespace {

constexpr std::string_view kSelectResult =
    "SELECT id, student_id, passage_id, layout_id, started_at, completed_at, duration_sec, gross_wpm, "
    "net_wpm, "
    "cpm, accuracy, chars_correct, chars_incorrect, backspace_count, passed, certificate_code, sync_status "
    "FROM typing_test_results ";

// A passage id that is not stored becomes NULL through the sub-select instead of failing the
// foreign key, which would lose the whole result.
constexpr std::string_view kInsertResult =
    "INSERT INTO typing_test_results (id, student_id, test_id, passage_id, layout_id, started_at, "
    "completed_at, "
    "duration_sec, gross_wpm, net_wpm, cpm, accuracy, chars_correct, chars_incorrect, backspace_count, "
    "passed, "
    "certificate_code, sync_status) VALUES (?1, ?2, NULL, (SELECT id FROM passages WHERE id = ?3), ?4, ?5, "
    "?6, "
    "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, 'pending')";

int current_utc_year() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    return parts.tm_year + 1900;
}

Result<TypingTestResult> insert_and_read_back(const db::Connection& conn,
                                              const SaveTypingTestResultInput& input, const std::string& id,
                                              const std::string& completed_at,
                                              const std::optional<std::string>& code) {
    auto insert = conn.prepare(kInsertResult);
    if (!insert) return fail("Failed to insert typing_test_result: " + insert.error());
    insert->bind(1, id)
        .bind(2, input.studentId)
        .bind(3, input.passageId)
        .bind(4, input.layoutId)
        .bind(5, input.startedAt)
        .bind(6, completed_at)
        .bind(7, input.durationSec)
        .bind(8, input.grossWpm)
        .bind(9, input.netWpm)
        .bind(10, input.cpm)
        .bind(11, input.accuracy)
        .bind(12, input.charsCorrect)
        .bind(13, input.charsIncorrect)
        .bind(14, input.backspaceCount)
        .bind(15, input.passed)
        .bind(16, code);
    if (auto s = insert->run(); !s) return fail("Failed to insert typing_test_result: " + s.error());

    auto select = conn.prepare(std::string(kSelectResult) + "WHERE id = ?1");
    if (!select) return fail("Failed to fetch saved typing_test_result: " + select.error());
    select->bind(1, id);
    auto row = select->single_row();
    if (!row) return fail("Failed to fetch saved typing_test_result: " + row.error());
    return context(map_result_row(*row), "Failed to fetch saved typing_test_result: ");
}

}  // namespace

const json::Record<SaveTypingTestResultInput>& SaveTypingTestResultInput::json_record() {
    using T = SaveTypingTestResultInput;
    static const json::Record<T> r{
        "SaveTypingTestResultInput",
        {json::required("studentId", &T::studentId), json::optional("passageId", &T::passageId),
         json::required("layoutId", &T::layoutId), json::required("startedAt", &T::startedAt),
         json::required("durationSec", &T::durationSec), json::required("grossWpm", &T::grossWpm),
         json::required("netWpm", &T::netWpm), json::required("cpm", &T::cpm),
         json::required("accuracy", &T::accuracy), json::required("charsCorrect", &T::charsCorrect),
         json::required("charsIncorrect", &T::charsIncorrect),
         json::required("backspaceCount", &T::backspaceCount), json::required("passed", &T::passed)}};
    return r;
}

void TypingTestResult::serialize(json::Writer& w) const {
    w.begin_object()
        .field("id", id)
        .field("studentId", studentId)
        .field("passageId", passageId)
        .field("layoutId", layoutId)
        .field("startedAt", startedAt)
        .field("completedAt", completedAt)
        .field("durationSec", durationSec)
        .field("grossWpm", grossWpm)
        .field("netWpm", netWpm)
        .field("cpm", cpm)
        .field("accuracy", accuracy)
        .field("charsCorrect", charsCorrect)
        .field("charsIncorrect", charsIncorrect)
        .field("backspaceCount", backspaceCount)
        .field("passed", passed)
        .field("certificateCode", certificateCode)
        .field("syncStatus", syncStatus)
        .end_object();
}

std::string TypingTestResult::to_reply_json() const {
    return json::to_text(*this);
}

std::string certificate_code(std::string_view result_id, int year) {
    std::string group(result_id.substr(0, result_id.find('-')));
    std::transform(group.begin(), group.end(), group.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "VLR-" + std::to_string(year) + "-" + group;
}

Result<TypingTestResult> map_result_row(const db::Row& row) {
    TypingTestResult r;
    VEL_ASSIGN_OR_RETURN(r.id, row.text(0));
    VEL_ASSIGN_OR_RETURN(r.studentId, row.text(1));
    VEL_ASSIGN_OR_RETURN(r.passageId, row.optional_text(2));
    VEL_ASSIGN_OR_RETURN(r.layoutId, row.text(3));
    VEL_ASSIGN_OR_RETURN(r.startedAt, row.text(4));
    VEL_ASSIGN_OR_RETURN(r.completedAt, row.text(5));
    VEL_ASSIGN_OR_RETURN(r.durationSec, row.integer(6));
    VEL_ASSIGN_OR_RETURN(r.grossWpm, row.real(7));
    VEL_ASSIGN_OR_RETURN(r.netWpm, row.real(8));
    VEL_ASSIGN_OR_RETURN(r.cpm, row.real(9));
    VEL_ASSIGN_OR_RETURN(r.accuracy, row.real(10));
    VEL_ASSIGN_OR_RETURN(r.charsCorrect, row.integer(11));
    VEL_ASSIGN_OR_RETURN(r.charsIncorrect, row.integer(12));
    VEL_ASSIGN_OR_RETURN(r.backspaceCount, row.integer(13));
    VEL_ASSIGN_OR_RETURN(r.passed, row.flag(14));
    VEL_ASSIGN_OR_RETURN(r.certificateCode, row.optional_text(15));
    VEL_ASSIGN_OR_RETURN(r.syncStatus, row.text(16));
    return r;
}

Result<TypingTestResult> save_result(db::Database& db, const SaveTypingTestResultInput& input) {
    const std::string id = util::new_uuid_v4();
    const std::string completed_at = util::rfc3339_utc_now();
    std::optional<std::string> code;
    if (input.passed) code = certificate_code(id, current_utc_year());

    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    const db::Connection& conn = guard.conn();
    auto tx = db::Transaction::begin(conn);
    if (!tx) return fail("Failed to begin save_typing_test_result transaction: " + tx.error());

    VEL_ASSIGN_OR_RETURN(TypingTestResult stored, insert_and_read_back(conn, input, id, completed_at, code));
    const std::string payload = stored.to_reply_json();
    if (auto s = db::enqueue_sync_event(conn, {"typing_test_result", stored.id, "INSERT", payload}); !s) {
        return fail("Failed to enqueue typing_test_result sync: " + s.error());
    }
    if (auto s = tx->commit(); !s) return fail("Failed to commit save_typing_test_result: " + s.error());
    return stored;
}

Result<std::vector<TypingTestResult>> list_results(db::Database& db, const std::string& student_id,
                                                   int64_t limit) {
    const int64_t clamped = std::clamp<int64_t>(limit, 1, 100);
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    auto stmt = guard.conn().prepare(std::string(kSelectResult) +
                                     "WHERE student_id = ?1 ORDER BY completed_at DESC LIMIT ?2");
    if (!stmt) return fail("Failed to prepare list_typing_test_results: " + stmt.error());
    stmt->bind(1, student_id).bind(2, clamped);

    std::vector<TypingTestResult> results;
    for (;;) {
        auto has_row = stmt->step();
        if (!has_row) return fail("Failed to map typing_test_result: " + has_row.error());
        if (!*has_row) break;
        VEL_ASSIGN_OR_RETURN(TypingTestResult r,
                             context(map_result_row(stmt->row()), "Failed to map typing_test_result: "));
        results.push_back(std::move(r));
    }
    return results;
}

}  // namespace velmoran::typing_tests
