#pragma once
// The strict reader of the records that the core reads from JSON: command arguments, cloud replies
// and the stored token record, each described by its table (json/fields.h). A record is read from a
// JSON object (keys matched exactly, unknown keys skipped, a named key given twice refused) or from
// a JSON array holding its fields in table order. JSON types are never converted. The error texts
// follow the forms that the interface and the tests rely on ("invalid type: ...", "missing field
// `x`", ...).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/fields.h"
#include "json/parse.h"
#include "json/value.h"
#include "util/result.h"

namespace velmoran::json {

// Argument: a command argument (keys visited in byte order, no positions, an over-long array is an
// invalid length). WholeText: a reply body or stored text (keys in text order, positions, an
// over-long array is "trailing characters").
enum class Mode { Argument, WholeText };

struct Failure {
    std::string message;
    uint32_t at = 0;  // offset in the whole text where reading stopped
};
using Outcome = std::optional<Failure>;  // nullopt: read

// "null", "boolean `true`", "integer `5`", "floating point `35.0`", "string \"x\"", "sequence", "map".
std::string describe_found(const Value& v);
Failure invalid_type(const Value& v, std::string_view expected);

template <class T, class Enable = void>
struct Decoder;

namespace detail {
// The record-independent part of reading a record; `fields` gives each field's key and presence in
// table order, and read_field(i, value) reads the i-th.
struct FieldInfo {
    std::string_view key;
    Presence presence;
};
Outcome read_record_fields(const Value& v, Mode mode, std::string_view name,
                           std::span<const FieldInfo> fields,
                           const std::function<Outcome(size_t, const Value&)>& read_field);

template <class Table>
constexpr auto field_infos(const Table& table) {
    return std::apply(
        [](const auto&... f) {
            return std::array<FieldInfo, sizeof...(f)>{FieldInfo{f.key, f.presence}...};
        },
        table.list);
}
}  // namespace detail

template <Described T>
Outcome read_record(const Value& v, T& out, Mode mode) {
    static constexpr auto kTable = T::fields();
    static constexpr auto kInfos = detail::field_infos(kTable);
    return detail::read_record_fields(v, mode, kTable.name, kInfos, [&](size_t index, const Value& item) {
        Outcome outcome;
        size_t i = 0;
        for_each_field(kTable, [&](const auto& f) {
            using M = typename std::remove_cvref_t<decltype(f)>::Member;
            if (i++ == index) outcome = Decoder<M>::read(item, out.*f.member, mode);
        });
        return outcome;
    });
}

template <>
struct Decoder<std::string> {
    static Outcome read(const Value& v, std::string& out, Mode) {
        if (v.kind != Kind::String) return invalid_type(v, "a string");
        out = v.string;
        return std::nullopt;
    }
};

template <>
struct Decoder<int64_t> {
    static Outcome read(const Value& v, int64_t& out, Mode);
};

template <>
struct Decoder<double> {
    static Outcome read(const Value& v, double& out, Mode);
};

template <>
struct Decoder<bool> {
    static Outcome read(const Value& v, bool& out, Mode) {
        if (v.kind != Kind::Bool) return invalid_type(v, "a boolean");
        out = v.boolean;
        return std::nullopt;
    }
};

// Any JSON value, kept as it is.
template <>
struct Decoder<Value> {
    static Outcome read(const Value& v, Value& out, Mode) {
        out = v;
        return std::nullopt;
    }
};

template <class U>
struct Decoder<std::optional<U>> {
    static Outcome read(const Value& v, std::optional<U>& out, Mode mode) {
        if (v.is_null()) {
            out.reset();
            return std::nullopt;
        }
        U inner{};
        if (auto failure = Decoder<U>::read(v, inner, mode)) return failure;
        out = std::move(inner);
        return std::nullopt;
    }
};

template <class U>
struct Decoder<std::vector<U>> {
    static Outcome read(const Value& v, std::vector<U>& out, Mode mode) {
        if (v.kind != Kind::Array) return invalid_type(v, "a sequence");
        std::vector<U> items;
        items.reserve(v.items.size());
        for (const Value& item : v.items) {
            U element{};
            if (auto failure = Decoder<U>::read(item, element, mode)) return failure;
            items.push_back(std::move(element));
        }
        out = std::move(items);
        return std::nullopt;
    }
};

template <class U>
struct Decoder<std::map<std::string, U>> {
    static Outcome read(const Value& v, std::map<std::string, U>& out, Mode mode) {
        if (v.kind != Kind::Object) return invalid_type(v, "a map");
        std::map<std::string, U> entries;
        for (const Member& m : v.members) {
            U element{};
            if (auto failure = Decoder<U>::read(m.value, element, mode)) return failure;
            entries.insert_or_assign(m.key, std::move(element));  // a repeated key keeps its later value
        }
        out = std::move(entries);
        return std::nullopt;
    }
};

// Records: every type with a table.
template <Described T>
struct Decoder<T> {
    static Outcome read(const Value& v, T& out, Mode mode) { return read_record(v, out, mode); }
};

// Reads an already parsed value (a command argument). Errors carry no position.
template <class T>
Result<T> read_value(const Value& v, Mode mode = Mode::Argument) {
    T out{};
    if (auto failure = Decoder<T>::read(v, out, mode)) return fail(std::move(failure->message));
    return out;
}

std::string with_position(std::string_view text, const Failure& failure);

// Reads a whole text (a reply body, a stored record): one JSON value and nothing but white space
// after it. Errors end with " at line L column C".
template <class T>
Result<T> read_text(std::string_view text) {
    Value v;
    ParseError error;
    if (!parse(text, v, error)) return fail(error.with_position());
    T out{};
    if (auto failure = Decoder<T>::read(v, out, Mode::WholeText)) return fail(with_position(text, *failure));
    return out;
}

}  // namespace velmoran::json
