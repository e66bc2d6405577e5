#include "workspace_db/sql_guard.h"

#include <gtest/gtest.h>

namespace tavorin::workspace_db {
namespace {

TEST(SqlGuard, Table) {
  struct Case {
    std::string sql;
    bool read_mode;
    std::string expected;  // "" when it passes
  };
  const std::vector<Case> cases = {
      {"\xE2\x80\x83 SELECT 1 ;; \xC2\xA0", true, ""},
      {"\xE3\x80\x80", false, kStatementEmpty},
      {";;;", false, ""},
      {"SELECT 1; ;", true, kOneStatementOnly},
      {"SELECT ';'", true, kOneStatementOnly},
      {"WITH x AS (SELECT 1) SELECT * FROM x", true, ""},
      {"Select 1", true, ""},
      {"selected", true, ""},
      {"\nexplain select 1", true, kReadOnlySelect},
      {"DETACH x", false, kStatementNotAllowed},
      {"select load_extension('a')", true, kStatementNotAllowed},
      {"PRAGMA Writable_Schema = 1", false, kStatementNotAllowed},
      {"vacuum into 'x'", false, kStatementNotAllowed},
      {"PRAGMA  journal_mode", false, ""},
      {"VACUUM main INTO 'x'", false, ""},
      {"ATTACH\n'x' AS y", false, ""},
      // An overlong spelling of a space is not a space: it is not trimmed, so
      // the read command sees no SELECT and a second statement stays visible.
      {"\xC0\xA0SELECT 1", true, kReadOnlySelect},
      {"\xE0\x80\xA0SELECT 1", true, kReadOnlySelect},
      {"\xF0\x80\x80\xA0SELECT 1", true, kReadOnlySelect},
      {"\xC0\xA0", false, ""},
      {"SELECT 1\xC0\xA0;\xC0\xA0", true, kOneStatementOnly},
  };
  for (const auto& c : cases) {
    auto result = check_sql_statement(c.sql, c.read_mode);
    EXPECT_EQ(result ? "" : result.error(), c.expected) << c.sql;
  }
}

}  // namespace
}  // namespace tavorin::workspace_db
