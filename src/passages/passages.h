#pragma once
// Passages for timed typing tests: the built-in ones seeded at every start and those the content
// pull brings, listed in the database's byte order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "json/writer.h"
#include "util/result.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::passages {

struct Passage {
    std::string id;
    std::string title;
    std::string language;
    std::string category;
    std::string difficulty;
    std::string contentText;
    int64_t wordCount = 0;

    static constexpr auto fields() {
        using T = Passage;
        return json::fields("Passage",
                            json::field("id", &T::id, "id"),
                            json::field("title", &T::title, "title"),
                            json::field("language", &T::language, "language"),
                            json::field("category", &T::category, "category"),
                            json::field("difficulty", &T::difficulty, "difficulty"),
                            json::field("contentText", &T::contentText, "content_text"),
                            json::field("wordCount", &T::wordCount, "word_count"));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

struct BuiltinPassageRow {
    std::string_view id;
    std::string_view title;
    std::string_view language;
    std::string_view category;
    std::string_view difficulty;
    std::string_view content_text;
};

// In seeding order.
extern const std::array<BuiltinPassageRow, 34> kBuiltinPassages;

// Runs of characters that are not Unicode White_Space.
int64_t count_words(std::string_view text);

// All passages, or those whose language is exactly the given text.
Result<std::vector<Passage>> load_passages(db::Database& db, const std::optional<std::string>& language);

// Run by the opening on the bare connection: inserts only the built-in passages that are missing.
Status seed_builtin_passages(const db::Connection& conn);

}  // namespace velmoran::passages
