/*
 * Wires the running app's context to GIO and the local data folder; the database pointer is only
 * borrowed, so the context never frees it.
 */
#include "commands/app_context.h"

#include <gio/gio.h>

#include "util/paths.h"

namespace velmoran::commands {

AppContext default_app_context(db::Database* database) {
    AppContext app;
    app.database = database;
    app.open_url = open_with_default_handler;
    app.data_dir = util::app_data_dir;
    return app;
}

Status open_with_default_handler(const std::string& url) {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
    std::string message = error != nullptr ? error->message : "unknown error";
    // The message is copied first because this call frees the error holding it.
    g_clear_error(&error);
    return fail(std::move(message));
}

}  // namespace velmoran::commands
