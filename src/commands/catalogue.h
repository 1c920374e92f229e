#pragma once
#include <span>
#include <string_view>

#include "commands/dispatch.h"

namespace velmoran::commands {

struct CommandRow {
    std::string_view name;
    Handler handler;  // null: not offered by this build yet, so the name is not found
};

// The 24 commands in the order in which they are registered.
std::span<const CommandRow> catalogue();

// Implemented beside their features.
Result<std::string> app_health_check(const Invocation& in);
Result<std::string> db_status(const Invocation& in);
Result<std::string> create_db_backup(const Invocation& in);
Result<std::string> open_external_url(const Invocation& in);

// Student profiles, lessons and practice sessions.
Result<std::string> list_student_profiles(const Invocation& in);
Result<std::string> create_student_profile(const Invocation& in);
Result<std::string> update_student_profile(const Invocation& in);
Result<std::string> set_active_student_profile(const Invocation& in);
Result<std::string> delete_student_profile(const Invocation& in);
Result<std::string> save_practice_session(const Invocation& in);
Result<std::string> list_recent_practice_sessions(const Invocation& in);
Result<std::string> list_lessons_with_progress(const Invocation& in);
Result<std::string> record_lesson_attempt(const Invocation& in);
// End of student profiles, lessons and practice sessions.

// Typing tests, passages and progress reports (commands/test_commands.cpp).
Result<std::string> list_passages(const Invocation& in);
Result<std::string> save_typing_test_result(const Invocation& in);
Result<std::string> list_typing_test_results(const Invocation& in);
Result<std::string> get_student_progress_summary(const Invocation& in);
Result<std::string> reset_student_progress(const Invocation& in);

// Cloud account and update check (commands/cloud_commands.cpp).
Result<std::string> check_app_updates(const Invocation& in);
Result<std::string> cloud_auth_status(const Invocation& in);
Result<std::string> cloud_login(const Invocation& in);
Result<std::string> cloud_register(const Invocation& in);
Result<std::string> cloud_logout(const Invocation& in);

// Synchronisation (commands/sync_commands.cpp).
Result<std::string> trigger_sync_now(const Invocation& in);

}  // namespace velmoran::commands
