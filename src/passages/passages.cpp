/*
 * Lists stored passages, for one language or for all, and counts words as the pieces left after
 * splitting at white space.
 */
#include "passages/passages.h"

#include "db/database.h"
#include "db/rows.h"
#include "util/unicode.h"

namespace velmoran::passages {

int64_t count_words(std::string_view text) {
    return static_cast<int64_t>(util::split_white_space(text).size());
}

Result<std::vector<Passage>> load_passages(db::Database& db, const std::optional<std::string>& language) {
    static constexpr auto kSelect = db::sql("SELECT ", db::columns<Passage>, " FROM passages ");
    static constexpr auto kOfLanguage =
        db::sql(kSelect, "WHERE language = ?1 ORDER BY difficulty ASC, title ASC");
    static constexpr auto kAll = db::sql(kSelect, "ORDER BY language ASC, difficulty ASC, title ASC");
    VEL_ASSIGN_OR_RETURN(db::Database::Guard guard, db.lock());
    // The statement text follows whether a language was given, not its content, so an empty string
    // still filters.
    auto stmt = guard.conn().prepare(language ? std::string_view(kOfLanguage) : std::string_view(kAll));
    if (!stmt) return fail("Failed to prepare list_passages: " + stmt.error());
    // Only the filtered text has a ?1, so this condition must match the choice above.
    if (language) stmt->bind(1, *language);
    return db::read_all<Passage>(*stmt, "Failed to map passage: ");
}

}  // namespace velmoran::passages
