/*
 * Wraps SQLite handles in owning objects and turns result codes into returned failures. A
 * connection prepares statements, which hold back a bind error until they are stepped; a write
 * transaction borrows the connection and runs its own SQL through it. Error text belongs to the
 * connection and a later call may replace it, so it is copied before any cleanup.
 */
#include "common/sqlite_database.h"

#include <utility>

namespace tavorin::sqlite {

std::string describe_open_failure(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// --- Connection --------------------------------------------------------------

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The v2 close tolerates statements that are still open: SQLite frees the connection when the
    // last of them is finalized.
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  if (db_) sqlite3_close_v2(db_);
}

Result<Connection> Connection::open(const std::string& path, const OpenOptions& options,
                                    const DescribeOpenFailure& describe) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, options.flags, nullptr);
  // Owned before the check, because a failed open usually still yields a handle that must be
  // closed. The cause is built while that handle is open.
  Connection connection(db);
  if (rc != SQLITE_OK) return fail(describe(db, rc));
  if (options.extended_result_codes) sqlite3_extended_result_codes(db, 1);
  if (options.busy_timeout_ms > 0) sqlite3_busy_timeout(db, options.busy_timeout_ms);
  return connection;
}

Status Connection::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string cause = message ? message : last_error();
    sqlite3_free(message);
    return fail(cause);
  }
  return ok_status();
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // No tail pointer is asked for, so text after the first statement is ignored without an error.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    std::string cause = last_error();
    sqlite3_finalize(stmt);
    return fail(cause);
  }
  return Statement(db_, stmt);
}

Status Connection::close() {
  if (!db_) return ok_status();
  // The plain close refuses while a statement is open. db_ then stays set, so the connection
  // remains usable and the destructor still closes it.
  if (sqlite3_close(db_) != SQLITE_OK) return fail(last_error());
  db_ = nullptr;
  return ok_status();
}

// --- Statement ---------------------------------------------------------------

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::note_bind(int rc) {
  if (rc != SQLITE_OK && bind_error_ == SQLITE_OK) bind_error_ = rc;
}

Statement& Statement::bind(int index, std::string_view text) {
  note_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  note_bind(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind_null(int index) {
  note_bind(sqlite3_bind_null(stmt_, index));
  return *this;
}

Statement& Statement::bind_blob(int index, std::span<const uint8_t> bytes) {
  // The caller keeps the bytes alive until the statement has run, so SQLite need
  // not copy a document of many megabytes. A zero-length blob still binds as a
  // blob (not NULL), which NOT NULL data columns need.
  static const uint8_t kEmpty = 0;
  const void* data = bytes.empty() ? &kEmpty : bytes.data();
  note_bind(sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_STATIC));
  return *this;
}

Result<bool> Statement::step() {
  // The first failed bind stops the statement from running, since its parameter would still hold
  // an earlier value or NULL.
  if (bind_error_ != SQLITE_OK) return fail(sqlite3_errstr(bind_error_));
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(sqlite3_errmsg(db_));
}

Status Statement::run() {
  while (true) {
    TAVORIN_TRY(bool row, step());
    if (!row) return ok_status();
  }
}

std::string Statement::column_text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The text is fetched before its size, because the fetch may convert the value and change its
  // byte count. An SQL NULL becomes an empty string.
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::vector<uint8_t> Statement::column_blob(int column) const {
  std::vector<uint8_t> out;
  append_column_blob(column, out);
  return out;
}

void Statement::append_column_blob(int column, std::vector<uint8_t>& out) const {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  int size = sqlite3_column_bytes(stmt_, column);
  if (data && size > 0) out.insert(out.end(), data, data + size);
}

// --- WriteTransaction --------------------------------------------------------

Result<WriteTransaction> WriteTransaction::begin(Connection& connection) {
  // The object exists only once BEGIN has succeeded, so a failed begin on a connection already
  // inside a transaction does not roll that one back.
  TAVORIN_CHECK(connection.exec("BEGIN IMMEDIATE"));
  return WriteTransaction(connection);
}

WriteTransaction::~WriteTransaction() {
  // Some errors make SQLite roll back by itself, and a second ROLLBACK would then fail.
  if (connection_ && connection_->in_transaction()) (void)connection_->exec("ROLLBACK");
}

Status WriteTransaction::commit() {
  // Only a successful COMMIT clears the pointer; after a failure it is kept for the destructor's
  // rollback.
  TAVORIN_CHECK(connection_->exec("COMMIT"));
  connection_ = nullptr;
  return ok_status();
}

}  // namespace tavorin::sqlite
