#pragma once
// Stored records as rows: the SELECT column list of a record and the reading of one row into it,
// both made from the record's table (json/fields.h), and SQL texts composed from constant parts at
// compile time, so that no statement text is ever assembled while the program runs.
//
//   constexpr auto kSelectById = db::sql("SELECT ", db::columns<Thing>, " FROM things WHERE id = ?1");
//   VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(kSelectById));
//   stmt.bind(1, id);
//   VEL_ASSIGN_OR_RETURN(Thing thing, db::read_one<Thing>(stmt));

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "json/fields.h"
#include "util/result.h"

namespace velmoran::db {

// A statement text of N characters, made at compile time.
template <size_t N>
struct SqlText {
    char chars[N + 1]{};
    constexpr operator std::string_view() const { return {chars, N}; }  // NOLINT: implicit by design
};

namespace detail {
template <class Part>
struct text_size;
template <size_t K>
struct text_size<char[K]> {
    static constexpr size_t value = K - 1;
};
template <size_t N>
struct text_size<SqlText<N>> {
    static constexpr size_t value = N;
};

constexpr void append(char*& at, std::string_view part) {
    for (const char c : part) *at++ = c;
}

template <class T>
constexpr size_t column_list_size() {
    size_t size = 0;
    size_t count = 0;
    json::for_each_field(T::fields(), [&](const auto& f) {
        if (f.column.empty()) return;
        size += f.column.size();
        ++count;
    });
    return count == 0 ? 0 : size + 2 * (count - 1);
}

template <class T>
constexpr SqlText<column_list_size<T>()> column_list() {
    SqlText<column_list_size<T>()> text;
    char* at = text.chars;
    bool first = true;
    json::for_each_field(T::fields(), [&](const auto& f) {
        if (f.column.empty()) return;
        if (!first) append(at, ", ");
        append(at, f.column);
        first = false;
    });
    return text;
}
}  // namespace detail

// String literals and SqlTexts, joined.
template <class... Parts>
constexpr SqlText<(detail::text_size<Parts>::value + ...)> sql(const Parts&... parts) {
    SqlText<(detail::text_size<Parts>::value + ...)> text;
    char* at = text.chars;
    (detail::append(at, std::string_view(parts)), ...);
    return text;
}

// The record's columns in table order, separated by ", ".
template <json::Described T>
inline constexpr SqlText<detail::column_list_size<T>()> columns = detail::column_list<T>();

namespace detail {
template <class V>
Status take(Result<V> value, V& out) {
    if (!value) return std::move(value).take_error();
    out = std::move(*value);
    return {};
}
}  // namespace detail

// One column into a member of its type, with the Row readers' checks and error texts.
inline Status read_column(const Row& row, int i, std::string& out) { return detail::take(row.text(i), out); }
inline Status read_column(const Row& row, int i, std::optional<std::string>& out) {
    return detail::take(row.optional_text(i), out);
}
inline Status read_column(const Row& row, int i, int64_t& out) { return detail::take(row.integer(i), out); }
inline Status read_column(const Row& row, int i, std::optional<int64_t>& out) {
    return detail::take(row.optional_integer(i), out);
}
inline Status read_column(const Row& row, int i, double& out) { return detail::take(row.real(i), out); }
inline Status read_column(const Row& row, int i, std::optional<double>& out) {
    return detail::take(row.optional_real(i), out);
}
inline Status read_column(const Row& row, int i, bool& out) { return detail::take(row.flag(i), out); }

// A list of texts is kept as a JSON array; a value that does not read as one gives an empty list,
// as a list only labels its record. Never fails.
std::vector<std::string> read_text_list(std::string_view stored);
Status read_column(const Row& row, int i, std::vector<std::string>& out);

// The current row, its columns in the order of columns<T>.
template <json::Described T>
Result<T> read_row(const Row& row) {
    T out{};
    Status status;
    int index = 0;
    json::for_each_field(T::fields(), [&](const auto& f) {
        if (f.column.empty() || !status.ok()) return;
        status = read_column(row, index++, out.*f.member);
    });
    if (!status) return std::move(status).take_error();
    return out;
}

// Binds the record's stored fields to ?first, ?first + 1, ... in the order of columns<T>.
template <json::Described T>
Statement& bind_fields(Statement& stmt, int first, const T& record) {
    int index = first;
    json::for_each_field(T::fields(), [&](const auto& f) {
        if (!f.column.empty()) stmt.bind(index++, record.*f.member);
    });
    return stmt;
}

// Steps once and maps the row ("Query returned no rows" when there is none).
template <json::Described T>
Result<T> read_one(Statement& stmt) {
    VEL_ASSIGN_OR_RETURN(Row row, stmt.single_row());
    return read_row<T>(row);
}

// Every row, mapped. A failure of the first step may be named apart from the others (`first_failure`,
// a query that could not run at all); otherwise both give `failure` + the engine's or mapping's text.
template <json::Described T>
Result<std::vector<T>> read_all(Statement& stmt, std::string_view failure,
                                std::string_view first_failure = {}) {
    std::vector<T> rows;
    for (;;) {
        auto has_row = stmt.step();
        if (!has_row) {
            const std::string_view prefix = rows.empty() && !first_failure.empty() ? first_failure : failure;
            return fail(std::string(prefix) + has_row.error());
        }
        if (!*has_row) return rows;
        auto mapped = read_row<T>(stmt.row());
        if (!mapped) return fail(std::string(failure) + mapped.error());
        rows.push_back(std::move(*mapped));
    }
}

}  // namespace velmoran::db
