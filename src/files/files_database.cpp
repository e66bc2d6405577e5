#include "files/files_database.h"

#include <cstdio>

#include "storage/storage_paths.h"

namespace tavorin::files {

Result<FilesDbLocation> current_files_db() {
  TAVORIN_TRY(auto paths, storage::current_storage_paths());
  return FilesDbLocation{paths.files_db_path};
}

std::string files_uri(std::string_view asset_type, std::string_view asset_id) {
  std::string uri = "tavorin-files://";
  uri.append(asset_type).append("/").append(asset_id);
  return uri;
}

Status check_asset_id(std::string_view asset_id) {
  for (unsigned char c : asset_id)
    if (c < 0x20 || c == 0x7f) return fail(kAssetIdControlCharacters);
  return ok_status();
}

std::string rfc3339_utc(std::chrono::sys_seconds seconds, uint32_t nanoseconds) {
  using namespace std::chrono;
  auto day = floor<days>(seconds);
  year_month_day date{day};
  int y = static_cast<int>(date.year());
  if (!date.ok() || y < 0 || y > 9999 || nanoseconds >= 1'000'000'000u) return "1970-01-01T00:00:00Z";
  hh_mm_ss clock{seconds - day};
  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld", y, static_cast<unsigned>(date.month()),
                        static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                        static_cast<int>(clock.minutes().count()), static_cast<long long>(clock.seconds().count()));
  std::string out(text, static_cast<size_t>(n));
  if (nanoseconds != 0) {
    std::snprintf(text, sizeof text, "%09u", nanoseconds);
    std::string fraction(text);
    while (fraction.back() == '0') fraction.pop_back();
    out += "." + fraction;
  }
  return out + "Z";
}

std::string now_rfc3339() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto seconds = floor<std::chrono::seconds>(now);
  auto nanos = duration_cast<nanoseconds>(now - seconds).count();
  return rfc3339_utc(sys_seconds{seconds.time_since_epoch()}, static_cast<uint32_t>(nanos));
}

// --- FilesConnection ---------------------------------------------------------

FilesConnection::~FilesConnection() {
  if (db_) sqlite3_close_v2(db_);
}

Result<FilesConnection> FilesConnection::open(const FilesDbLocation& location) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(location.path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string cause = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db) sqlite3_close_v2(db);
    return fail("Could not open files database: " + cause);
  }
  sqlite3_busy_timeout(db, 5000);
  return FilesConnection(db);
}

Status FilesConnection::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string cause = message ? message : last_error();
    sqlite3_free(message);
    return fail(cause);
  }
  return ok_status();
}

Result<Statement> FilesConnection::prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    std::string cause = last_error();
    sqlite3_finalize(stmt);
    return fail(cause);
  }
  return Statement(db_, stmt);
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
  // blob (not NULL), which the NOT NULL data columns need.
  static const uint8_t kEmpty = 0;
  const void* data = bytes.empty() ? &kEmpty : bytes.data();
  note_bind(sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_STATIC));
  return *this;
}

Result<bool> Statement::step() {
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

Result<WriteTransaction> WriteTransaction::begin(FilesConnection& connection) {
  TAVORIN_CHECK(connection.exec("BEGIN IMMEDIATE"));
  return WriteTransaction(connection);
}

WriteTransaction::~WriteTransaction() {
  if (connection_ && !sqlite3_get_autocommit(connection_->handle())) (void)connection_->exec("ROLLBACK");
}

Status WriteTransaction::commit() {
  TAVORIN_CHECK(connection_->exec("COMMIT"));
  connection_ = nullptr;
  return ok_status();
}

}  // namespace tavorin::files
