#include "commands/catalogue.h"

#include <array>

namespace velmoran::commands {

std::span<const CommandRow> catalogue() {
    static const std::array<CommandRow, 24> rows{{
        {"app_health_check", app_health_check},
        {"db_status", db_status},
        {"create_db_backup", create_db_backup},
        {"list_student_profiles", nullptr},
        {"create_student_profile", nullptr},
        {"update_student_profile", nullptr},
        {"set_active_student_profile", nullptr},
        {"delete_student_profile", nullptr},
        {"save_practice_session", nullptr},
        {"list_recent_practice_sessions", nullptr},
        {"list_lessons_with_progress", nullptr},
        {"record_lesson_attempt", nullptr},
        {"list_passages", nullptr},
        {"save_typing_test_result", nullptr},
        {"list_typing_test_results", nullptr},
        {"get_student_progress_summary", nullptr},
        {"reset_student_progress", nullptr},
        {"check_app_updates", check_app_updates},
        {"cloud_auth_status", cloud_auth_status},
        {"cloud_login", cloud_login},
        {"cloud_register", cloud_register},
        {"cloud_logout", cloud_logout},
        {"trigger_sync_now", nullptr},
        {"open_external_url", open_external_url},
    }};
    return rows;
}

}  // namespace velmoran::commands
