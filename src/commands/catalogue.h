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

// Cloud account and update check (commands/cloud_commands.cpp).
Result<std::string> check_app_updates(const Invocation& in);
Result<std::string> cloud_auth_status(const Invocation& in);
Result<std::string> cloud_login(const Invocation& in);
Result<std::string> cloud_register(const Invocation& in);
Result<std::string> cloud_logout(const Invocation& in);

}  // namespace velmoran::commands
