#pragma once
// A parsed JSON value that keeps what the record readers need and a generic tree would lose:
// members in text order (duplicates included), whether a number was written as an integer, and
// where each value ends in its text (for error positions).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmoran::json {

enum class Kind { Null, Bool, Int, Uint, Float, String, Array, Object };

struct Member;

struct Value {
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t integer = 0;    // Kind::Int
    uint64_t unsigned_ = 0;  // Kind::Uint: above the signed 64-bit range
    double number = 0;      // Kind::Float
    // Kind::Float read from an integer written beyond the 64-bit range: the number as written.
    std::string integer_digits;
    std::string string;     // Kind::String
    std::vector<Value> items;     // Kind::Array
    std::vector<Member> members;  // Kind::Object, in text order
    // Where reading stopped in the value's text: the first byte of a scalar, the closing bracket
    // of an array or object. Error positions of whole-text readers come from here.
    uint32_t at = 0;

    // Defined below, where Member is complete (clang needs it for the members' vector).
    static Value null();
    static Value of(bool b);
    static Value of(int64_t i);
    static Value of(int i);
    static Value of(double d);
    static Value of(std::string s);
    static Value of(const char* s);
    static Value array();
    static Value array(std::vector<Value> items);
    static Value object();

    bool is_null() const { return kind == Kind::Null; }
    bool is_string() const { return kind == Kind::String; }
    bool is_object() const { return kind == Kind::Object; }
    bool is_array() const { return kind == Kind::Array; }

    // Object access: the last member with the key (later duplicates win), or nullptr.
    const Value* find(std::string_view key) const;
    // Appends a member (object builder).
    Value& set(std::string key, Value value);
};

struct Member {
    std::string key;
    Value value;
};

inline Value Value::null() { return {}; }
inline Value Value::of(bool b) { Value v; v.kind = Kind::Bool; v.boolean = b; return v; }
inline Value Value::of(int64_t i) { Value v; v.kind = Kind::Int; v.integer = i; return v; }
inline Value Value::of(int i) { return of(static_cast<int64_t>(i)); }
inline Value Value::of(double d) { Value v; v.kind = Kind::Float; v.number = d; return v; }
inline Value Value::of(std::string s) { Value v; v.kind = Kind::String; v.string = std::move(s); return v; }
inline Value Value::of(const char* s) { return of(std::string(s)); }

inline Value Value::array() { return array(std::vector<Value>{}); }

inline Value Value::array(std::vector<Value> items) {
    Value v;
    v.kind = Kind::Array;
    v.items = std::move(items);
    return v;
}

inline Value Value::object() {
    Value v;
    v.kind = Kind::Object;
    return v;
}

inline const Value* Value::find(std::string_view key) const {
    // From the back: where a key repeats, the last one read wins.
    for (std::size_t i = members.size(); i-- > 0;) {
        if (members[i].key == key) return &members[i].value;
    }
    return nullptr;
}

inline Value& Value::set(std::string key, Value value) {
    for (auto& m : members) {
        if (m.key == key) {
            m.value = std::move(value);
            return *this;
        }
    }
    members.push_back(Member{std::move(key), std::move(value)});
    return *this;
}

}  // namespace velmoran::json
