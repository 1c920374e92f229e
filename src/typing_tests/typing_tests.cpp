/*
 * Saves finished typing tests and lists a student's results. A save takes the database lock, then
 * inserts the result, reads it back and queues its sync event inside one transaction, so the
 * result and its outbox row are committed together. The row read back, not the input, becomes both
 * the queued payload and the return value. A passed test also gets a certificate code built from
 * the new result's id.
 */
#include "typing_tests/typing_tests.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "db/database.h"
#include "db/outbox.h"
#include "db/rows.h"
#include "util/time.h"
#include "util/uuid.h"

namespace velmoran::typing_tests {
namespace {

// The shared head of both queries ends in a space so that a WHERE clause can follow directly. Its
// columns come from TypingTestResult, the same type the rows are read into.
constexpr auto kSelectResults =
    db::sql("SELECT ", db::columns<TypingTestResult>, " FROM typing_test_results ");
constexpr auto kSelectById = db::sql(kSelectResults, "WHERE id = ?1");
constexpr auto kSelectNewest =
    db::sql(kSelectResults, "WHERE student_id = ?1 ORDER BY completed_at DESC LIMIT ?2");

// A passage id that is not stored becomes NULL through the sub-select instead of failing the
// foreign key, which would lose the whole result.
constexpr auto kInsertResult = db::sql(
    "INSERT INTO typing_test_results (id, student_id, test_id, passage_id, layout_id, started_at, "
    "completed_at, ",
    db::columns<TestFigures>,
    ", certificate_code, sync_status) "
    "VALUES (?1, ?2, NULL, (SELECT id FROM passages WHERE id = ?3), ?4, ?5, ?6, "
    "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, 'pending')");

// UTC, like completed_at, so the local time zone does not affect the year in a certificate code.
// tm_year counts from 1900.
int current_utc_year() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    return parts.tm_year + 1900;
}

// Runs on the caller's connection, inside the transaction that save_result has open, and neither
// commits nor locks.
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
        .bind(6, completed_at);
    // The figures take ?7 to ?15 in the column order of TestFigures, and the code follows at ?16.
    // Adding a figure means another placeholder and a higher index for the code.
    db::bind_fields(*insert, 7, static_cast<const TestFigures&>(input)).bind(16, code);
    if (auto s = insert->run(); !s) return fail("Failed to insert typing_test_result: " + s.error());

    // The stored row can differ from the input: an unknown passage id has become NULL by now.
    auto select = conn.prepare(kSelectById);
    if (!select) return fail("Failed to fetch saved typing_test_result: " + select.error());
    select->bind(1, id);
    return context(db::read_one<TypingTestResult>(*select), "Failed to fetch saved typing_test_result: ");
}

}  // namespace

// Takes the id up to its first hyphen, in upper case: "3f2a9c1e-..." with 2024 gives
// "VLR-2024-3F2A9C1E". An id without a hyphen is used whole.
std::string certificate_code(std::string_view result_id, int year) {
    std::string group(result_id.substr(0, result_id.find('-')));
    std::transform(group.begin(), group.end(), group.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "VLR-" + std::to_string(year) + "-" + group;
}

Result<TypingTestResult> save_result(db::Database& db, const SaveTypingTestResultInput& input) {
    const std::string id = util::new_uuid_v4();
    const std::string completed_at = util::rfc3339_utc_now();
    std::optional<std::string> code;
    if (input.passed) code = certificate_code(id, current_utc_year());

    // The guard is declared before the transaction, so on every return the transaction object is
    // destroyed while the lock is still held.
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    const db::Connection& conn = guard.conn();
    auto tx = db::Transaction::begin(conn);
    if (!tx) return fail("Failed to begin save_typing_test_result transaction: " + tx.error());

    VEL_ASSIGN_OR_RETURN(TypingTestResult stored, insert_and_read_back(conn, input, id, completed_at, code));
    const std::string payload = stored.to_reply_json();
    // The sync pass compares this type name, and uses the id, to mark the result row 'synced';
    // change the name in both places.
    if (auto s = db::enqueue_sync_event(conn, {"typing_test_result", stored.id, "INSERT", payload}); !s) {
        return fail("Failed to enqueue typing_test_result sync: " + s.error());
    }
    if (auto s = tx->commit(); !s) return fail("Failed to commit save_typing_test_result: " + s.error());
    return stored;
}

Result<std::vector<TypingTestResult>> list_results(db::Database& db, const std::string& student_id,
                                                   int64_t limit) {
    // A limit of 0 or below becomes 1, and 500 becomes 100.
    const int64_t clamped = std::clamp<int64_t>(limit, 1, 100);
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    auto stmt = guard.conn().prepare(kSelectNewest);
    if (!stmt) return fail("Failed to prepare list_typing_test_results: " + stmt.error());
    stmt->bind(1, student_id).bind(2, clamped);
    return db::read_all<TypingTestResult>(*stmt, "Failed to map typing_test_result: ");
}

}  // namespace velmoran::typing_tests
