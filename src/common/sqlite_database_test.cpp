/*
 * Exercises connections, statements and write transactions against real database files, each test
 * in a temporary directory of its own. Failures are compared with SQLite's exact wording, so a
 * changed message in the library shows up here. The locking check opens one file twice, because
 * write locks conflict between connections, not within one.
 */
#include "common/sqlite_database.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/cpp/temp_dir.h"

namespace tavorin::sqlite {
namespace {

using tavorin::testing::TempDir;

Connection open_or_fail(const std::string& path) {
  auto opened = Connection::open(path);
  // Throws because a fatal gtest assertion needs a function returning void; gtest reports the
  // exception as a failure of the test.
  if (!opened) throw std::runtime_error(opened.error());
  return std::move(*opened);
}

std::string count_rows(Connection& db) {
  auto stmt = db.prepare("SELECT count(*) FROM t");
  // An error comes back as the text itself, so a failed query shows its cause in the caller's
  // comparison with a number.
  if (!stmt) return stmt.error();
  auto row = stmt->step();
  return row && *row ? std::to_string(stmt->column_int64(0)) : "<no row>";
}

TEST(SqliteConnection, OpenFailuresAnswerTheCauseTheCallerAsked) {
  TempDir dir;
  // SQLite creates a missing file but not its missing directory, so the open fails.
  std::string missing = (dir.path() / "missing" / "x.db").string();
  struct Case {
    const char* name;
    DescribeOpenFailure describe;
    std::string expected;
  };
  const Case cases[] = {
      {"the handle's message", describe_open_failure, "unable to open database file"},
      {"the caller's own sentence", [](sqlite3* db, int rc) { return "code " + std::to_string(rc); }, "code 14"},
  };
  for (const auto& c : cases) {
    auto opened = Connection::open(missing, {}, c.describe);
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error(), c.expected) << c.name;
  }
  EXPECT_EQ(describe_open_failure(nullptr, SQLITE_NOMEM), "out of memory");
}

TEST(SqliteConnection, ExecAndPrepareAnswerTheDatabasesMessage) {
  TempDir dir;
  auto db = open_or_fail(dir / "a.db");
  EXPECT_EQ(db.exec("CREATE TABL t(x)").error(), "near \"TABL\": syntax error");
  EXPECT_EQ(db.prepare("SELECT * FROM nowhere").error(), "no such table: nowhere");
  // Only comments and semicolons: nothing to step.
  auto none = db.prepare(" -- nothing\n;");
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());
}

TEST(SqliteStatement, BindsRoundTripAndAnEmptyBlobIsNotNull) {
  TempDir dir;
  auto db = open_or_fail(dir / "a.db");
  ASSERT_TRUE(db.exec("CREATE TABLE t(s TEXT, i INTEGER, b BLOB NOT NULL, n)"));
  const uint8_t bytes[] = {0, 1, 255};
  auto insert = db.prepare("INSERT INTO t VALUES (?1, ?2, ?3, ?4)");
  ASSERT_TRUE(insert);
  // The text has a zero byte in the middle: it comes back whole only if its length, 3, is kept
  // both ways.
  insert->bind(1, std::string_view("a\0b", 3)).bind(2, int64_t{-7}).bind_blob(3, bytes).bind_null(4);
  ASSERT_TRUE(insert->run());
  auto empty = db.prepare("INSERT INTO t VALUES ('', 0, ?1, NULL)");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->bind_blob(1, {}).run()) << "an empty blob bound as NULL";

  auto select = db.prepare("SELECT s, i, b, n IS NULL FROM t ORDER BY rowid");
  ASSERT_TRUE(select);
  ASSERT_TRUE(*select->step());
  // Columns count from 0, binds from 1.
  EXPECT_EQ(select->column_text(0), std::string("a\0b", 3));
  EXPECT_EQ(select->column_int64(1), -7);
  EXPECT_EQ(select->column_blob(2), std::vector<uint8_t>(bytes, bytes + 3));
  EXPECT_EQ(select->column_int64(3), 1);
  ASSERT_TRUE(*select->step());
  EXPECT_TRUE(select->column_blob(2).empty());
  EXPECT_FALSE(*select->step());
}

TEST(SqliteStatement, AFailedBindIsAnsweredWhenTheStatementSteps) {
  TempDir dir;
  auto db = open_or_fail(dir / "a.db");
  sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, 4);
  auto stmt = db.prepare("SELECT ?1");
  ASSERT_TRUE(stmt);
  stmt->bind(1, "longer than four");
  // The bind itself gave no sign of failure: 16 bytes against the limit of 4 are reported only by
  // the step.
  EXPECT_EQ(stmt->step().error(), "string or blob too big");
}

TEST(SqliteWriteTransaction, RollsBackUnlessCommitted) {
  TempDir dir;
  auto db = open_or_fail(dir / "a.db");
  ASSERT_TRUE(db.exec("CREATE TABLE t(x)"));
  {
    // Dropped at the end of the block without a commit, so the insert is undone.
    auto tx = WriteTransaction::begin(db);
    ASSERT_TRUE(tx) << tx.error();
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1)"));
  }
  EXPECT_FALSE(db.in_transaction());
  EXPECT_EQ(count_rows(db), "0");
  {
    auto tx = WriteTransaction::begin(db);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_EQ(count_rows(db), "1");
  // A second writer without a busy timeout gives up at once with the database's message.
  auto other = Connection::open(dir / "a.db", {.busy_timeout_ms = 0});
  ASSERT_TRUE(other);
  auto held = WriteTransaction::begin(db);
  ASSERT_TRUE(held);
  // With the default timeout of 5000 ms this would wait for the lock before failing.
  EXPECT_EQ(WriteTransaction::begin(*other).error(), "database is locked");
}

TEST(SqliteConnection, CloseIsRefusedWhileAStatementIsOpen) {
  TempDir dir;
  auto db = open_or_fail(dir / "a.db");
  {
    auto stmt = db.prepare("SELECT 1");
    ASSERT_TRUE(stmt);
    // A statement counts as open from prepare until it is finalized, even if it was never stepped.
    EXPECT_EQ(db.close().error(), "unable to close due to unfinalized statements or unfinished backups");
  }
  // The end of the block finalized the statement, and the refused close left the connection
  // intact, so closing works now.
  EXPECT_TRUE(db.close());
  EXPECT_EQ(db.handle(), nullptr);
}

}  // namespace
}  // namespace tavorin::sqlite
