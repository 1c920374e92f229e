#pragma once
#include <string>
#include <string_view>

#include "json/value.h"
#include "util/result.h"

namespace velmoran::json {

struct ParseError {
    std::string message;  // without position, e.g. "trailing characters"
    size_t line = 0;
    size_t column = 0;
    std::string with_position() const;  // "<message> at line L column C"
};

// Parses a whole text: exactly one JSON value, then only JSON white space.
// Nesting deeper than 128 levels is refused ("recursion limit exceeded").
bool parse(std::string_view text, Value& out, ParseError& error);

// The parse error text with its position, as whole-text readers report it.
Result<Value> parse_text(std::string_view text);

// Line and column (1-based) of the byte at `offset`; offset past the end names the last byte,
// and an empty text gives line 1 column 0.
void line_column(std::string_view text, size_t offset, size_t& line, size_t& column);

}  // namespace velmoran::json
