/*
 * Builds compact JSON text by appending to one string, with commas placed by shared state instead
 * of by the callers. Each value and key first goes through before_value, which consults after_key_
 * and the top of first_, a stack with one entry per open container. Callers must therefore pair
 * every begin with its end and follow each key with exactly one value. Whole Value trees are
 * written by recursion through these same calls, and format_float and append_quoted supply the
 * text of numbers and strings.
 */
#include "json/writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "util/unicode.h"

namespace velmoran::json {

std::string format_float(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back to the same double, at
    // most 24 characters, so the buffer has room to spare.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    std::string text(buf, end);
    const auto e = text.find('e');
    if (e == std::string::npos) {
        // A whole number such as 88 comes out as "88"; the added ".0" keeps it from being read
        // back as an integer.
        if (text.find('.') == std::string::npos) text += ".0";
        return text;
    }
    // "1e+20" -> "1e20", "1.5e-07" -> "1.5e-7"
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.erase(0, 1);
    }
    // Drops zero padding, so "07" becomes "7" while "20" stays. The size() - 1 limit keeps one
    // digit if all of them are zeros.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

void append_quoted(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (size_t i = 0; i < text.size();) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            // Text from outside (a command name, an error of the system) may not be UTF-8; the
            // reply must be, so a byte that starts no valid character becomes U+FFFD.
            const size_t start = i;
            // The loop relies on decode_utf8 moving i forward on success and on failure alike,
            // because this branch continues without stepping i itself.
            if (util::decode_utf8(text, i)) {
                out.append(text.substr(start, i - start));
            } else {
                util::append_utf8(out, 0xFFFD);
            }
            continue;
        }
        ++i;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0x0f]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

// For [1,2], begin_array pushes true; 1 finds true, writes no comma and sets it to false; 2 finds
// false and writes the comma. A value right after a key skips this, as the key has already dealt
// with the comma. At the top level the stack is empty and nothing is separated.
void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_.push_back(',');
        first_.back() = false;
    }
}

Writer& Writer::begin_object() {
    before_value();
    out_.push_back('{');
    // Pushed only after before_value, which must still see the parent's entry to place the comma
    // in front of this object.
    first_.push_back(true);
    return *this;
}

Writer& Writer::end_object() {
    out_.push_back('}');
    // Uncovers the parent's entry, already marked as non-empty when this object began. Calling
    // this with no open container would pop an empty vector.
    first_.pop_back();
    return *this;
}

Writer& Writer::begin_array() {
    before_value();
    out_.push_back('[');
    first_.push_back(true);
    return *this;
}

Writer& Writer::end_array() {
    out_.push_back(']');
    first_.pop_back();
    return *this;
}

Writer& Writer::key(std::string_view name) {
    before_value();
    append_quoted(out_, name);
    out_.push_back(':');
    after_key_ = true;
    return *this;
}

Writer& Writer::string(std::string_view text) {
    before_value();
    append_quoted(out_, text);
    return *this;
}

Writer& Writer::integer(int64_t number) {
    before_value();
    out_ += std::to_string(number);
    return *this;
}

Writer& Writer::unsigned_integer(uint64_t number) {
    before_value();
    out_ += std::to_string(number);
    return *this;
}

Writer& Writer::floating(double number) {
    // Tested before before_value because null() calls it too. A second call after a key would find
    // after_key_ cleared and put a comma between the colon and null.
    if (!std::isfinite(number)) return null();
    before_value();
    out_ += format_float(number);
    return *this;
}

Writer& Writer::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
    return *this;
}

Writer& Writer::null() {
    before_value();
    out_ += "null";
    return *this;
}

Writer& Writer::write(const Value& v, bool sort_keys) {
    switch (v.kind) {
        case Kind::Null: return null();
        case Kind::Bool: return boolean(v.boolean);
        case Kind::Int: return integer(v.integer);
        case Kind::Uint: return unsigned_integer(v.unsigned_);
        case Kind::Float: return floating(v.number);
        case Kind::String: return string(v.string);
        case Kind::Array:
            begin_array();
            for (const auto& item : v.items) write(item, sort_keys);
            return end_array();
        case Kind::Object: {
            // Pointers are sorted so that v stays untouched and no subtree is copied.
            std::vector<const Member*> members;
            members.reserve(v.members.size());
            for (const auto& m : v.members) members.push_back(&m);
            if (sort_keys) {
                // Keys compare as unsigned bytes, and stability leaves repeated keys, which are
                // all written, in their text order.
                std::stable_sort(members.begin(), members.end(),
                                 [](const Member* a, const Member* b) { return a->key < b->key; });
            }
            begin_object();
            for (const Member* m : members) {
                key(m->key);
                write(m->value, sort_keys);
            }
            return end_object();
        }
    }
    return *this;
}

Writer& Writer::value(const Value& v) { return write(v, false); }
Writer& Writer::sorted(const Value& v) { return write(v, true); }

// For example, an object with members b then a is written with a first, at every depth, since
// write passes sort_keys down.
std::string to_sorted_text(const Value& v) {
    Writer w;
    w.sorted(v);
    return w.take();
}

}  // namespace velmoran::json
