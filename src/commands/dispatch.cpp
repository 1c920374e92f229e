/*
 * Finds a command's handler by name, wraps the arguments in an Invocation and turns the handler's
 * result into a Reply. dispatch relies on invoke_handler, which parses the JSON text once; the
 * handler then pulls out single values, and those reads all pass through lookup_optional. Values
 * are decoded only when a handler asks for them, so bad arguments are reported against the key
 * being read.
 */
#include "commands/dispatch.h"

#include "commands/catalogue.h"
#include "json/parse.h"

namespace velmoran::commands {

Error Invocation::argument_error(std::string_view key, std::string_view reason) const {
    return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
                "`: " + std::string(reason));
}

// Commands that use the database call this before reading arguments, so an unregistered database
// is reported ahead of a bad argument.
Result<db::Database*> Invocation::db() const {
    if (app_.database == nullptr) {
        return fail("state not managed for field `db` on command `" + std::string(command_) +
                    "`. The state must be registered at start-up before this command is used.");
    }
    return app_.database;
}

Result<const json::Value*> Invocation::lookup_optional(std::string_view key) const {
    if (payload_ == nullptr) {
        // A null payload has two causes: kept parser text means the JSON was unreadable, and empty
        // text means a raw byte body.
        if (!unreadable_.empty()) return argument_error(key, "JSON error: " + unreadable_);
        return argument_error(key, "command " + std::string(command_) + " expected a value for key " +
                                       std::string(key) + " but the IPC call used a bytes payload");
    }
    // Valid JSON that is not an object, such as [1], has no members, so each key counts as absent.
    // The null pointer here is a successful result, not an error.
    if (!payload_->is_object()) return static_cast<const json::Value*>(nullptr);
    return payload_->find(key);
}

Result<const json::Value*> Invocation::lookup(std::string_view key) const {
    VEL_ASSIGN_OR_RETURN(const json::Value* value, lookup_optional(key));
    if (value == nullptr) {
        return argument_error(key, "command " + std::string(command_) + " missing required key " + std::string(key));
    }
    return value;
}

Result<std::string> Invocation::text(std::string_view key) const {
    VEL_ASSIGN_OR_RETURN(const json::Value* value, lookup(key));
    std::string out;
    // The decoder returns something only on failure, so a true condition is the error path.
    if (auto failure = json::Decoder<std::string>::read(*value, out, json::Mode::Argument)) {
        return argument_error(key, failure->message);
    }
    return out;
}

Result<std::optional<std::string>> Invocation::optional_text(std::string_view key) const {
    VEL_ASSIGN_OR_RETURN(const json::Value* value, lookup_optional(key));
    std::optional<std::string> out;
    // Absence must be settled before decoding, which dereferences the pointer.
    if (value == nullptr) return out;
    if (auto failure = json::Decoder<std::optional<std::string>>::read(*value, out, json::Mode::Argument)) {
        return argument_error(key, failure->message);
    }
    return out;
}

Result<std::optional<int64_t>> Invocation::optional_integer(std::string_view key) const {
    VEL_ASSIGN_OR_RETURN(const json::Value* value, lookup_optional(key));
    std::optional<int64_t> out;
    if (value == nullptr) return out;
    if (auto failure = json::Decoder<std::optional<int64_t>>::read(*value, out, json::Mode::Argument)) {
        return argument_error(key, failure->message);
    }
    return out;
}

std::optional<Reply> invoke_handler(AppContext& app, std::string_view command, std::string_view args_json) {
    Handler handler = nullptr;
    for (const CommandRow& row : catalogue()) {
        if (row.name == command) {
            handler = row.handler;
            break;
        }
    }
    // Covers both an unknown name and a row with a null handler. It comes before parsing, so
    // arguments of such a command are never looked at.
    if (handler == nullptr) return std::nullopt;

    // Arguments that are not JSON reach the command as a raw byte body: commands without payload
    // arguments still run, the others refuse it by key.
    json::Value payload;
    // The Invocation keeps a pointer to payload, so payload has to stay alive until the handler
    // returns.
    json::ParseError parse_error;
    const bool is_json = json::parse(args_json, payload, parse_error);
    const Invocation invocation(app, command, is_json ? &payload : nullptr,
                                is_json ? std::string() : parse_error.with_position());

    Result<std::string> result = handler(invocation);
    if (!result) return Reply{false, text_to_reply_json(result.error())};
    return Reply{true, std::move(*result)};
}

Reply dispatch(AppContext& app, std::string_view command, std::string_view args_json) {
    // A handler that fails still yields a Reply, so its own error is never replaced by the "not
    // found" text.
    if (auto reply = invoke_handler(app, command, args_json)) return std::move(*reply);
    return Reply{false, text_to_reply_json("Command " + std::string(command) + " not found")};
}

}  // namespace velmoran::commands
