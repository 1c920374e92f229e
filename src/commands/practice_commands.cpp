// The practice session commands: saving a finished run and listing a student's newest runs.

#include "commands/catalogue.h"
#include "sessions/sessions.h"

namespace velmoran::commands {
namespace {
constexpr int64_t kDefaultSessionLimit = 10;
}

// Replies with the record that save_session returns, not with the input it was given.
Result<std::string> save_practice_session(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(auto input, in.input<sessions::SavePracticeSessionInput>());
    VEL_ASSIGN_OR_RETURN(auto stored, sessions::save_session(*db, input));
    return stored.to_reply_json();
}

Result<std::string> list_recent_practice_sessions(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(std::string student_id, in.text("studentId"));
    // An absent limit becomes 10, and a given one is passed on as it is: 3 stays 3. Zero and
    // negative values are not filtered here, so list_recent_sessions receives them.
    VEL_ASSIGN_OR_RETURN(std::optional<int64_t> limit, in.optional_integer("limit"));
    VEL_ASSIGN_OR_RETURN(
        auto list, sessions::list_recent_sessions(*db, student_id, limit.value_or(kDefaultSessionLimit)));
    return list_to_reply_json(list);
}

}  // namespace velmoran::commands
