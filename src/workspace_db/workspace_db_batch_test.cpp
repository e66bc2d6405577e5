/*
 * Runs batches of SQL statements through the workspace_db_execute_batch command and checks that
 * each batch commits as a whole or leaves nothing behind. Malformed batches are turned away before
 * a connection is leased; the rest run inside one BEGIN IMMEDIATE transaction that is rolled back
 * on the first failure. Outcomes are read back through separate TestDb connections, which see
 * committed rows only. The time limit test calls run_workspace_batch on a connection of its own,
 * because the command offers no way to shorten the limit.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "workspace_db/sql_guard.h"
#include "workspace_db/workspace_db_commands.h"
#include "workspace_db/workspace_db_test_support.h"

namespace tavorin::workspace_db {
namespace {

using tavorin::testing::TestDb;
using tavorin::testing::WorkspaceDbFixture;

// Spelled out again because the command's own constant is local to its source file. Refusals such
// as kBatchControlsTransaction and kStatementNotAllowed are answered without this prefix.
const std::string kExec = "Could not execute database statement: ";

// A braced list of plain strings such as {"p", "P"} becomes a JSON array, while the pairs returned
// here become an object, since each starts with a string key.
Json statement(const std::string& query, Json binds = Json::array()) {
  return {{"query", query}, {"bindValues", std::move(binds)}};
}

class WorkspaceDbBatch : public WorkspaceDbFixture {
 protected:
  lib::CommandReply batch(const Json& statements) {
    auto reply = tavorin::testing::invoke(app.app, "workspace_db_execute_batch", Json{{"statements", statements}});
    // An unregistered command yields no reply; turning that into a failed one lets the tests
    // report it instead of dereferencing nothing.
    if (!reply) return {false, "Command workspace_db_execute_batch not found"};
    return *reply;
  }
  std::string rows(const std::string& sql) { return TestDb(db_path).scalar(sql); }
  // Everything the failing batches below could have touched.
  std::string fingerprint() {
    // The ordered subqueries keep the text stable between reads. One project and one task give
    // "p:P|t:kept|0"; an empty table reads as NULL, because group_concat over no rows is null.
    return rows("SELECT group_concat(id || ':' || name, ',') FROM (SELECT id, name FROM projects ORDER BY id)") + "|" +
           rows("SELECT group_concat(id || ':' || title, ',') FROM (SELECT id, title FROM tasks ORDER BY id)") + "|" +
           rows("SELECT count(*) FROM workspace_settings");
  }
};

TEST_F(WorkspaceDbBatch, RunsEveryStatementAndAnswersEachCount) {
  // In the third statement $1 stands twice but counts as one parameter, so two values suffice and
  // t2 starts as its own parent. The last two show that a missing or null bindValues means no
  // values.
  auto reply = batch(Json::array({
      statement("INSERT INTO projects (id, name) VALUES ($1, $2)", {"p", "P"}),
      statement("INSERT INTO tasks (id, project_id, title) VALUES ($1, $2, $3)", {"t1", "p", "one"}),
      statement("INSERT INTO tasks (id, project_id, title, parent_id) VALUES ($1, $2, $3, $1)", {"t2", "p", "two"}),
      statement("UPDATE tasks SET parent_id = 't1' WHERE id = 't2'"),
      statement("DELETE FROM tasks WHERE title = $1", {"nothing"}),
      {{"query", "UPDATE projects SET description = 'd'"}},
      {{"query", "UPDATE projects SET status = 'active'"}, {"bindValues", nullptr}},
  }));
  ASSERT_TRUE(reply.ok) << reply.body;
  // Only an insert moves lastInsertRowid. The first two are both 1 because they go into different
  // tables; after t2 it stays 2 through the updates and the delete, even where rowsAffected is 0.
  EXPECT_EQ(reply.body, R"([{"rowsAffected":1,"lastInsertRowid":1},{"rowsAffected":1,"lastInsertRowid":1},)"
                        R"({"rowsAffected":1,"lastInsertRowid":2},{"rowsAffected":1,"lastInsertRowid":2},)"
                        R"({"rowsAffected":0,"lastInsertRowid":2},{"rowsAffected":1,"lastInsertRowid":2},)"
                        R"({"rowsAffected":1,"lastInsertRowid":2}])");
  EXPECT_EQ(rows("SELECT group_concat(id || '<' || ifnull(parent_id, '-'), ',') FROM tasks"), "t1<-,t2<t1");
  // An empty list is answered before the write permit is taken or a connection leased.
  EXPECT_EQ(batch(Json::array()).body, "[]");
}

// The rows of a table share one statement text, prepared once for the batch:
// each run takes its own values, also after another text ran in between, and
// a repeat that fails still undoes the whole batch.
TEST_F(WorkspaceDbBatch, RepeatedTextsRunWithTheirOwnValues) {
  const std::string insert = "INSERT INTO tasks (id, project_id, title, sort_order) VALUES ($1, $2, $3, $4)";
  auto reply = batch(Json::array({
      statement("INSERT INTO projects (id, name) VALUES ($1, $2)", {"p", "P"}),
      statement(insert, {"a", "p", "first", 1}),
      statement("INSERT INTO projects (id, name) VALUES ($1, $2)", {"q", "Q"}),
      statement(insert, {"b", "q", "second", 2}),
      statement(insert, {"c", "p", nullptr, 3}),
  }));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, kExec + "NOT NULL constraint failed: tasks.title");
  // Both projects and the first two tasks had already been inserted when the null title failed, so
  // empty tables prove that the rollback reached back past the repeated runs.
  EXPECT_EQ(fingerprint(), "NULL|NULL|0");

  reply = batch(Json::array({
      statement("INSERT INTO projects (id, name) VALUES ($1, $2)", {"p", "P"}),
      statement(insert, {"a", "p", "first", 1}),
      statement("INSERT INTO projects (id, name) VALUES ($1, $2)", {"q", "Q"}),
      statement(insert, {"b", "q", "second", 2}),
  }));
  ASSERT_TRUE(reply.ok) << reply.body;
  // Row b must show q and 2, not values left bound from row a. sort_order reads back as 1.0
  // because it is stored as a real number.
  EXPECT_EQ(rows("SELECT group_concat(id || ':' || project_id || ':' || title || ':' || sort_order, ',') FROM "
                 "(SELECT * FROM tasks ORDER BY id)"),
            "a:p:first:1.0,b:q:second:2.0");
}

// A batch is all or nothing: whichever statement fails, and however, the
// statements before it leave no trace.
TEST_F(WorkspaceDbBatch, AnyFailureLeavesTheDatabaseAsItWas) {
  ASSERT_TRUE(batch(Json::array({statement("INSERT INTO projects (id, name) VALUES ('p', 'P')"),
                                 statement("INSERT INTO tasks (id, project_id, title) VALUES ('t', 'p', 'kept')")}))
                  .ok);
  const std::string before = fingerprint();
  // These touch each table that the fingerprint reads, so a partly kept batch shows up whichever
  // write survived.
  const Json writes = Json::array({
      statement("UPDATE projects SET name = 'Changed'"),
      statement("INSERT INTO tasks (id, project_id, title) VALUES ('t2', 'p', 'new')"),
      statement("INSERT INTO workspace_settings (key, value) VALUES ('k', 'v')"),
  });
  struct Case {
    const char* name;
    Json last;
    std::string sentence;
  };
  // Transaction words are refused while being prepared, so COMMIT never gets to make the earlier
  // writes permanent. DELETE ... RETURNING is different: it has already deleted its rows when it
  // is refused, and only the batch's rollback brings them back.
  const Case cases[] = {
      {"a constraint", statement("INSERT INTO tasks (id, project_id, title) VALUES ('t', 'p', 'again')"),
       kExec + "UNIQUE constraint failed: tasks.id"},
      {"a foreign key", statement("INSERT INTO tasks (id, project_id, title) VALUES ('t3', 'gone', 'x')"),
       kExec + "FOREIGN KEY constraint failed"},
      {"returned rows", statement("DELETE FROM tasks RETURNING id"), kExec + kExecuteReturnedResults},
      {"a plain select", statement("SELECT id FROM tasks"), kExec + kExecuteReturnedResults},
      {"commit", statement("COMMIT"), kBatchControlsTransaction},
      {"end", statement("END TRANSACTION"), kBatchControlsTransaction},
      {"rollback", statement("ROLLBACK"), kBatchControlsTransaction},
      {"begin", statement("BEGIN"), kBatchControlsTransaction},
      {"savepoint", statement("SAVEPOINT s"), kBatchControlsTransaction},
      {"release", statement("RELEASE s"), kBatchControlsTransaction},
      {"attach", statement("ATTACH DATABASE '" + (dir / "other.db") + "' AS other"), kStatementNotAllowed},
      {"a pragma that sets", statement("PRAGMA user_version = 3"), kStatementNotAllowed},
      {"a missing table", statement("DELETE FROM nowhere"), kExec + "no such table: nowhere"},
      {"too few values", statement("UPDATE tasks SET title = $1 WHERE id = $2", {"x"}),
       kExec + "Wrong number of parameters passed to query. Got 1, needed 2"},
      // The checks below run before the database is opened.
      {"two statements", statement("DELETE FROM tasks; DELETE FROM projects"), kOneStatementOnly},
      {"an empty text", statement("  "), kStatementEmpty},
      {"a value that is no scalar", statement("UPDATE tasks SET title = $1", Json::array({Json{{"a", 1}}})),
       kBindValuesMustBeScalars},
      {"an element that is no statement", Json("DELETE FROM tasks"),
       "invalid args `statements` for command `workspace_db_execute_batch`: invalid type: string "
       "\"DELETE FROM tasks\", expected a statement object {query, bindValues}"},
      {"a query that is no text", Json{{"query", 5}},
       "invalid args `statements` for command `workspace_db_execute_batch`: invalid type: map, expected a "
       "statement object {query, bindValues}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The failing statement goes last, so where the fault appears only on preparing or running,
    // all three writes have already been made and must be undone.
    Json list = writes;
    list.push_back(c.last);
    auto reply = batch(list);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, c.sentence);
    EXPECT_EQ(fingerprint(), before);
  }
  // The connection a failed batch used is not left inside its transaction.
  EXPECT_TRUE(batch(writes).ok);
  // The same writes can succeed now only because no earlier round kept 't2', whose id would have
  // clashed.
  EXPECT_EQ(rows("SELECT name FROM projects"), "Changed");
}

TEST_F(WorkspaceDbBatch, TheTimeLimitCoversTheWholeBatchAndRollsItBack) {
  auto db = WorkspaceConnection::open(db_path, std::chrono::milliseconds(300));
  ASSERT_TRUE(db) << db.error();
  // The second statement has no end condition, so only the progress handler can stop it. The first
  // one finishes well before that and must still be undone.
  std::vector<BatchStatement> statements = {
      {"INSERT INTO workspace_settings (key, value) VALUES ('first', 'v')", {}},
      {"INSERT INTO workspace_settings (key, value) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
       "SELECT 'k' || x, 'v' FROM c",
       {}},
  };
  auto answer = run_workspace_batch(*db, statements);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), kStatementTimedOut);
  // SQLite may itself roll back when a write is interrupted, so the batch sends ROLLBACK only if a
  // transaction is still open. Either way none may remain.
  EXPECT_FALSE(db->connection().in_transaction());
  EXPECT_EQ(rows("SELECT count(*) FROM workspace_settings"), "0");
}

TEST_F(WorkspaceDbBatch, ABatchThatCannotTakeTheWriteLockAnswersAfterTheBusyTimeout) {
  TestDb holder(db_path);
  holder.exec("BEGIN IMMEDIATE");
  // BEGIN IMMEDIATE waits out the 5000 ms busy timeout here, so this test takes about five
  // seconds. That is well below the 30-second call limit, which is why the answer names the lock
  // and not the time limit.
  auto reply = batch(Json::array({statement("INSERT INTO workspace_settings (key, value) VALUES ('k', 'v')")}));
  holder.exec("ROLLBACK");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, kExec + "database is locked");
  EXPECT_EQ(rows("SELECT count(*) FROM workspace_settings"), "0");
}

TEST_F(WorkspaceDbBatch, TooManyStatementsRunNone) {
  Json list = Json::array();
  // The <= makes one statement more than the limit, 100001 in all. The list's size is checked
  // before any element is looked at.
  for (size_t i = 0; i <= kMaxBatchStatements; ++i)
    list.push_back(statement("INSERT INTO workspace_settings (key, value) VALUES ($1, 'v')", {std::to_string(i)}));
  auto reply = batch(list);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, batch_too_large());
  // The literal pins the limit itself: changing kMaxBatchStatements would pass the line above but
  // fail here.
  EXPECT_EQ(reply.body, "Database batch holds more than 100000 statements.");
  EXPECT_EQ(rows("SELECT count(*) FROM workspace_settings"), "0");
}

}  // namespace
}  // namespace tavorin::workspace_db
