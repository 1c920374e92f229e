/*
 * Carries the page's commands into the app and the answers back. The script posts a JSON text;
 * Bridge::handle checks the page's address, parses the message, then either runs a framework
 * command at once on the main loop or queues the command for the worker thread, whose answer
 * returns through Host::run_on_main. Answers travel as JSON envelopes that the script turns into a
 * resolved or rejected promise. Channel messages go a separate way, from the updater's emit hook
 * through the host to the page.
 */
#include "shell/bridge.h"

#include "commands/dispatch.h"
#include "db/database.h"
#include "json/parse.h"
#include "json/writer.h"

namespace velmoran::shell {

// The arguments are turned into text twice, so the host can read the command name while leaving
// them unparsed: invoke("x", {a: 1}) posts {"cmd":"x","args":"{\"a\":1}"}. Undefined arguments
// become {}. Channel ids start at 1 and are not reused within a page; a message for a closed
// channel is dropped without an error.
const char* const kIpcScript = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.velmoranIpc;
  if (!handler) return;
  const invoke = (cmd, args) => {
    let message;
    try {
      message = JSON.stringify({ cmd: String(cmd), args: JSON.stringify(args === undefined ? {} : args) });
    } catch (error) {
      return Promise.reject(String(error));
    }
    // The host answers every message with its reply envelope as the promise's rejection text.
    const read = (text) => {
      const envelope = JSON.parse(text);
      if (envelope.ok) return envelope.value;
      throw envelope.error;
    };
    return handler.postMessage(message).then(read, (error) => read(error && error.message));
  };
  // Channels carry the host's messages for a running command (download progress) to the page.
  const channels = new Map();
  let nextChannel = 1;
  const channel = (onMessage) => {
    const id = nextChannel++;
    channels.set(id, onMessage);
    return id;
  };
  const closeChannel = (id) => {
    channels.delete(id);
  };
  const deliver = (id, message) => {
    const onMessage = channels.get(id);
    if (onMessage) onMessage(message);
  };
  Object.defineProperty(window, "__VELMORAN_IPC__", {
    value: Object.freeze({ invoke, channel, closeChannel }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
  Object.defineProperty(window, "__VELMORAN_IPC_DELIVER__", {
    value: deliver,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();)JS";

// The message is pasted in as a script expression, not as a quoted string, so it must be complete
// JSON: channel 3 with {"a":1} calls the deliver function with (3, {"a":1}). The guard in front
// makes the script do nothing on a page where that function is not defined.
std::string channel_script(uint32_t channel, std::string_view message_json) {
    std::string script = "window.__VELMORAN_IPC_DELIVER__ && window.__VELMORAN_IPC_DELIVER__(";
    script += std::to_string(channel);
    script += ", ";
    script.append(message_json);
    script += ");";
    return script;
}

bool is_app_page(std::string_view uri) {
    if (!uri.starts_with(kAppOrigin)) return false;
    const std::string_view rest = uri.substr(kAppOrigin.size());
    return rest.empty() || rest.front() == '/';
}

bool navigation_allowed(std::string_view uri, std::string_view current_uri, NavigationStart start) {
    if (!is_app_page(uri)) return false;
    if (start != NavigationStart::other) return true;
    const std::size_t hash = uri.find('#');
    // Any other start may only move to a fragment of the page already shown. From /a#x to /a#y the
    // parts before "#" agree and it passes; from /a to /a there is no "#", so it would load the
    // page anew and is refused. A current address without "#" is compared whole, as substr takes
    // npos as its length.
    return hash != std::string_view::npos && current_uri.substr(0, current_uri.find('#')) == uri.substr(0, hash);
}

// The value goes in unchecked and unescaped, so it must already be JSON. Empty text would break
// the envelope, which is why commands without a result pass "null".
std::string ok_envelope(std::string_view value_json) {
    std::string out = R"({"ok":true,"value":)";
    out.append(value_json);
    out += '}';
    return out;
}

std::string error_envelope(std::string_view text) {
    // Unlike a value, the error is plain text, so the writer has to make a JSON string of it.
    json::Writer w;
    w.begin_object().field("ok", false).field("error", text).end_object();
    return w.take();
}

namespace {

struct Message {
    std::string command;
    std::string args = "{}";
};

Result<Message> read_message(std::string_view text) {
    auto parsed = json::parse_text(text);
    if (!parsed) return fail("Invalid IPC message: " + parsed.error());
    const json::Value& value = *parsed;
    const json::Value* cmd = value.is_object() ? value.find("cmd") : nullptr;
    if (cmd == nullptr || !cmd->is_string()) return fail("Invalid IPC message: the command name is missing");
    Message message{cmd->string};
    // The value is known to be an object here, because cmd was found in it. Absent or null
    // arguments keep the default "{}".
    if (const json::Value* args = value.find("args"); args != nullptr && !args->is_null()) {
        if (!args->is_string()) return fail("Invalid IPC message: the arguments are not JSON text");
        message.args = args->string;
    }
    return message;
}

Result<bool> fullscreen_value(const std::string& args) {
    auto parsed = json::parse_text(args);
    if (!parsed) return fail("invalid args for command `set_fullscreen`: " + parsed.error());
    // Arguments that are not an object are reported like an object without the key.
    const json::Value* value = parsed->is_object() ? parsed->find("value") : nullptr;
    if (value == nullptr)
        return fail("invalid args `value` for command `set_fullscreen`: missing required key value");
    if (value->kind != json::Kind::Bool) {
        return fail("invalid args `value` for command `set_fullscreen`: expected a boolean");
    }
    return value->boolean;
}

Result<int> exit_code(const std::string& args) {
    auto parsed = json::parse_text(args);
    if (!parsed) return fail("invalid args for command `exit`: " + parsed.error());
    const json::Value* code = parsed->is_object() ? parsed->find("code") : nullptr;
    // No code, a null one, or arguments that are not an object all mean exit code 0.
    if (code == nullptr || code->is_null()) return 0;
    // The range is checked before the cast to int: 2147483648 gets an error rather than being
    // narrowed to another number.
    if (code->kind != json::Kind::Int || code->integer < INT32_MIN || code->integer > INT32_MAX) {
        return fail("invalid args `code` for command `exit`: expected a 32-bit integer");
    }
    return static_cast<int>(code->integer);
}

}  // namespace

Bridge::Bridge(Host& host, commands::AppContext& app, const PermissionTable& permissions, std::string window_label,
               std::optional<UpdaterOptions> updater)
    : host_(host), app_(app), permissions_(permissions), window_label_(std::move(window_label)) {
    if (!updater) return;
    Updater::Hooks hooks;
    // The hooks hold a pointer to this bridge, so it must stay at the same address for as long as
    // the updater can call them.
    hooks.run_on_main = [this](std::function<void()> task) { host_.run_on_main(std::move(task)); };
    hooks.emit = [this](uint32_t channel, const std::string& message) { host_.send_to_channel(channel, message); };
    hooks.backup_database = [this]() -> Status {
        if (app_.database == nullptr) return fail("the database is not open");
        auto backup = app_.database->create_backup();
        if (!backup) return std::move(backup).take_error();
        return {};
    };
    updater_ = std::make_unique<Updater>(std::move(*updater), std::move(hooks));
}

void Bridge::handle(std::string_view page_uri, std::string_view message_text, ReplyFn reply) {
    if (!is_app_page(page_uri)) {
        reply(error_envelope("IPC refused: the page is not the app's own"));
        return;
    }
    auto message = read_message(message_text);
    if (!message) {
        reply(error_envelope(message.error()));
        return;
    }
    // Only this branch asks the permission table; other commands go to dispatch without a grant.
    if (is_framework_command(message->command)) {
        run_framework_command(message->command, message->args, reply);
        return;
    }
    // Core commands may block on the database or the network: never on the main loop.
    queue_.submit([this, message = std::move(*message), reply = std::move(reply)]() mutable {
        // Runs on the queue's thread. The task owns its message and reply, since handle has
        // usually returned by now and its views of the page's text may no longer be valid.
        const commands::Reply result = commands::dispatch(app_, message.command, message.args);
        // A failed command's body is already JSON, so it is pasted in; error_envelope would quote
        // it a second time.
        std::string envelope =
            result.ok ? ok_envelope(result.body) : R"({"ok":false,"error":)" + result.body + "}";
        host_.run_on_main([reply = std::move(reply), envelope = std::move(envelope)] { reply(envelope); });
    });
}

void Bridge::run_framework_command(const std::string& command, const std::string& args, ReplyFn& reply) {
    // The page counts as local because handle has already turned away other addresses.
    if (auto allowed = permissions_.check(command, window_label_, true); !allowed) {
        reply(error_envelope(allowed.error()));
        return;
    }
    if (command == "plugin:window|set_fullscreen") {
        auto value = fullscreen_value(args);
        if (!value) return reply(error_envelope(value.error()));
        auto done = host_.set_fullscreen(*value);
        return reply(done ? ok_envelope("null") : error_envelope(done.error()));
    }
    if (command == "plugin:process|exit") {
        auto code = exit_code(args);
        if (!code) return reply(error_envelope(code.error()));
        reply(ok_envelope("null"));
        // The exit is handed over only after the reply, so the page's command is answered before
        // the process is told to end.
        host_.run_on_main([this, code = *code] { host_.exit_process(code); });
        return;
    }
    if (command == "plugin:process|restart") {
        // The new process is started first: if that fails, this one keeps running and the page
        // gets the error.
        auto started = host_.restart_process();
        if (!started) return reply(error_envelope(started.error()));
        reply(ok_envelope("null"));
        host_.run_on_main([this] { host_.exit_process(0); });
        return;
    }
    if (command.starts_with("plugin:updater|")) {
        if (!updater_) return reply(error_envelope("The updater is not available in this build"));
        // The 15 characters of "plugin:updater|" are cut off, so "plugin:updater|check" arrives as
        // "check". The callback copies reply, because the reference is to handle's own parameter
        // and would dangle if the answer came after handle returned.
        updater_->handle(std::string_view(command).substr(15), args, [reply](Result<std::string> value) {
            reply(value ? ok_envelope(*value) : error_envelope(value.error()));
        });
        return;
    }
    // Reached by commands that are granted but have no branch above, such as those of the menu
    // group.
    reply(error_envelope("Command " + command + " is not available in this build"));
}

}  // namespace velmoran::shell
