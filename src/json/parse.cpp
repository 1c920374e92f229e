#include "json/parse.h"

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace velmoran::json {
namespace {

constexpr size_t kMaxDepth = 128;

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Classifies a number by how it is written, as the record readers need: integers stay exact,
// "-0" and anything with a fraction or exponent is floating point, integers beyond 64 bits too.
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

struct Builder : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
    explicit Builder(rapidjson::StringStream& stream) : in(stream) {}

    rapidjson::StringStream& in;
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
    bool String(const char* str, rapidjson::SizeType length, bool) {
        return scalar(Value::of(std::string(str, length)));
    }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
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
    // RapidJSON reads a NUL-terminated stream; a NUL inside the text ends the value there and is
    // then reported like any other stray byte.
    const std::string buffer(text);
    rapidjson::StringStream stream(buffer.c_str());
    Builder builder(stream);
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
