#include "passages/passages.h"

namespace velmoran::passages {

// Each row commits by itself; an existing id is left alone, so text that the content pull
// replaced (or that a user edited) survives every start.
Status seed_builtin_passages(const db::Connection& conn) {
    for (const BuiltinPassageRow& row : kBuiltinPassages) {
        const std::string failure = "Failed to seed passage " + std::string(row.id) + ": ";
        auto stmt = conn.reused(
            "INSERT INTO passages (id, title, language, category, difficulty, content_text, word_count, "
            "version) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1) ON CONFLICT(id) DO NOTHING");
        if (!stmt) return fail(failure + stmt.error());
        (*stmt)
            ->bind(1, row.id)
            .bind(2, row.title)
            .bind(3, row.language)
            .bind(4, row.category)
            .bind(5, row.difficulty)
            .bind(6, row.content_text)
            .bind(7, count_words(row.content_text));
        if (auto s = (*stmt)->run(); !s) return fail(failure + s.error());
    }
    return {};
}

}  // namespace velmoran::passages
