/*
 * Reads a stored JSON array of strings, falling back to an empty list.
 */
#include "db/rows.h"

#include "json/parse.h"

namespace velmoran::db {

std::vector<std::string> read_text_list(std::string_view stored) {
    json::Value parsed;
    json::ParseError error;
    if (!json::parse(stored, parsed, error) || !parsed.is_array()) return {};
    std::vector<std::string> texts;
    texts.reserve(parsed.items.size());
    for (json::Value& item : parsed.items) {
        // One item of another type drops the whole list: ["a", 1] gives nothing, not "a".
        if (!item.is_string()) return {};
        texts.push_back(std::move(item.string));
    }
    return texts;
}

Status read_column(const Row& row, int i, std::vector<std::string>& out) {
    auto text = row.text(i);
    // A failed text read is swallowed here too.
    out = text ? read_text_list(*text) : std::vector<std::string>{};
    return {};
}

}  // namespace velmoran::db
