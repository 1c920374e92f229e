/*
 * Turns parsed JSON values into typed members and words the refusal when a value does not fit. The
 * scalar decoders decide by the value's kind, while read_record_fields matches object keys or
 * array positions to table entries without knowing the member types. It hands each match to the
 * read_field callback, which picks the decoder for that member, so a nested record comes back
 * through the same function. The first failure ends the read and travels up unchanged with the
 * offset of the value it concerns. Only whole-text readers turn that offset into a line and
 * column, through with_position.
 */
#include "json/record.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "json/writer.h"

namespace velmoran::json {

std::string describe_found(const Value& v) {
    switch (v.kind) {
        case Kind::Null: return "null";
        case Kind::Bool: return std::string("boolean `") + (v.boolean ? "true" : "false") + "`";
        case Kind::Int: return "integer `" + std::to_string(v.integer) + "`";
        case Kind::Uint: return "integer `" + std::to_string(v.unsigned_) + "`";
        case Kind::Float:
            // An integer too large for 64 bits is held as a Float, so the digits as written are
            // quoted; the rounded double would show a different number and call it floating point.
            if (!v.integer_digits.empty()) return "integer `" + v.integer_digits + "`";
            return "floating point `" + format_float(v.number) + "`";
        case Kind::String: {
            std::string text = "string ";
            append_quoted(text, v.string);
            return text;
        }
        case Kind::Array: return "sequence";
        case Kind::Object: return "map";
    }
    return "value";
}

Failure invalid_type(const Value& v, std::string_view expected) {
    return Failure{"invalid type: " + describe_found(v) + ", expected " + std::string(expected), v.at};
}

Outcome Decoder<int64_t>::read(const Value& v, int64_t& out, Mode) {
    if (v.kind == Kind::Int) {
        out = v.integer;
        return std::nullopt;
    }
    // A whole number outside the signed range has the right type but an unusable value:
    // 9223372036854775808 arrives as Uint and gives "invalid value", whereas 5.0 has no
    // integer_digits and falls through to "invalid type".
    if (v.kind == Kind::Uint || (v.kind == Kind::Float && !v.integer_digits.empty())) {
        return Failure{"invalid value: " + describe_found(v) + ", expected i64", v.at};
    }
    return invalid_type(v, "i64");
}

Outcome Decoder<double>::read(const Value& v, double& out, Mode) {
    switch (v.kind) {
        case Kind::Int: out = static_cast<double>(v.integer); return std::nullopt;
        case Kind::Uint: out = static_cast<double>(v.unsigned_); return std::nullopt;
        case Kind::Float:
            if (!std::isfinite(v.number)) {
                return Failure{"invalid value: " + describe_found(v) + ", expected a finite f64", v.at};
            }
            out = v.number;
            return std::nullopt;
        default: return invalid_type(v, "f64");
    }
}

namespace detail {

Outcome read_record_fields(const Value& v, Mode mode, std::string_view name,
                           std::span<const FieldInfo> fields,
                           const std::function<Outcome(size_t, const Value&)>& read_field) {
    const size_t count = fields.size();
    const std::string description = "struct " + std::string(name);
    if (v.kind == Kind::Object) {
        // Indexes are sorted rather than members, since v is const. The visiting order decides
        // which failure is reported when several members are bad.
        std::vector<size_t> order(v.members.size());
        std::iota(order.begin(), order.end(), size_t{0});
        if (mode == Mode::Argument) {
            // Stability keeps equal keys in text order, so the later of two duplicates is the one
            // refused.
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return v.members[a].key < v.members[b].key; });
        }
        std::vector<bool> seen(count, false);
        for (const size_t m : order) {
            const Member& member = v.members[m];
            size_t index = 0;
            while (index < count && fields[index].key != member.key) ++index;
            if (index == count) continue;
            // Tested before decoding, so a repeated key is reported as a duplicate even if its
            // second value also has the wrong type.
            if (seen[index]) return Failure{"duplicate field `" + member.key + "`", member.value.at};
            if (auto failure = read_field(index, member.value)) return failure;
            seen[index] = true;
        }
        // Runs after every member has been read, so a bad value is reported ahead of a missing
        // field, and the first gap in table order is the one named.
        for (size_t i = 0; i < count; ++i) {
            if (seen[i]) continue;
            switch (fields[i].presence) {
                case Presence::Required:
                    return Failure{"missing field `" + std::string(fields[i].key) + "`", v.at};
                case Presence::Defaulted:
                case Presence::Optional:
                    break;  // the member keeps its initial value
            }
        }
        return std::nullopt;
    }
    if (v.kind == Kind::Array) {
        const size_t given = v.items.size();
        for (size_t i = 0; i < std::min(given, count); ++i) {
            if (auto failure = read_field(i, v.items[i])) return failure;
        }
        // Only members with a default may be left off the end; an optional one must be given, as null.
        for (size_t i = given; i < count; ++i) {
            // With four fields of which only the last is Defaulted, three items pass, but two
            // items fail at the third field with "invalid length 2".
            if (fields[i].presence != Presence::Defaulted) {
                return Failure{"invalid length " + std::to_string(given) + ", expected " + description + " with " +
                                   std::to_string(count) + " elements",
                               v.at};
            }
        }
        // Surplus items are looked at last, so a bad value among the first count items wins. In
        // whole text the position is that of the first surplus item, which exists because given
        // exceeds count.
        if (given > count) {
            if (mode == Mode::WholeText) return Failure{"trailing characters", v.items[count].at};
            return Failure{"invalid length " + std::to_string(given) + ", expected fewer elements in array", v.at};
        }
        return std::nullopt;
    }
    return invalid_type(v, description);
}

}  // namespace detail

// The text must be the one the value was parsed from, because failure.at is an offset into it.
std::string with_position(std::string_view text, const Failure& failure) {
    size_t line = 0;
    size_t column = 0;
    line_column(text, failure.at, line, column);
    return failure.message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace velmoran::json
