#pragma once
// A thin RAII layer over the SQLite C API: statements finalise in their destructor, transactions
// roll back unless committed, every value is bound with a numbered parameter. Error texts are the
// engine's own messages, which callers append after their "Failed to ...: " prefix.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "util/result.h"

namespace velmoran::db {

class Connection;

// Reads the columns of the current row. Reading a column of another storage class than asked
// (or text that is not valid UTF-8) gives "Invalid column type <Type> at index: <i>, name: <name>".
class Row {
public:
    explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

    Result<std::string> text(int index) const;
    Result<std::optional<std::string>> optional_text(int index) const;
    Result<int64_t> integer(int index) const;
    Result<std::optional<int64_t>> optional_integer(int index) const;
    Result<double> real(int index) const;  // also takes an INTEGER value, as a double
    Result<std::optional<double>> optional_real(int index) const;
    Result<bool> flag(int index) const;  // INTEGER; any value but 0 is true

private:
    Error column_type_error(int index) const;
    sqlite3_stmt* stmt_;
};

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)), db_(other.db_) {}
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    // Parameters are numbered from 1 (?1, ?2, ...).
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, int64_t number);
    Statement& bind(int index, int number) { return bind(index, static_cast<int64_t>(number)); }
    Statement& bind(int index, double number);  // not finite: NULL
    Statement& bind(int index, bool flag) { return bind(index, static_cast<int64_t>(flag ? 1 : 0)); }
    Statement& bind_null(int index);
    template <class T>
    Statement& bind(int index, const std::optional<T>& maybe) {
        return maybe ? bind(index, *maybe) : bind_null(index);
    }

    // One step: true while a row is available.
    Result<bool> step();
    // Steps until the statement is done (for writes).
    Status run();
    // Steps once and requires a row ("Query returned no rows" otherwise).
    Result<Row> single_row();
    // Steps once: the row, or none when the query has no more rows.
    Result<std::optional<Row>> optional_row();
    Row row() const { return Row(stmt_); }

    // Ends the last run and clears every parameter, so that the statement can run again.
    void reset();

    sqlite3_stmt* raw() const { return stmt_; }

private:
    friend class Connection;
    Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
    Error error() const;

    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    int bind_status_ = SQLITE_OK;
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept
        : db_(std::exchange(other.db_, nullptr)), reused_(std::move(other.reused_)) {}
    Connection& operator=(Connection&& other) noexcept;
    ~Connection();

    // Opens read-write, creating the file, with URI names and without SQLite's own mutex
    // (the Database mutex serialises every use), and sets the busy timeout.
    static Result<Connection> open(const std::string& path, int busy_timeout_ms);

    Result<Statement> prepare(std::string_view sql) const;
    // The statement of this text, prepared at its first use and kept for the connection's life,
    // reset and ready to bind: for a write that runs once per item (the outbox marks, the seeding)
    // and is always run to its end. Like every use of the connection, only under the database lock.
    Result<Statement*> reused(std::string_view sql) const;
    // Runs a batch of statements in order, stopping at the first failure.
    Status execute_batch(const std::string& sql) const;
    // Prepares, binds nothing, and reads one integer from the first row.
    Result<int64_t> query_integer(std::string_view sql) const;

    bool in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }
    int64_t changes() const { return sqlite3_changes64(db_); }
    sqlite3* raw() const { return db_; }
    std::string last_message() const { return sqlite3_errmsg(db_); }

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    void close() noexcept;
    sqlite3* db_ = nullptr;
    mutable std::map<std::string, Statement, std::less<>> reused_;
};

// "BEGIN IMMEDIATE" now; "COMMIT" on commit(); "ROLLBACK" (its failure ignored) when it ends
// uncommitted while the engine still has a transaction open. Every transaction here writes, and
// one begun as a reader could not wait for another process's write lock when it upgrades: SQLite
// then fails at once with "database is locked" instead of waiting the busy time-out.
class Transaction {
public:
    static Result<Transaction> begin(const Connection& conn);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept
        : conn_(std::exchange(other.conn_, nullptr)) {}
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();

    Status commit();
    // True while the engine still holds the transaction open (some errors end it by themselves).
    bool active() const { return conn_ != nullptr && conn_->in_transaction(); }

private:
    explicit Transaction(const Connection& conn) : conn_(&conn) {}
    void rollback() noexcept;
    const Connection* conn_;
};

}  // namespace velmoran::db
