// The one SQLite layer every database of the program is written against: an
// owned connection, an owned prepared statement and a write transaction that
// rolls back unless committed.
//
// Errors are the database's own message; each caller adds the sentence of its
// family ("Could not open files database: ", ...). Callers that must say more
// (the error code, where in the text a fault lies) read it from the connection
// right after the failing call, before anything else runs on it. Foreign keys
// are on for every connection: the process registers that as an automatic
// extension at start-up.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavorin::sqlite {

inline constexpr int kReadWriteCreate =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

struct OpenOptions {
  int flags = kReadWriteCreate;
  // 0 leaves the default (no waiting on a lock).
  int busy_timeout_ms = 5000;
  bool extended_result_codes = false;
};

// The cause a failed open answers, built from the half-opened handle (null when
// SQLite could not allocate one) and the open's result code.
using DescribeOpenFailure = std::function<std::string(sqlite3* db, int rc)>;
// The handle's message, or the code's text without a handle.
std::string describe_open_failure(sqlite3* db, int rc);

class Statement;

// One connection; closed on destruction.
class Connection {
 public:
  Connection(Connection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Error: `describe(db, rc)` of the failed open.
  static Result<Connection> open(const std::string& path, const OpenOptions& options = {},
                                 const DescribeOpenFailure& describe = describe_open_failure);

  sqlite3* handle() const { return db_; }
  std::string last_error() const { return sqlite3_errmsg(db_); }
  int last_extended_error_code() const { return sqlite3_extended_errcode(db_); }
  bool in_transaction() const { return !sqlite3_get_autocommit(db_); }
  // The largest text or blob this connection stores.
  int64_t max_value_length() const { return sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1); }

  // Runs statements without results; the error is the database's message.
  Status exec(const char* sql);
  // Prepares the first statement of `sql`. A text without a statement (only
  // comments or semicolons) prepares to an empty Statement (`empty()`).
  Result<Statement> prepare(std::string_view sql);
  // Closes now, answering whether SQLite could (sqlite3_close: a statement
  // still open keeps the connection); the object is empty afterwards.
  Status close();

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// A prepared statement with positional binds (1-based); finalized on destruction.
class Statement {
 public:
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), bind_error_(other.bind_error_) {
    other.stmt_ = nullptr;
  }
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  sqlite3_stmt* handle() const { return stmt_; }
  bool empty() const { return stmt_ == nullptr; }

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, int64_t value);
  Statement& bind_null(int index);
  // The bytes must outlive the statement's run: SQLite does not copy them.
  Statement& bind_blob(int index, std::span<const uint8_t> bytes);

  // Steps once: true with a row, false when done. Error: the database's message
  // (for a bind that failed, e.g. a blob over the length limit, the text of its
  // result code).
  Result<bool> step();
  // Steps to the end of a statement without rows.
  Status run();
  void reset() { sqlite3_reset(stmt_); }

  int64_t column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string column_text(int column) const;
  std::vector<uint8_t> column_blob(int column) const;
  // Appends the blob of a column to `out` without an intermediate copy.
  void append_column_blob(int column, std::vector<uint8_t>& out) const;

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  void note_bind(int rc);
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  int bind_error_ = SQLITE_OK;
};

// BEGIN IMMEDIATE on construction; rolls back on destruction unless committed.
// Immediate, so two writers queue on the write lock instead of failing halfway
// with a lock upgrade.
class WriteTransaction {
 public:
  // Error: the database's message.
  static Result<WriteTransaction> begin(Connection& connection);
  WriteTransaction(WriteTransaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
  WriteTransaction& operator=(WriteTransaction&&) = delete;
  ~WriteTransaction();
  // Error: the database's message; the transaction then rolls back when dropped.
  Status commit();

 private:
  explicit WriteTransaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace tavorin::sqlite
