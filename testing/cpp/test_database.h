// A raw SQLite connection for tests, with the process's connection defaults,
// and small query helpers that fail the test on a database error; the
// temporary folders it usually sits in come from temp_dir.h. Tests only.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "common/sqlite_vec_extension.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::testing {

// sqlite-vec and foreign keys on every connection, as at start-up.
inline void ensure_sqlite_extensions() {
  static const int rc = register_sqlite_extensions();
  ASSERT_EQ(rc, SQLITE_OK) << "set TAVORIN_SQLITE_VEC to the vec0 module";
}

class TestDb {
 public:
  explicit TestDb(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  }
  ~TestDb() { sqlite3_close_v2(db_); }
  TestDb(const TestDb&) = delete;
  TestDb& operator=(const TestDb&) = delete;
  sqlite3* handle() { return db_; }

  // nullopt on success, else SQLite's message.
  std::optional<std::string> try_exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return text;
  }
  void exec(const std::string& sql) {
    if (auto error = try_exec(sql)) ADD_FAILURE() << *error << " in " << sql;
  }
  // Every row of a query, each column as text ("NULL" for null).
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
      return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        row.push_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i))) : "NULL");
      }
      out.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return out;
  }
  std::string scalar(const std::string& sql) {
    auto r = rows(sql);
    return r.empty() || r[0].empty() ? "<no row>" : r[0][0];
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace tavorin::testing
