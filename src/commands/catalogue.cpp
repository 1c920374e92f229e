/*
 * Holds the fixed table that ties each command name to its handler, which invoke_handler searches
 * from front to back. A new command needs a row here, a declaration in the header and a larger
 * array size.
 */
#include "commands/catalogue.h"

#include <array>

namespace velmoran::commands {

std::span<const CommandRow> catalogue() {
    // Being static, the array outlives the call, so the returned span stays valid. The size is
    // written by hand: a 25th row would not compile, while a removed row would leave an empty name
    // with a null handler at the end.
    static const std::array<CommandRow, 24> rows{{
        {"app_health_check", app_health_check},
        {"db_status", db_status},
        {"create_db_backup", create_db_backup},
        {"list_student_profiles", list_student_profiles},
        {"create_student_profile", create_student_profile},
        {"update_student_profile", update_student_profile},
        {"set_active_student_profile", set_active_student_profile},
        {"delete_student_profile", delete_student_profile},
        {"save_practice_session", save_practice_session},
        {"list_recent_practice_sessions", list_recent_practice_sessions},
        {"list_lessons_with_progress", list_lessons_with_progress},
        {"record_lesson_attempt", record_lesson_attempt},
        {"list_passages", list_passages},
        {"save_typing_test_result", save_typing_test_result},
        {"list_typing_test_results", list_typing_test_results},
        {"get_student_progress_summary", get_student_progress_summary},
        {"reset_student_progress", reset_student_progress},
        {"check_app_updates", check_app_updates},
        {"cloud_auth_status", cloud_auth_status},
        {"cloud_login", cloud_login},
        {"cloud_register", cloud_register},
        {"cloud_logout", cloud_logout},
        {"trigger_sync_now", trigger_sync_now},
        {"open_external_url", open_external_url},
    }};
    return rows;
}

}  // namespace velmoran::commands
