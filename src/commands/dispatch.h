#pragma once
// The dispatcher: one command name and its JSON arguments in, one reply out. Knows nothing of
// the window or the IPC transport.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/app_context.h"
#include "json/record.h"
#include "json/value.h"
#include "json/writer.h"
#include "util/result.h"

namespace velmoran::commands {

// ok: body is the reply's JSON text. Not ok: body is the error text written as a JSON string.
struct Reply {
    bool ok = false;
    std::string body;
};

// One command call being served. The extraction helpers give the full error text of a failed
// argument ("invalid args `<key>` for command `<name>`: <reason>").
class Invocation {
public:
    // payload null: the call carried no JSON value; `unreadable` then says why the argument text
    // could not be read (empty for a raw byte body).
    Invocation(AppContext& app, std::string_view command, const json::Value* payload, std::string unreadable = {})
        : app_(app), command_(command), payload_(payload), unreadable_(std::move(unreadable)) {}

    AppContext& app() const { return app_; }
    std::string_view command() const { return command_; }

    Result<db::Database*> db() const;
    Result<std::string> text(std::string_view key) const;
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    Result<std::optional<int64_t>> optional_integer(std::string_view key) const;

    // The whole-record argument under "input", read by the record's own reader.
    template <class T>
    Result<T> input() const {
        VEL_ASSIGN_OR_RETURN(const json::Value* value, lookup("input"));
        auto record = json::read_value<T>(*value, json::Mode::Argument);
        if (!record) return argument_error("input", record.error());
        return record;
    }

private:
    // The member under the key, or the missing-key (or bytes payload) error.
    Result<const json::Value*> lookup(std::string_view key) const;
    // The member under the key, null when it is absent, or the bytes payload error.
    Result<const json::Value*> lookup_optional(std::string_view key) const;
    Error argument_error(std::string_view key, std::string_view reason) const;

    AppContext& app_;
    std::string_view command_;
    const json::Value* payload_;
    std::string unreadable_;
};

// A command: its reply body (JSON text) or its error text.
using Handler = Result<std::string> (*)(const Invocation&);

// The reply body of a record that writes itself.
template <class T>
std::string to_reply(const T& record) {
    return record.to_reply_json();
}

// A list reply: the elements' own JSON objects in a JSON array.
template <class T>
std::string list_to_reply_json(const std::vector<T>& items) {
    return json::to_text(items);
}

inline std::string text_to_reply_json(std::string_view text) {
    json::Writer w;
    w.string(text);
    return w.take();
}

// Serves a command whose name is in the catalogue; nullopt (nothing run) for any other name.
std::optional<Reply> invoke_handler(AppContext& app, std::string_view command, std::string_view args_json);

// invoke_handler, with "Command <name> not found" for a name outside the catalogue.
Reply dispatch(AppContext& app, std::string_view command, std::string_view args_json);

}  // namespace velmoran::commands
