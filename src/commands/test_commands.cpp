// Commands of typing tests, passages and progress reports.

#include "commands/catalogue.h"
#include "passages/passages.h"
#include "reports/reports.h"
#include "typing_tests/typing_tests.h"

namespace velmoran::commands {

namespace {
// Applies only when the call carries no limit.
constexpr int64_t kDefaultResultLimit = 20;
}

Result<std::string> list_passages(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    // The language may be left out; load_passages then receives an empty optional and decides what
    // that means.
    VEL_ASSIGN_OR_RETURN(std::optional<std::string> language, in.optional_text("language"));
    VEL_ASSIGN_OR_RETURN(std::vector<passages::Passage> passages, passages::load_passages(*db, language));
    return list_to_reply_json(passages);
}

// The reply is built from the result that save_result returns, so the caller sees what was stored
// instead of its own input.
Result<std::string> save_typing_test_result(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    VEL_ASSIGN_OR_RETURN(auto input, in.input<typing_tests::SaveTypingTestResultInput>());
    VEL_ASSIGN_OR_RETURN(typing_tests::TypingTestResult stored, typing_tests::save_result(*db, input));
    return stored.to_reply_json();
}

Result<std::string> list_typing_test_results(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    VEL_ASSIGN_OR_RETURN(std::string student_id, in.text("studentId"));
    VEL_ASSIGN_OR_RETURN(std::optional<int64_t> limit, in.optional_integer("limit"));
    // A given limit goes through unchanged, so 5 asks for 5, and zero or a negative number also
    // reaches list_results. An absent one asks for 20.
    VEL_ASSIGN_OR_RETURN(std::vector<typing_tests::TypingTestResult> results,
                         typing_tests::list_results(*db, student_id, limit.value_or(kDefaultResultLimit)));
    return list_to_reply_json(results);
}

// An unreadable studentId ends the command before the report is computed.
Result<std::string> get_student_progress_summary(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    VEL_ASSIGN_OR_RETURN(std::string student_id, in.text("studentId"));
    VEL_ASSIGN_OR_RETURN(reports::ProgressSummary summary, reports::get_progress_summary(*db, student_id));
    return summary.to_reply_json();
}

Result<std::string> reset_student_progress(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database* db, in.db());
    VEL_ASSIGN_OR_RETURN(std::string student_id, in.text("studentId"));
    // An error from the reset leaves the command here, so the JSON null below is sent only after
    // success.
    VEL_TRY(reports::reset_progress(*db, student_id));
    return std::string("null");
}

}  // namespace velmoran::commands
