/*
 * Wraps the SQLite C handles in owning objects whose calls report failure through Result and
 * Status values. A Connection prepares Statements, a Statement binds its parameters and then
 * steps, and a Row reads the columns of the row the statement currently stands on. A Row holds
 * only the statement's handle, so its values must be read before that statement steps again, is
 * reset or is destroyed. A Transaction keeps a pointer to its Connection, which must therefore
 * stay in place and outlive it.
 */
#include "db/sqlite.h"

#include <cmath>

#include "util/unicode.h"

namespace velmoran::db {
namespace {

const char* storage_class_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_TEXT: return "Text";
        case SQLITE_BLOB: return "Blob";
        default: return "Null";
    }
}

}  // namespace

// A NULL in column 2, named note, read through text(2) gives "Invalid column type Null at index:
// 2, name: note". The same message reports text that is not UTF-8, and then names the type Text.
Error Row::column_type_error(int index) const {
    const char* name = sqlite3_column_name(stmt_, index);
    return fail(std::string("Invalid column type ") + storage_class_name(sqlite3_column_type(stmt_, index)) +
                " at index: " + std::to_string(index) + ", name: " + (name != nullptr ? name : ""));
}

Result<std::string> Row::text(int index) const {
    if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return column_type_error(index);
    // The text is fetched before its byte count, because the count belongs to the form that was
    // fetched last. Building from the count keeps a NUL inside the value.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    std::string value(bytes != nullptr ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
    if (!util::is_valid_utf8(value)) return column_type_error(index);
    return value;
}

Result<std::optional<std::string>> Row::optional_text(int index) const {
    // NULL is singled out before the strict reader, which would refuse it; a value of another
    // wrong type still fails there.
    if (sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::optional<std::string>{};
    VEL_ASSIGN_OR_RETURN(std::string value, text(index));
    return std::optional<std::string>(std::move(value));
}

Result<int64_t> Row::integer(int index) const {
    if (sqlite3_column_type(stmt_, index) != SQLITE_INTEGER) return column_type_error(index);
    return static_cast<int64_t>(sqlite3_column_int64(stmt_, index));
}

Result<std::optional<int64_t>> Row::optional_integer(int index) const {
    if (sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::optional<int64_t>{};
    VEL_ASSIGN_OR_RETURN(int64_t value, integer(index));
    return std::optional<int64_t>(value);
}

Result<double> Row::real(int index) const {
    const int type = sqlite3_column_type(stmt_, index);
    // SQLite stores a type per value, not per column, so a whole number may arrive as INTEGER: 3
    // is read as 3.0.
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return column_type_error(index);
    return sqlite3_column_double(stmt_, index);
}

Result<std::optional<double>> Row::optional_real(int index) const {
    if (sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::optional<double>{};
    VEL_ASSIGN_OR_RETURN(double value, real(index));
    return std::optional<double>(value);
}

Result<bool> Row::flag(int index) const {
    VEL_ASSIGN_OR_RETURN(int64_t value, integer(index));
    return value != 0;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalised before its handle is overwritten, or it would
        // leak. Finalising null does nothing, which covers empty and moved-from objects.
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        db_ = other.db_;
        bind_status_ = other.bind_status_;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes the engine take its own copy, so the caller's text may go away before
    // the statement runs.
    const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    // Only the first failure is kept, so a chain of binds needs no check between them; step()
    // reports it.
    if (bind_status_ == SQLITE_OK) bind_status_ = rc;
    return *this;
}

Statement& Statement::bind(int index, int64_t number) {
    const int rc = sqlite3_bind_int64(stmt_, index, number);
    if (bind_status_ == SQLITE_OK) bind_status_ = rc;
    return *this;
}

Statement& Statement::bind(int index, double number) {
    if (!std::isfinite(number)) return bind_null(index);
    const int rc = sqlite3_bind_double(stmt_, index, number);
    if (bind_status_ == SQLITE_OK) bind_status_ = rc;
    return *this;
}

Statement& Statement::bind_null(int index) {
    const int rc = sqlite3_bind_null(stmt_, index);
    if (bind_status_ == SQLITE_OK) bind_status_ = rc;
    return *this;
}

Error Statement::error() const { return fail(sqlite3_errmsg(db_)); }

Result<bool> Statement::step() {
    // After a failed bind the statement does not run at all, since it would work with a missing
    // value. The text comes from the stored code because later calls may have replaced the
    // connection's last message.
    if (bind_status_ != SQLITE_OK) return fail(sqlite3_errstr(bind_status_));
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return error();
}

Status Statement::run() {
    for (;;) {
        VEL_ASSIGN_OR_RETURN(bool has_row, step());
        if (!has_row) return {};
    }
}

Result<Row> Statement::single_row() {
    VEL_ASSIGN_OR_RETURN(bool has_row, step());
    // Rows after the first are neither read nor reported.
    if (!has_row) return fail("Query returned no rows");
    return row();
}

Result<std::optional<Row>> Statement::optional_row() {
    VEL_ASSIGN_OR_RETURN(bool has_row, step());
    if (!has_row) return std::optional<Row>{};
    return std::optional<Row>(row());
}

void Statement::reset() {
    // The reset must come first, as SQLite refuses to change the bindings of a statement that is
    // still running. Its result repeats the last step's error, which step() has already returned,
    // so it is dropped.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    bind_status_ = SQLITE_OK;
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        reused_ = std::move(other.reused_);
    }
    return *this;
}

Connection::~Connection() { close(); }

void Connection::close() noexcept {
    reused_.clear();  // finalised first, so that the engine closes at once
    sqlite3_close_v2(db_);
}

Result<Connection> Connection::open(const std::string& path, int busy_timeout_ms) {
    // c_str() would end at the first NUL, so SQLite would open a different, shorter path.
    if (path.find('\0') != std::string::npos) return fail("path contains a NUL character");
    if (!util::is_valid_utf8(path)) return fail("path is not valid Unicode");
    sqlite3* raw = nullptr;
    constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, kFlags, nullptr);
    // SQLite usually hands out a handle even when opening fails, so it gets its owner before the
    // result is checked and is closed on either way out.
    Connection conn(raw);
    if (rc != SQLITE_OK) {
        return fail(raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    // Keeps results to the primary codes, such as SQLITE_BUSY (5) in place of its extended form
    // SQLITE_BUSY_SNAPSHOT (517).
    sqlite3_extended_result_codes(raw, 0);
    sqlite3_busy_timeout(raw, busy_timeout_ms);
    return conn;
}

Result<Statement> Connection::prepare(std::string_view sql) const {
    sqlite3_stmt* stmt = nullptr;
    // Passing the length lets the SQL be a view without a closing NUL. Only the first statement in
    // the text is compiled; execute_batch() is the way to run several.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return fail(sqlite3_errmsg(db_));
    }
    return Statement(stmt, db_);
}

Result<Statement*> Connection::reused(std::string_view sql) const {
    if (auto found = reused_.find(sql); found != reused_.end()) {
        // A second request for the same text stops the earlier run and clears its parameters, so
        // two loops cannot share one text at the same time.
        found->second.reset();
        return &found->second;
    }
    VEL_ASSIGN_OR_RETURN(Statement stmt, prepare(sql));
    // Map nodes do not move when others are added, so the pointer holds until the connection is
    // closed or moved over. A failed prepare returned earlier and left nothing in the map.
    return &reused_.emplace(std::string(sql), std::move(stmt)).first->second;
}

Status Connection::execute_batch(const std::string& sql) const {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    // The message is copied before it is freed, as the buffer belongs to SQLite's allocator.
    std::string text = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return fail(std::move(text));
}

Result<int64_t> Connection::query_integer(std::string_view sql) const {
    VEL_ASSIGN_OR_RETURN(Statement stmt, prepare(sql));
    VEL_ASSIGN_OR_RETURN(Row row, stmt.single_row());
    return row.integer(0);
}

Result<Transaction> Transaction::begin(const Connection& conn) {
    VEL_TRY(conn.execute_batch("BEGIN IMMEDIATE"));
    return Transaction(conn);
}

Transaction::~Transaction() { rollback(); }

Status Transaction::commit() {
    if (conn_ == nullptr) return {};
    Status done = conn_->execute_batch("COMMIT");
    if (done.ok()) {
        conn_ = nullptr;
        return done;
    }
    // A COMMIT can fail, for example when the database is busy, and leave the transaction open, so
    // it is rolled back here. The caller still gets the error of the COMMIT.
    rollback();
    return done;
}

void Transaction::rollback() noexcept {
    // Some errors make SQLite roll back by itself, and a ROLLBACK would then fail for want of a
    // transaction.
    if (conn_ != nullptr && conn_->in_transaction()) {
        (void)conn_->execute_batch("ROLLBACK");
    }
    // Clearing the pointer makes the destructor's later call do nothing.
    conn_ = nullptr;
}

}  // namespace velmoran::db
