#pragma once
// Version quirks of GLib, GTK and WebKitGTK, kept here so the window code reads as plain GTK.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>

namespace velmoran::shell::compat {

// Runs `task` once on the default main context; safe from any thread.
inline void invoke_on_main(std::function<void()> task) {
    auto* boxed = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// WebKitGTK before 2.40 had no reply-capable script message handlers.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is required (script message handlers with reply)"
#endif

inline void register_reply_handler(WebKitUserContentManager* manager, const char* name) {
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, name, nullptr);
}

// The signal a reply-capable handler emits, detailed by the handler's name.
inline std::string reply_signal(const char* name) {
    return std::string("script-message-with-reply-received::") + name;
}

}  // namespace velmoran::shell::compat
