/*
 * Decodes, checks, repairs, trims, splits and cuts UTF-8 text. decode_utf8 carries the rest: the
 * other readers move through the text by letting it advance their position, and since it goes
 * forward even over a bad byte, their loops end on any input. Trimming, splitting and cutting
 * return views into the caller's text, which must outlive them; only to_valid_utf8 builds a new
 * string.
 */
#include "util/unicode.h"

namespace velmoran::util {

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// `pos` must be below text.size(), as the first byte is read unchecked. On failure just one byte
// is passed over, so a good character right after a broken lead byte is still found.
std::optional<char32_t> decode_utf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    size_t length;
    char32_t c;
    char32_t min;
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // C0 and C1 could only start overlong forms and F5 upwards only values beyond U+10FFFF, so
    // they are refused as lead bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        ++pos;
        return std::nullopt;
    }
    if (pos + length > text.size()) {
        ++pos;
        return std::nullopt;
    }
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return std::nullopt;
        }
        // Six more bits come from each continuation byte: E0 A4 95 goes from 0 to 0x24 to 0x915.
        c = (c << 6) | (next & 0x3F);
    }
    // `min` catches overlong forms: E0 80 80 has the right shape but yields 0, below 0x800.
    // Surrogates are no characters in UTF-8 either.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return c;
}

bool is_valid_utf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        if (!decode_utf8(text, pos)) return false;
    }
    return true;
}

// The value is not checked here: the caller passes a code point up to U+10FFFF that is no
// surrogate. U+FFFD becomes EF BF BD.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t start = pos;
        if (decode_utf8(bytes, pos)) {
            out.append(bytes.substr(start, pos - start));
        } else {
            // One replacement per bad byte: a text that ends in a cut-off E0 A4 gets two of them,
            // and so can grow beyond the reserved size.
            append_utf8(out, 0xFFFD);
        }
    }
    return out;
}

namespace {

// Length of the White_Space character that starts at `pos`, or 0.
size_t white_space_at(std::string_view text, size_t pos) {
    size_t next = pos;
    const auto c = decode_utf8(text, next);
    return c && is_white_space(*c) ? next - pos : 0;
}

// Length of the White_Space character that ends at `end`, or 0.
size_t white_space_before(std::string_view text, size_t end) {
    // The characters in is_white_space all lie below U+10000, so three bytes back is far enough.
    // Continuation bytes are stepped over until a lead byte turns up.
    for (size_t len = 1; len <= 3 && len <= end; ++len) {
        const size_t start = end - len;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) continue;
        size_t next = start;
        const auto c = decode_utf8(text, next);
        // The character must end exactly at `end`: a stray continuation byte after a space leaves
        // next one short, and nothing is trimmed.
        return c && next == end && is_white_space(*c) ? len : 0;
    }
    return 0;
}

}  // namespace

std::string_view trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t n = white_space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    size_t end = text.size();
    while (end > begin) {
        const size_t n = white_space_before(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t pos = 0;
    size_t start = std::string_view::npos;
    while (pos < text.size()) {
        const size_t n = white_space_at(text, pos);
        if (n > 0) {
            if (start != std::string_view::npos) pieces.push_back(text.substr(start, pos - start));
            start = std::string_view::npos;
            pos += n;
        } else {
            if (start == std::string_view::npos) start = pos;
            // Steps over a whole character, so the next look for white space never starts inside
            // one; a bad byte stays part of its piece.
            decode_utf8(text, pos);
        }
    }
    if (start != std::string_view::npos) pieces.push_back(text.substr(start));
    return pieces;
}

size_t count_code_points(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) decode_utf8(text, pos);
    return count;
}

namespace {

// Signs that belong to the letter before them: combining diacritics, Devanagari's vowel signs and marks,
// and the zero-width joiners.
bool joins_previous(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x093C) ||
           (c >= 0x093E && c <= 0x094F) || (c >= 0x0951 && c <= 0x0957) || (c >= 0x0962 && c <= 0x0963) ||
           c == 0x200C || c == 0x200D;
}

// After a virama (or a joiner) the next consonant is part of the same conjunct.
bool joins_next(char32_t c) { return c == 0x094D || c == 0x200D; }

}  // namespace

std::string_view leading_letters(std::string_view text, size_t count) {
    std::vector<size_t> starts;
    size_t pos = 0;
    // Gathers one start more than `count`, which tells a longer text from one that fits and gives
    // the place of the cut.
    while (pos < text.size() && starts.size() <= count) {
        starts.push_back(pos);
        decode_utf8(text, pos);
    }
    if (starts.size() <= count) return text;
    const auto at = [&](size_t index) {
        size_t p = starts[index];
        return decode_utf8(text, p).value_or(0);
    };
    // The cut moves back over whole clusters and may reach 0: for U+0915 U+094D U+0937 and a count
    // of 2, the virama before the cut moves it to 1, the virama after it to 0, and the result is
    // empty.
    size_t cut = count;
    while (cut > 0 && (joins_previous(at(cut)) || joins_next(at(cut - 1)))) --cut;
    return text.substr(0, starts[cut]);
}

}  // namespace velmoran::util
