// A SQLite connection for tests, with the process's connection defaults, and
// small query helpers that fail the test on a database error; the
// temporary folders it usually sits in come from temp_dir.h. Tests only.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "common/sqlite_database.h"
#include "common/sqlite_vec_extension.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::testing {

// sqlite-vec and foreign keys on every connection, as at start-up.
inline void ensure_sqlite_extensions() {
  static const int rc = register_sqlite_extensions();
  ASSERT_EQ(rc, SQLITE_OK) << "set TAVORIN_SQLITE_VEC to the vec0 module";
}

// A connection for checks outside the code under test; a database error fails
// the test (and the query answers no rows).
class TestDb {
 public:
  explicit TestDb(const std::string& path) {
    auto opened = sqlite::Connection::open(path, {.flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE});
    if (!opened) {
      ADD_FAILURE() << "could not open " << path << ": " << opened.error();
      return;
    }
    connection_.emplace(std::move(*opened));
    exec("PRAGMA foreign_keys = ON");
  }
  sqlite3* handle() { return connection_ ? connection_->handle() : nullptr; }
  // A statement on this connection, for checks the helpers below do not cover.
  Result<sqlite::Statement> prepare(const std::string& sql) {
    if (!connection_) return fail("not open");
    return connection_->prepare(sql);
  }

  // nullopt on success, else SQLite's message.
  std::optional<std::string> try_exec(const std::string& sql) {
    if (!connection_) return "not open";
    auto done = connection_->exec(sql.c_str());
    if (done) return std::nullopt;
    return done.error();
  }
  void exec(const std::string& sql) {
    if (auto error = try_exec(sql)) ADD_FAILURE() << *error << " in " << sql;
  }
  // Every row of a query, each column as text ("NULL" for null); `texts` bind
  // to ?1, ?2, ... in order.
  std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<std::string>& texts = {}) {
    std::vector<std::vector<std::string>> out;
    auto stmt = prepare(sql);
    if (!stmt) {
      ADD_FAILURE() << stmt.error() << " in " << sql;
      return out;
    }
    for (size_t i = 0; i < texts.size(); ++i) stmt->bind(static_cast<int>(i + 1), texts[i]);
    while (true) {
      auto row = stmt->step();
      if (!row) {
        ADD_FAILURE() << row.error() << " in " << sql;
        return out;
      }
      if (!*row) return out;
      std::vector<std::string> values;
      sqlite3_stmt* handle = stmt->handle();
      for (int i = 0; i < sqlite3_column_count(handle); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, i));
        values.push_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(handle, i))) : "NULL");
      }
      out.push_back(std::move(values));
    }
  }
  std::string scalar(const std::string& sql) {
    auto r = rows(sql);
    return r.empty() || r[0].empty() ? "<no row>" : r[0][0];
  }

 private:
  std::optional<sqlite::Connection> connection_;
};

}  // namespace tavorin::testing
