// The five student profile commands.

#include "commands/catalogue.h"
#include "profiles/profiles.h"

namespace velmoran::commands {
namespace {

// One responder for every command that answers with a single profile.
Result<std::string> respond_student_profile(Result<profiles::StudentProfile> profile) {
    // The error is moved out of the result, which is not used again afterwards.
    if (!profile) return std::move(profile).take_error();
    return profile->to_reply_json();
}

}  // namespace

// Takes no arguments; the reply is a JSON array.
Result<std::string> list_student_profiles(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(auto list, profiles::list_profiles(*db));
    return list_to_reply_json(list);
}

// The new profile comes as one record under "input", and a record that cannot be read ends the
// command before create_profile runs.
Result<std::string> create_student_profile(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(auto input, in.input<profiles::CreateProfileInput>());
    return respond_student_profile(profiles::create_profile(*db, input));
}

// Only the "input" record is read, so whatever identifies the profile has to be inside it.
Result<std::string> update_student_profile(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(auto input, in.input<profiles::UpdateProfileInput>());
    return respond_student_profile(profiles::update_profile(*db, input));
}

// Takes a bare profileId instead of an "input" record and answers with a single profile.
Result<std::string> set_active_student_profile(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(std::string id, in.text("profileId"));
    return respond_student_profile(profiles::set_active_profile(*db, id));
}

Result<std::string> delete_student_profile(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(std::string id, in.text("profileId"));
    VEL_TRY(profiles::delete_profile(*db, id));
    // There is no record to send back, but the body must still be JSON, hence the literal null. It
    // is reached only when the deletion succeeded, since VEL_TRY returns its error.
    return std::string("null");
}

}  // namespace velmoran::commands
