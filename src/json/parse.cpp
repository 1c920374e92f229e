#include "json/parse.h"

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "util/unicode.h"

// The reader works on a bounded stream, which gives NUL at the end of the text instead of reading
// past it (a text may end inside a multi-byte character). Copying the stream while a string or a
// number is read keeps the stream at the value's first byte until the handler has taken it, which
// is where errors of a value are reported.
RAPIDJSON_NAMESPACE_BEGIN
template <>
struct StreamTraits<MemoryStream> {
    enum { copyOptimization = 1 };
};
RAPIDJSON_NAMESPACE_END

namespace velmoran::json {
namespace {

constexpr size_t kMaxDepth = 128;

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Classifies a number by how it is written, as the record readers need: integers stay exact,
// "-0" and anything with a fraction or exponent is floating point. An integer beyond 64 bits is
// floating point as well but keeps its digits, so that an integer member can name it.
bool classify_number(std::string_view raw, Value& v) {
    const bool fraction = raw.find_first_of(".eE") != std::string_view::npos;
    if (!fraction && raw != "-0") {
        if (raw.front() == '-') {
            int64_t i = 0;
            auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), i);
            if (ec == std::errc() && p == raw.data() + raw.size()) {
                v.kind = Kind::Int;
                v.integer = i;
                return true;
            }
        } else {
            uint64_t u = 0;
            auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), u);
            if (ec == std::errc() && p == raw.data() + raw.size()) {
                if (u <= static_cast<uint64_t>(INT64_MAX)) {
                    v.kind = Kind::Int;
                    v.integer = static_cast<int64_t>(u);
                } else {
                    v.kind = Kind::Uint;
                    v.unsigned_ = u;
                }
                return true;
            }
        }
        // Only the range can fail here: RapidJSON hands over well-formed numbers.
        double d = 0;
        auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), d);
        if (ec == std::errc::result_out_of_range) d = raw.front() == '-' ? -HUGE_VAL : HUGE_VAL;
        v.kind = Kind::Float;
        v.number = d;
        v.integer_digits = std::string(raw);
        return true;
    }
    double d = 0;
    auto [p, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), d);
    const bool negative = raw.front() == '-';
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent reads as zero, as JSON readers do; too large is out of range.
        const auto e = raw.find_first_of("eE");
        const bool tiny = e != std::string_view::npos
                              ? raw.substr(e + 1).front() == '-'
                              : raw.substr(negative ? 1 : 0).front() == '0';
        if (!tiny) return false;
        d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || p != raw.data() + raw.size()) {
        return false;
    }
    v.kind = Kind::Float;
    v.number = d;
    return true;
}

// A string's decoded bytes can still fail to be UTF-8 where the source bytes were checked: RapidJSON
// turns a lone trailing surrogate escape ("\udc00") into the three bytes of a surrogate. Finds the
// first fault in the string whose opening quote is at `open`: its offset and the reason.
std::pair<size_t, const char*> string_fault(std::string_view text, size_t open) {
    const auto hex4 = [&](size_t at) {
        unsigned value = 0;
        if (at + 4 > text.size()) return value;
        (void)std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
        return value;
    };
    size_t i = open + 1;
    while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\') {
            if (i + 1 < text.size() && text[i + 1] == 'u') {
                const unsigned unit = hex4(i + 2);
                if (unit >= 0xDC00 && unit <= 0xDFFF) return {i, "lone trailing surrogate in hex escape"};
                // A leading surrogate reached here with its trailing one (RapidJSON checks the pair).
                i += unit >= 0xD800 && unit <= 0xDBFF ? 12 : 6;
            } else {
                i += 2;
            }
            continue;
        }
        const size_t start = i;
        if (!util::decode_utf8(text, i)) return {start, "invalid unicode code point"};
    }
    return {open, "invalid unicode code point"};
}

struct Builder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
    Builder(std::string_view source, rapidjson::MemoryStream& stream) : text(source), in(stream) {}

    std::string_view text;
    rapidjson::MemoryStream& in;
    std::vector<Value> stack;
    std::vector<std::string> keys;
    Value root;
    const char* failure = nullptr;  // our own reason when a callback stops the parse
    uint32_t failure_at = 0;

    // RapidJSON hands a string or a number over before it moves the stream past it, and a literal
    // or a closing bracket after; `back` steps to the value's first byte or the bracket.
    uint32_t offset(size_t back = 0) const { return static_cast<uint32_t>(in.Tell() - back); }

    bool add(Value v) {
        if (stack.empty()) {
            root = std::move(v);
        } else if (stack.back().kind == Kind::Array) {
            stack.back().items.push_back(std::move(v));
        } else {
            stack.back().members.push_back(Member{std::move(keys.back()), std::move(v)});
            keys.pop_back();
        }
        return true;
    }
    bool scalar(Value v, size_t back = 0) {
        v.at = offset(back);
        return add(std::move(v));
    }
    bool open(Value v) {
        if (stack.size() >= kMaxDepth) {
            failure = "recursion limit exceeded";
            failure_at = offset();
            return false;
        }
        stack.push_back(std::move(v));
        return true;
    }
    bool close() {
        Value v = std::move(stack.back());
        stack.pop_back();
        v.at = offset();
        return add(std::move(v));
    }

    bool Null() { return scalar(Value::null(), 4); }
    bool Bool(bool b) { return scalar(Value::of(b), b ? 4 : 5); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
        Value v;
        if (!classify_number(std::string_view(str, length), v)) {
            failure = "number out of range";
            failure_at = offset();
            return false;
        }
        return scalar(std::move(v));
    }
    // Every string and key is UTF-8 or the text is refused; the stream is still at its opening quote.
    bool utf8(std::string_view decoded) {
        if (util::is_valid_utf8(decoded)) return true;
        const auto [at, reason] = string_fault(text, in.Tell());
        failure = reason;
        failure_at = static_cast<uint32_t>(at);
        return false;
    }
    bool String(const char* str, rapidjson::SizeType length, bool) {
        if (!utf8(std::string_view(str, length))) return false;
        return scalar(Value::of(std::string(str, length)));
    }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        if (!utf8(std::string_view(str, length))) return false;
        keys.emplace_back(str, length);
        return true;
    }
    bool StartObject() { return open(Value::object()); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Value::array()); }
    bool EndArray(rapidjson::SizeType) { return close(); }
};

const char* describe(rapidjson::ParseErrorCode code, bool at_end) {
    using namespace rapidjson;
    switch (code) {
        case kParseErrorDocumentEmpty:
            return "EOF while parsing a value";
        case kParseErrorValueInvalid:
            return at_end ? "EOF while parsing a value" : "expected value";
        case kParseErrorObjectMissName:
            return at_end ? "EOF while parsing an object" : "key must be a string";
        case kParseErrorObjectMissColon:
            return at_end ? "EOF while parsing an object" : "expected `:`";
        case kParseErrorObjectMissCommaOrCurlyBracket:
            return at_end ? "EOF while parsing an object" : "expected `,` or `}`";
        case kParseErrorArrayMissCommaOrSquareBracket:
            return at_end ? "EOF while parsing a list" : "expected `,` or `]`";
        case kParseErrorStringUnicodeEscapeInvalidHex:
        case kParseErrorStringEscapeInvalid:
            return at_end ? "EOF while parsing a string" : "invalid escape";
        case kParseErrorStringUnicodeSurrogateInvalid:
            return "lone leading surrogate in hex escape";
        case kParseErrorStringMissQuotationMark:
            return "EOF while parsing a string";
        case kParseErrorStringInvalidEncoding:
            return "invalid unicode code point";
        case kParseErrorNumberTooBig:
            return "number out of range";
        case kParseErrorNumberMissFraction:
        case kParseErrorNumberMissExponent:
            return at_end ? "EOF while parsing a value" : "invalid number";
        case kParseErrorDocumentRootNotSingular:
            return "trailing characters";
        default:
            return "invalid JSON";
    }
}

}  // namespace

void line_column(std::string_view text, size_t offset, size_t& line, size_t& column) {
    if (text.empty()) {
        line = 1;
        column = 0;
        return;
    }
    if (offset >= text.size()) offset = text.size() - 1;
    line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    column = offset - line_start + 1;
}

std::string ParseError::with_position() const {
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

bool parse(std::string_view text, Value& out, ParseError& error) {
    // The stream gives NUL at its end; a NUL inside the text likewise ends the value there and is
    // then reported like any other stray byte.
    rapidjson::MemoryStream stream(text.data(), text.size());
    Builder builder(text, stream);
    rapidjson::Reader reader;
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag |
                                rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseStopWhenDoneFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    if (result.IsError()) {
        const size_t offset = result.Offset();
        const bool at_end = offset >= text.size() || text[offset] == '\0';
        error.message = builder.failure != nullptr ? builder.failure : describe(result.Code(), at_end);
        line_column(text, builder.failure != nullptr ? builder.failure_at : offset, error.line, error.column);
        return false;
    }
    for (size_t i = stream.Tell(); i < text.size(); ++i) {
        if (!is_json_space(text[i])) {
            error.message = "trailing characters";
            line_column(text, i, error.line, error.column);
            return false;
        }
    }
    out = std::move(builder.root);
    return true;
}

Result<Value> parse_text(std::string_view text) {
    Value value;
    ParseError error;
    if (!parse(text, value, error)) return fail(error.with_position());
    return value;
}

}  // namespace velmoran::json
