#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmoran::util {

// Unicode's White_Space property.
bool is_white_space(char32_t c);

// Decodes the code point at `pos`, advancing `pos`. Invalid or truncated sequences give nullopt
// and advance by one byte.
std::optional<char32_t> decode_utf8(std::string_view text, size_t& pos);

bool is_valid_utf8(std::string_view text);

// Valid UTF-8 unchanged; every invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t c);

// Trims White_Space characters from both ends (the text is taken as UTF-8).
std::string_view trim(std::string_view text);

// Pieces of the text between runs of White_Space; no empty pieces.
std::vector<std::string_view> split_white_space(std::string_view text);

// Number of code points; an invalid byte counts as one.
size_t count_code_points(std::string_view text);

// At most the first `count` code points of the text (all of it when shorter), never cutting one in two
// nor a letter from its signs: a cut before a combining mark or joiner, or after a virama, moves back.
std::string_view leading_letters(std::string_view text, size_t count);

}  // namespace velmoran::util
