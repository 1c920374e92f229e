#pragma once
// Record descriptions. A record that the core reads from JSON, writes as JSON or keeps in a table
// lists its fields once, in the table that its static fields() gives: each field's JSON key, its
// member, and (for a stored record) the column or SELECT expression that holds it. The strict
// reader (json/record.h), the writer (json/writer.h) and the row reader with its SELECT column
// list (db/rows.h) are all made from that table, in its order.
//
//   struct Thing {
//       std::string id;
//       std::optional<std::string> note;
//       int64_t count = 0;
//
//       static constexpr auto fields() {
//           return json::fields("Thing",
//                               json::field("id", &Thing::id, "id"),
//                               json::optional("note", &Thing::note, "note"),
//                               json::defaulted("count", &Thing::count, "count"));
//       }
//   };
//
// A table may hold another record's whole table in its place: a record that derives from a shared
// struct (the run figures of a practice run) lists that struct's table among its own fields.

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>

namespace velmoran::json {

// How the reader treats a field that the JSON leaves out. Required: "missing field `x`".
// Optional: an object may leave it out (the member keeps its initial value), an array must give
// it, null at the least. Defaulted: may be left out of both, also off the end of an array.
enum class Presence { Required, Optional, Defaulted };

template <class Owner, class M>
struct Field {
    using Member = M;
    std::string_view key;
    M Owner::*member = nullptr;
    std::string_view column;  // empty: not stored
    Presence presence = Presence::Required;
};

template <class... F>
struct Fields {
    std::string_view name;  // as the reader's error texts name the record ("struct <name>")
    std::tuple<F...> list;
};

template <class Owner, class M>
constexpr Field<Owner, M> field(std::string_view key, M Owner::*member, std::string_view column = {}) {
    return {key, member, column, Presence::Required};
}

template <class Owner, class M>
constexpr Field<Owner, std::optional<M>> optional(std::string_view key, std::optional<M> Owner::*member,
                                                  std::string_view column = {}) {
    return {key, member, column, Presence::Optional};
}

template <class Owner, class M>
constexpr Field<Owner, M> defaulted(std::string_view key, M Owner::*member, std::string_view column = {}) {
    return {key, member, column, Presence::Defaulted};
}

// A field that is stored but has no JSON form.
template <class Owner, class M>
constexpr Field<Owner, M> column(std::string_view column, M Owner::*member) {
    return {{}, member, column, Presence::Required};
}

namespace detail {
template <class Owner, class M>
constexpr std::tuple<Field<Owner, M>> as_tuple(const Field<Owner, M>& f) {
    return std::tuple<Field<Owner, M>>{f};
}
template <class... F>
constexpr std::tuple<F...> as_tuple(const Fields<F...>& table) {
    return table.list;
}
template <class... F>
constexpr Fields<F...> named(std::string_view name, std::tuple<F...> list) {
    return {name, list};
}
}  // namespace detail

// A record's table: each part is a field or the whole table of a struct the record derives from.
template <class... Parts>
constexpr auto fields(std::string_view name, const Parts&... parts) {
    return detail::named(name, std::tuple_cat(detail::as_tuple(parts)...));
}

// A record: a type with a table.
template <class T>
concept Described = requires {
    T::fields();
};

template <class Table, class Fn>
constexpr void for_each_field(const Table& table, Fn&& fn) {
    std::apply([&fn](const auto&... f) { (fn(f), ...); }, table.list);
}

template <class Table>
constexpr size_t field_count(const Table& table) {
    return std::tuple_size_v<std::remove_cvref_t<decltype(table.list)>>;
}

}  // namespace velmoran::json
