// Calls lease connections left by earlier calls; each must still behave as if on
// a fresh connection.
#include <gtest/gtest.h>

#include <filesystem>

#include "workspace_db/workspace_connection.h"
#include "workspace_db/workspace_db_test_support.h"

namespace tavorin::workspace_db {
namespace {

using tavorin::testing::TestDb;
using tavorin::testing::WorkspaceDbFixture;
using testing_hooks::workspace_connections_opened;

// Both helpers record a failure and carry on, because gtest's ASSERT macros need a void function
// and select_body has to return the body. Each call leases and gives back its own connection, so
// two calls in a row exercise the pool.
class ReusedWorkspaceConnection : public WorkspaceDbFixture {
 protected:
  std::string select_body(const std::string& query) {
    auto reply = select(query);
    EXPECT_TRUE(reply.ok) << reply.body;
    return reply.body;
  }
  void expect_executed(const std::string& statement) {
    auto reply = execute(statement);
    EXPECT_TRUE(reply.ok) << statement << ": " << reply.body;
  }
};

TEST_F(ReusedWorkspaceConnection, SelectsShareOneConnectionAndSeeRowsCommittedElsewhere) {
  // The counter covers the whole process and grows only when lease_workspace_database opens a
  // connection, so the test compares a difference instead of an absolute number.
  size_t before = workspace_connections_opened();
  EXPECT_EQ(select_body("SELECT count(*) AS n FROM workspace_settings WHERE key = 'k'"), R"([{"n":0}])");
  TestDb(db_path).exec("INSERT INTO workspace_settings (key, value) VALUES ('k', 'from elsewhere')");
  EXPECT_EQ(select_body("SELECT value FROM workspace_settings WHERE key = 'k'"), R"([{"value":"from elsewhere"}])");
  TestDb(db_path).exec("UPDATE workspace_settings SET value = 'changed' WHERE key = 'k'");
  EXPECT_EQ(select_body("SELECT value FROM workspace_settings WHERE key = 'k'"), R"([{"value":"changed"}])");
  // Three selects, one open: the first finds no matching idle connection, and since it changes no
  // row its connection goes back for the other two. The writes in between count on their own
  // connections, not on the pooled one.
  EXPECT_EQ(workspace_connections_opened() - before, 1u);
}

// Each row: a call that leaves state on its connection, then what a later call
// must see (what it sees on a connection of its own).
TEST_F(ReusedWorkspaceConnection, StateLeftByAnEarlierCallIsNotSeenByTheNext) {
  struct Case {
    const char* earlier;
    const char* later;
    const char* expected;
  };
  // Different parts of reusable() catch these rows. The temporary objects and the foreign_keys
  // setting make the authorizer mark the connection lasting; the plain INSERT does not, and is
  // caught only by the total change count being above zero.
  const Case cases[] = {
      {"CREATE TEMP TABLE scratch (x)", "SELECT count(*) AS n FROM temp.sqlite_schema", R"([{"n":0}])"},
      {"CREATE TEMP VIEW scratch_view AS SELECT 1", "SELECT count(*) AS n FROM temp.sqlite_schema", R"([{"n":0}])"},
      {"CREATE TEMP TABLE scratch_rows AS SELECT 1 AS x", "SELECT count(*) AS n FROM temp.sqlite_schema",
       R"([{"n":0}])"},
      {"PRAGMA foreign_keys = OFF", "SELECT foreign_keys FROM pragma_foreign_keys", R"([{"foreign_keys":1}])"},
      {"INSERT INTO workspace_settings (key, value) VALUES ('row', 'x')",
       "SELECT changes() AS c, last_insert_rowid() AS id, total_changes() AS n", R"([{"c":0,"id":0,"n":0}])"},
  };
  // A pooled connection first, so the earlier call runs on a reused one.
  select_body("SELECT 1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.earlier);
    expect_executed(c.earlier);
    EXPECT_EQ(select_body(c.later), c.expected);
    // Asked twice because the first answer comes from a newly opened connection, while the second
    // can come from the one that the first call gave back.
    EXPECT_EQ(select_body(c.later), c.expected);
  }
}

TEST_F(ReusedWorkspaceConnection, TransactionsOpenedByACallEndWithIt) {
  select_body("SELECT 1");
  // SAVEPOINT outside a transaction opens one, just as BEGIN does. Dropping the connection closes
  // it, which ends the transaction and, for BEGIN IMMEDIATE, frees the write lock that the next
  // insert needs.
  for (const char* opening : {"BEGIN", "BEGIN IMMEDIATE", "SAVEPOINT held"}) {
    SCOPED_TRACE(opening);
    expect_executed(opening);
    expect_executed("INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('after', 'committed')");
    // Committed for everyone, not pending in a transaction a reused connection kept.
    EXPECT_EQ(TestDb(db_path).scalar("SELECT value FROM workspace_settings WHERE key = 'after'"), "committed");
    TestDb(db_path).exec("DELETE FROM workspace_settings WHERE key = 'after'");
    EXPECT_EQ(select_body("SELECT count(*) AS n FROM workspace_settings WHERE key = 'after'"), R"([{"n":0}])");
  }
}

TEST_F(ReusedWorkspaceConnection, ANewDatabaseAtTheStoragePathsTakesEffectOnTheNextCall) {
  expect_executed("INSERT INTO workspace_settings (key, value) VALUES ('where', 'first')");
  EXPECT_EQ(select_body("SELECT value FROM workspace_settings WHERE key = 'where'"), R"([{"value":"first"}])");

  // Relocated: the storage paths name another file.
  std::string moved = dir / "moved.db";
  ASSERT_TRUE(db_migrations::run_database_migrations(moved, db_migrations::workspace_migrations()));
  TestDb(moved).exec("INSERT INTO workspace_settings (key, value) VALUES ('where', 'moved')");
  auto paths = *storage::current_storage_paths();
  paths.workspace_db_path = moved;
  // Each lease reads the held paths again, so the idle connection left by the select above fails
  // the path comparison in still_names and is closed.
  storage::testing_hooks::replace_held_storage_paths(paths);
  EXPECT_EQ(select_body("SELECT value FROM workspace_settings WHERE key = 'where'"), R"([{"value":"moved"}])");

  // Replaced in place: a copy renamed over the same name.
  std::string copy = dir / "copy.db";
  std::filesystem::copy_file(db_path, copy);
  TestDb(copy).exec("UPDATE workspace_settings SET value = 'replaced' WHERE key = 'where'");
  // The path stays the same here, but the rename puts the copy's inode behind it. Only the device
  // and inode check can notice; a connection kept on the old file would still answer 'moved'.
  std::filesystem::rename(copy, moved);
  EXPECT_EQ(select_body("SELECT value FROM workspace_settings WHERE key = 'where'"), R"([{"value":"replaced"}])");
}

TEST_F(ReusedWorkspaceConnection, RefusedStatementsStayRefusedOnAReusedConnection) {
  select_body("SELECT 1");
  // A refusal does not mark the connection lasting, so the second round can run on a connection
  // that has already refused something.
  for (int round = 0; round < 2; ++round) {
    auto attach = execute("ATTACH DATABASE ':memory:' AS other");
    EXPECT_FALSE(attach.ok);
    auto pragma = execute("PRAGMA hard_heap_limit = 1");
    EXPECT_FALSE(pragma.ok);
    auto schema = execute("PRAGMA writable_schema = ON");
    EXPECT_FALSE(schema.ok);
    EXPECT_EQ(select_body("SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp')"), "[]");
  }
}

}  // namespace
}  // namespace tavorin::workspace_db
