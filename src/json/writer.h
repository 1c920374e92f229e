#pragma once
// Compact JSON output. Records write their keys in table order with every key present; free
// values (cloud request bodies, sync payload envelopes) go through write_sorted, which orders
// the keys of every object by their bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "json/fields.h"
#include "json/value.h"

namespace velmoran::json {

// Shortest text that reads back to the same double, always with a fraction or an exponent
// ("88.0", "0.1", "1e20").
std::string format_float(double d);

// Appends `text` as a JSON string: quote, backslash and control characters escaped, everything
// else (Devanagari included) as its UTF-8 bytes; a byte that is not part of a valid UTF-8
// character is written as U+FFFD.
void append_quoted(std::string& out, std::string_view text);

class Writer {
public:
    Writer() { out_.reserve(128); }

    Writer& begin_object();
    Writer& end_object();
    Writer& begin_array();
    Writer& end_array();
    Writer& key(std::string_view name);

    Writer& string(std::string_view text);
    Writer& integer(int64_t number);
    Writer& unsigned_integer(uint64_t number);
    Writer& floating(double number);  // not finite: null
    Writer& boolean(bool b);
    Writer& null();

    Writer& field(std::string_view name, std::string_view text) { return key(name).string(text); }
    Writer& field(std::string_view name, const char* text) { return key(name).string(text); }
    Writer& field(std::string_view name, const std::string& text) { return key(name).string(text); }
    Writer& field(std::string_view name, int64_t number) { return key(name).integer(number); }
    Writer& field(std::string_view name, uint64_t number) { return key(name).unsigned_integer(number); }
    Writer& field(std::string_view name, double number) { return key(name).floating(number); }
    Writer& field(std::string_view name, bool b) { return key(name).boolean(b); }
    template <class T>
    Writer& field(std::string_view name, const std::optional<T>& maybe) {
        if (!maybe) return key(name).null();
        return field(name, *maybe);
    }

    // Writes a value; objects keep their member order.
    Writer& value(const Value& v);
    // Writes a value with the keys of every object in ascending byte order.
    Writer& sorted(const Value& v);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    Writer& write(const Value& v, bool sort_keys);

    std::string out_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool after_key_ = false;
};

template <class T>
inline constexpr bool is_optional_v = false;
template <class U>
inline constexpr bool is_optional_v<std::optional<U>> = true;
template <class T>
inline constexpr bool is_vector_v = false;
template <class U>
inline constexpr bool is_vector_v<std::vector<U>> = true;

// Writes a member: texts, numbers and flags as themselves, an empty optional as null, a vector as
// an array, a record as an object of every field of its table, in table order.
template <class V>
void write_value(Writer& w, const V& value) {
    if constexpr (std::is_same_v<V, std::string>) {
        w.string(value);
    } else if constexpr (std::is_same_v<V, bool>) {
        w.boolean(value);
    } else if constexpr (std::is_same_v<V, int64_t>) {
        w.integer(value);
    } else if constexpr (std::is_same_v<V, uint64_t>) {
        w.unsigned_integer(value);
    } else if constexpr (std::is_same_v<V, double>) {
        w.floating(value);
    } else if constexpr (is_optional_v<V>) {
        if (value) {
            write_value(w, *value);
        } else {
            w.null();
        }
    } else if constexpr (is_vector_v<V>) {
        w.begin_array();
        for (const auto& item : value) write_value(w, item);
        w.end_array();
    } else {
        static_assert(Described<V>, "no JSON form for this member type");
        w.begin_object();
        for_each_field(V::fields(), [&](const auto& f) {
            w.key(f.key);
            write_value(w, value.*f.member);
        });
        w.end_object();
    }
}

// Compact text of a record, or of a list of records.
template <class T>
std::string to_text(const T& value) {
    Writer w;
    write_value(w, value);
    return w.take();
}

// Compact text of a free value with byte-sorted keys.
std::string to_sorted_text(const Value& v);

}  // namespace velmoran::json
