#include "passages/passages.h"

#include "db/database.h"
#include "util/unicode.h"

namespace velmoran::passages {

void Passage::serialize(json::Writer& w) const {
    w.begin_object()
        .field("id", id)
        .field("title", title)
        .field("language", language)
        .field("category", category)
        .field("difficulty", difficulty)
        .field("contentText", contentText)
        .field("wordCount", wordCount)
        .end_object();
}

std::string Passage::to_reply_json() const {
    return json::to_text(*this);
}

int64_t count_words(std::string_view text) {
    return static_cast<int64_t>(util::split_white_space(text).size());
}

Result<Passage> map_passage_row(const db::Row& row) {
    Passage p;
    VEL_ASSIGN_OR_RETURN(p.id, row.text(0));
    VEL_ASSIGN_OR_RETURN(p.title, row.text(1));
    VEL_ASSIGN_OR_RETURN(p.language, row.text(2));
    VEL_ASSIGN_OR_RETURN(p.category, row.text(3));
    VEL_ASSIGN_OR_RETURN(p.difficulty, row.text(4));
    VEL_ASSIGN_OR_RETURN(p.contentText, row.text(5));
    VEL_ASSIGN_OR_RETURN(p.wordCount, row.integer(6));
    return p;
}

Result<std::vector<Passage>> load_passages(db::Database& db, const std::optional<std::string>& language) {
    constexpr std::string_view kSelect =
        "SELECT id, title, language, category, difficulty, content_text, word_count FROM passages ";
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    auto stmt = guard.conn().prepare(std::string(kSelect) +
                                     (language ? "WHERE language = ?1 ORDER BY difficulty ASC, title ASC"
                                               : "ORDER BY language ASC, difficulty ASC, title ASC"));
    if (!stmt) return fail("Failed to prepare list_passages: " + stmt.error());
    if (language) stmt->bind(1, *language);

    std::vector<Passage> passages;
    for (;;) {
        auto has_row = stmt->step();
        if (!has_row) return fail("Failed to map passage: " + has_row.error());
        if (!*has_row) break;
        VEL_ASSIGN_OR_RETURN(Passage p, context(map_passage_row(stmt->row()), "Failed to map passage: "));
        passages.push_back(std::move(p));
    }
    return passages;
}

}  // namespace velmoran::passages
