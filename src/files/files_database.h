// The files database connection and the small SQLite layer the file-asset code
// is written against.
//
// Every call opens its own connection to the file named by the storage paths
// and closes it when it ends; nothing is pooled or cached between calls, so a
// relocated files database takes effect with the storage paths (after a
// relaunch). Foreign keys are on for every connection (the process registers
// that as an automatic extension), which the chunk and blob cascades rely on.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavorin::files {

// Where the files database lives. Commands take a fresh copy per call.
struct FilesDbLocation {
  std::string path;
};

// The files database of the process-wide storage paths; fails with the storage
// paths' own sentence ("Storage paths are not initialized.", ...).
Result<FilesDbLocation> current_files_db();

inline constexpr std::string_view kAssetTypeDocument = "document";
inline constexpr std::string_view kAssetTypeRecording = "recording";

// "tavorin-files://" + type + "/" + id. The id goes in as it is (no escaping):
// the URI only names content, nothing resolves it to a path or serves it.
std::string files_uri(std::string_view asset_type, std::string_view asset_id);

// Asset ids arrive from JSON, which can carry NUL and other control characters;
// such an id would be cut short or turned into a strange file name by anything
// that later builds a path from it, so the commands refuse it.
inline constexpr const char* kAssetIdControlCharacters = "Asset ids must not contain NUL or control characters.";
Status check_asset_id(std::string_view asset_id);

// The cause of a single-row read that found nothing.
inline constexpr const char* kNoRows = "Query returned no rows";

// UTC time as RFC 3339 ("2024-05-01T10:20:30.5Z": the fraction only when not
// zero, trailing zeros dropped); "1970-01-01T00:00:00Z" outside the years 0..9999.
// Whole seconds and nanoseconds apart, so times far outside the clock's range
// can be written (and refused) too.
std::string rfc3339_utc(std::chrono::sys_seconds seconds, uint32_t nanoseconds);
std::string now_rfc3339();

class Statement;

// One connection; closes on destruction.
class FilesConnection {
 public:
  FilesConnection(FilesConnection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  FilesConnection& operator=(FilesConnection&&) = delete;
  ~FilesConnection();

  // Opens read-write (created when missing), URI names allowed, no connection
  // mutex, 5000 ms busy timeout. Error: "Could not open files database: " + cause.
  static Result<FilesConnection> open(const FilesDbLocation& location);

  sqlite3* handle() const { return db_; }
  std::string last_error() const { return sqlite3_errmsg(db_); }
  // The largest text or blob this connection stores.
  int64_t max_value_length() const { return sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1); }

  // Runs statements without results; the error is the database's message.
  Status exec(const char* sql);
  Result<Statement> prepare(const char* sql);

 private:
  explicit FilesConnection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// A prepared statement with positional binds (1-based).
class Statement {
 public:
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, int64_t value);
  Statement& bind_null(int index);
  Statement& bind_blob(int index, std::span<const uint8_t> bytes);

  // Steps once: true with a row, false when done. Error: the database's message
  // (also for a bind that failed, e.g. a blob over the length limit).
  Result<bool> step();
  // Steps to the end of a statement without rows.
  Status run();

  int64_t column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string column_text(int column) const;
  std::vector<uint8_t> column_blob(int column) const;
  // Appends the blob of a column to `out` without an intermediate copy.
  void append_column_blob(int column, std::vector<uint8_t>& out) const;

 private:
  friend class FilesConnection;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  void note_bind(int rc);
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  int bind_error_ = SQLITE_OK;
};

// BEGIN IMMEDIATE on construction; rolls back on destruction unless committed.
// Immediate, so two writers of one asset queue on the write lock instead of
// failing halfway with a lock upgrade.
class WriteTransaction {
 public:
  static Result<WriteTransaction> begin(FilesConnection& connection);
  WriteTransaction(WriteTransaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
  WriteTransaction& operator=(WriteTransaction&&) = delete;
  ~WriteTransaction();
  Status commit();

 private:
  explicit WriteTransaction(FilesConnection& connection) : connection_(&connection) {}
  FilesConnection* connection_;
};

}  // namespace tavorin::files
