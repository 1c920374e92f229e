// The whole-text reader and the writer: any bytes either read as one value or fail with a
// positioned error; a value read is UTF-8 throughout and survives a write/read round trip
// unchanged; any bytes written as a JSON string give UTF-8 that reads back as the bytes made valid.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "json/parse.h"
#include "json/writer.h"

using namespace velmoran;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    json::Value value;
    json::ParseError error;
    if (json::parse(text, value, error)) {
        fuzz::require(fuzz::all_utf8(value), "a value read is UTF-8");
        json::Writer first;
        first.value(value);
        fuzz::require(util::is_valid_utf8(first.text()), "written text is UTF-8", first.text());
        json::Value again;
        json::ParseError again_error;
        fuzz::require(json::parse(first.text(), again, again_error), "written text reads back", first.text());
        json::Writer second;
        second.value(again);
        fuzz::require(second.text() == first.text(), "a round trip keeps the text", first.text());
        // The byte-sorted form of free values reads back too.
        const std::string sorted = json::to_sorted_text(value);
        fuzz::require(json::parse(sorted, again, again_error), "sorted text reads back", sorted);
    } else {
        fuzz::require(!error.message.empty() && error.line >= 1, "an error names its reason and line");
        fuzz::require(util::is_valid_utf8(error.with_position()), "an error text is UTF-8");
    }

    json::Writer quoted;
    quoted.string(text);
    fuzz::require(util::is_valid_utf8(quoted.text()), "a written string is UTF-8", quoted.text());
    auto read_back = json::parse_text(quoted.text());
    fuzz::require(read_back.ok() && read_back->is_string(), "a written string reads back", quoted.text());
    fuzz::require(read_back->string == util::to_valid_utf8(text), "a written string keeps its valid characters");
    return 0;
}
