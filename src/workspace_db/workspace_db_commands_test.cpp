#include "workspace_db/workspace_db_commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "workspace_db/sql_guard.h"
#include "workspace_db/workspace_db_test_support.h"

namespace tavorin::workspace_db {
namespace {

using tavorin::testing::TestDb;
using tavorin::testing::WorkspaceDbFixture;

constexpr const char* kNoBinds = "<absent>";

struct Case {
  const char* command;  // "select" or "execute"
  std::string query;
  std::string bind_values;  // JSON text, or kNoBinds
  bool ok;
  std::string expected;  // the answer's JSON text, or the error sentence
};

class WorkspaceDbCommands : public WorkspaceDbFixture {
 protected:
  void run_table(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.command) + ": " + c.query + " / " + c.bind_values);
      std::optional<Json> binds;
      if (c.bind_values != kNoBinds) binds = Json::parse(c.bind_values);
      auto reply = std::string(c.command) == "select" ? select(c.query, binds) : execute(c.query, binds);
      EXPECT_EQ(reply.ok, c.ok) << reply.body;
      EXPECT_EQ(reply.body, c.expected);
    }
  }
  std::string count(const std::string& table) { return TestDb(db_path).scalar("SELECT count(*) FROM " + table); }
};

const std::string kRun = "Could not run database query: ";
const std::string kExec = "Could not execute database statement: ";

TEST_F(WorkspaceDbCommands, EdgeCasesThroughTheDispatcher) {
  run_table({
      {"select", "  SELECT 1 ;;  ", kNoBinds, true, R"([{"1":1}])"},
      {"select", "SELECT 1; SELECT 2", kNoBinds, false, kOneStatementOnly},
      {"execute", "INSERT INTO workspace_settings (key, value) VALUES ('a;b', 'x')", kNoBinds, false,
       kOneStatementOnly},
      {"select", "  with x as (select 1 as v) select v from x", kNoBinds, true, R"([{"v":1}])"},
      {"select", "(SELECT 1)", kNoBinds, false, kReadOnlySelect},
      {"select", "VALUES (1)", kNoBinds, false, kReadOnlySelect},
      {"select", "-- first\nSELECT 1", kNoBinds, false, kReadOnlySelect},
      {"execute", "ATTACH DATABASE 'other.db' AS other", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA journal_mode = WAL", kNoBinds, false, kStatementNotAllowed},
      {"select", "ATTACH DATABASE 'other.db' AS other", kNoBinds, false, kReadOnlySelect},
      {"select", "PRAGMA journal_mode = WAL", kNoBinds, false, kReadOnlySelect},
      {"execute", "PRAGMA foreign_keys = ON", kNoBinds, true, R"({"rowsAffected":0,"lastInsertRowid":0})"},
      {"select", " \t\n ", kNoBinds, false, kStatementEmpty},
      {"select", std::string("SELECT 1\0", 9), kNoBinds, false, kStatementInvalidCharacter},
      {"select", "SELECT $1 AS a, $2 AS b, $3 AS c, $4 AS d, $5 AS e", R"([true, false, null, 1.5, "a"])", true,
       R"([{"a":1,"b":0,"c":null,"d":1.5,"e":"a"}])"},
      {"select", "SELECT $1 AS a", "[9223372036854775807]", true, R"([{"a":9223372036854775807}])"},
      {"select", "SELECT $1 AS a", "[9223372036854775808]", false, "Numeric bind value is too large."},
      {"select", "SELECT $1 AS a", "[-9223372036854775809]", true, R"([{"a":-9.223372036854776e+18}])"},
      {"select", "SELECT $1 AS a, $2 AS b", "[1, [2]]", false, "Database bind values must be scalars."},
      {"execute", "SELECT $1 AS a", R"([{"x": 1}])", false, "Database bind values must be scalars."},
      {"select", "SELECT 1 AS x", kNoBinds, true, R"([{"x":1}])"},
      {"select", "SELECT 1 AS x", "null", true, R"([{"x":1}])"},
      {"select", "SELECT $1 AS a WHERE $1 = $1", "[5]", true, R"([{"a":5}])"},
      {"select", "SELECT $1, $2", "[1]", false, kRun + "Wrong number of parameters passed to query. Got 1, needed 2"},
      {"select", "SELECT $1, $2", "[1, 2, 3]", false,
       kRun + "Wrong number of parameters passed to query. Got 3, needed 2"},
      {"select", "SELECT $1, $2", "[1, 2, 3, 4]", false,
       kRun + "Wrong number of parameters passed to query. Got 3, needed 2"},
      {"select", "SELECT $1, $3", "[1, 2]", false,
       kRun + "Wrong number of parameters passed to query. Got 2, needed 3"},
      {"execute", "SELECT $99999999999999999999999", "[1]", false,
       kExec + "Wrong number of parameters passed to query. Got 1, needed 99999999999999999999999"},
      {"select", "SELECT ? AS a, ? AS b", "[1, 2]", true, R"([{"a":1,"b":2}])"},
      {"select", "SELECT CAST('abc' AS BLOB) AS b", kNoBinds, true, R"([{"b":"YWJj"}])"},
      {"select", "SELECT x'' AS e, x'ff' AS f", kNoBinds, true, R"([{"e":"","f":"/w=="}])"},
      {"select", "SELECT 1e999 AS x, -1e999 AS y", kNoBinds, true, R"([{"x":null,"y":null}])"},
      {"select", "SELECT 1 AS b, 2 AS a", kNoBinds, true, R"([{"a":2,"b":1}])"},
      {"select", "SELECT 1 AS x, 2 AS x", kNoBinds, true, R"([{"x":2}])"},
      {"select", "SELECT CAST(x'61ff62' AS TEXT) AS t", kNoBinds, true,
       "[{\"t\":\"a\xEF\xBF\xBD"
       "b\"}]"},
      {"select", "SELECT * FROM projects", kNoBinds, true, "[]"},
      {"execute", "INSERT INTO projects (id, name) VALUES ('p1', 'One')", kNoBinds, true,
       R"({"rowsAffected":1,"lastInsertRowid":1})"},
      {"execute", "SELECT id FROM projects", kNoBinds, false, kExec + kExecuteReturnedResults},
      {"execute", "SELECT id FROM projects WHERE 0", kNoBinds, true, R"({"rowsAffected":0,"lastInsertRowid":0})"},
      {"execute", "INSERT INTO notes (id, title, project_id) VALUES ($1, $2, $3)", R"(["n1", "Old", "p1"])", true,
       R"({"rowsAffected":1,"lastInsertRowid":1})"},
      {"execute", "UPDATE notes SET title = $2, content = $3 WHERE id = $1", R"(["n1", "New", "body"])", true,
       R"({"rowsAffected":1,"lastInsertRowid":0})"},
      {"select", "SELECT title, content FROM notes WHERE id = $1", R"(["n1"])", true,
       R"([{"content":"body","title":"New"}])"},
      {"execute", ";;;", kNoBinds, false, kStatementEmpty},
      {"execute", "-- just a note", kNoBinds, false, kStatementEmpty},
      {"execute", "/* x */ ;", kNoBinds, false, kStatementEmpty},
      {"execute", "INSERT INTO projects (id, name, status) VALUES ('p2', 'Two', 'paused')", kNoBinds, false,
       kExec + "CHECK constraint failed: status IN ('active', 'archived', 'completed')"},
      {"execute", "INSERT INTO projects (id, name) VALUES ('p1', 'Again')", kNoBinds, false,
       kExec + "UNIQUE constraint failed: projects.id"},
      {"execute", "DELETE FROM framework_templates WHERE id = 'template-swot'", kNoBinds, true,
       R"({"rowsAffected":1,"lastInsertRowid":0})"},
      {"select", "SELECT * FROM nowhere", kNoBinds, false, "Could not prepare database query: no such table: nowhere"},
      {"select", "SELECT * FROM projects WHERE id = = 1", kNoBinds, false,
       "Could not prepare database query: near \"=\": syntax error in SELECT * FROM projects WHERE id = = 1 at offset "
       "34"},
      {"execute", "INSERT INTO nowhere VALUES (1)", kNoBinds, false, kExec + "no such table: nowhere"},
  });
}

TEST_F(WorkspaceDbCommands, DeletingAProjectCascades) {
  for (const char* sql : {"INSERT INTO projects (id, name) VALUES ('p', 'P')",
                          "INSERT INTO tasks (id, project_id, title) VALUES ('t1', 'p', 'a')",
                          "INSERT INTO tasks (id, project_id, title) VALUES ('t2', 'p', 'b')",
                          "INSERT INTO notes (id, title, project_id) VALUES ('n', 'N', 'p')",
                          "INSERT INTO meeting_note_sessions (id, project_id, title) VALUES ('m', 'p', 'M')",
                          "INSERT INTO meeting_note_transcripts (session_id) VALUES ('m')"})
    ASSERT_TRUE(execute(sql).ok) << sql;
  auto deleted = execute("DELETE FROM projects WHERE id = $1", Json::array({"p"}));
  ASSERT_TRUE(deleted.ok) << deleted.body;
  EXPECT_EQ(count("tasks"), "0");
  EXPECT_EQ(count("meeting_note_transcripts"), "0");
  EXPECT_EQ(TestDb(db_path).scalar("SELECT quote(project_id) FROM notes"), "NULL");
  auto orphan = execute("INSERT INTO tasks (id, project_id, title) VALUES ('t3', 'gone', 'c')");
  EXPECT_EQ(orphan.body, kExec + "FOREIGN KEY constraint failed");
}

// The text guard alone let every one of these through; the connection refuses
// them now, and none may leave a file or a change behind.
TEST_F(WorkspaceDbCommands, BypassAttemptsAreRefusedAndChangeNothing) {
  ASSERT_TRUE(execute("INSERT INTO projects (id, name) VALUES ('p', 'P')").ok);
  std::string copy = dir / "copy.db", attached = dir / "attached.db";
  run_table({
      {"select", "WITH a AS (SELECT 1) DELETE FROM projects", kNoBinds, false, kReadOnlySelect},
      {"select", "WITH a AS (SELECT 1) INSERT INTO tags (id, name) VALUES ('t', 'x') RETURNING id", kNoBinds, false,
       kReadOnlySelect},
      {"execute", "VACUUM main INTO '" + copy + "'", kNoBinds, false, kStatementNotAllowed},
      {"execute", "VACUUM", kNoBinds, false, kStatementNotAllowed},
      {"execute", "ATTACH\n'" + attached + "' AS a", kNoBinds, false, kStatementNotAllowed},
      {"execute", "attach'" + attached + "' AS a", kNoBinds, false, kStatementNotAllowed},
      {"execute", "DETACH\tmain", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA main.writable_schema=1", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA  Journal_Mode = WAL", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA main.journal_mode = OFF", kNoBinds, false, kStatementNotAllowed},
      {"select", "SELECT fts3_tokenizer('simple', x'0000000000000000')", kNoBinds, false, kStatementNotAllowed},
      {"select", "SELECT \"fts3_tokenizer\"('simple')", kNoBinds, false, kStatementNotAllowed},
      {"select", "SELECT load_extension('/tmp/x.so')", kNoBinds, false, kStatementNotAllowed},
      {"execute", "INSERT INTO workspace_settings (key, value) VALUES ('k', 'v') RETURNING key", kNoBinds, false,
       kExec + kExecuteReturnedResults},
      {"execute", "DELETE FROM projects RETURNING id", kNoBinds, false, kExec + kExecuteReturnedResults},
  });
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(attached));
  EXPECT_EQ(count("projects"), "1");
  EXPECT_EQ(count("tags"), "0");
  EXPECT_EQ(count("workspace_settings"), "0");
  EXPECT_EQ(TestDb(db_path).scalar("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(TestDb(db_path).scalar("SELECT count(*) FROM sqlite_master WHERE name = 'projects'"), "1");

  // A writing statement with RETURNING that finds nothing still succeeds.
  EXPECT_EQ(execute("DELETE FROM projects WHERE id = 'none' RETURNING id").body,
            R"({"rowsAffected":0,"lastInsertRowid":0})");
}

TEST_F(WorkspaceDbCommands, VectorTablesStillWorkOnTheHardenedConnection) {
  // Creating the table writes vec0's own shadow tables, so its counts are vec0's.
  auto created = execute("CREATE VIRTUAL TABLE vectors USING vec0(embedding float[2])");
  ASSERT_TRUE(created.ok) << created.body;
  run_table({
      {"select", "SELECT vec_version() AS v", kNoBinds, true, R"([{"v":"v0.1.9"}])"},
      {"execute", "INSERT INTO vectors (rowid, embedding) VALUES (1, $1)", R"(["[0.0, 1.0]"])", true,
       R"({"rowsAffected":1,"lastInsertRowid":1})"},
      {"execute", "INSERT INTO vectors (rowid, embedding) VALUES (2, $1)", R"(["[1.0, 0.0]"])", true,
       R"({"rowsAffected":1,"lastInsertRowid":2})"},
      {"select", "SELECT rowid FROM vectors WHERE embedding MATCH $1 AND k = 1", R"(["[0.9, 0.1]"])", true,
       R"([{"rowid":2}])"},
      {"execute", "DELETE FROM vectors WHERE rowid = 1", kNoBinds, true, R"({"rowsAffected":1,"lastInsertRowid":0})"},
      {"select", "SELECT rowid FROM vectors WHERE embedding MATCH $1 AND k = 5", R"(["[0.0, 1.0]"])", true,
       R"([{"rowid":2}])"},
  });
}

// The executes of many parallel pages each open a connection; SQLite's locking
// with the busy timeout serialises them. Every call that answered success must
// have its row, and a call that did not may only have met the busy timeout.
TEST_F(WorkspaceDbCommands, ConcurrentWritersLoseNoRow) {
  constexpr int kWriters = 8, kCalls = 1000;
  ASSERT_TRUE(execute("INSERT INTO projects (id, name) VALUES ('p', 'P')").ok);
  std::vector<std::thread> writers;
  std::atomic<int> succeeded{0}, locked{0};
  std::mutex mutex;
  std::vector<std::string> other_failures;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < kCalls; ++i) {
        auto reply = execute("INSERT INTO tasks (id, project_id, title) VALUES ($1, 'p', $2)",
                             Json::array({"t-" + std::to_string(w) + "-" + std::to_string(i), "task"}));
        if (reply.ok) {
          ++succeeded;
        } else if (reply.body == kExec + "database is locked") {
          ++locked;
        } else {
          std::lock_guard lock(mutex);
          other_failures.push_back(reply.body);
        }
      }
    });
  for (auto& t : writers) t.join();
  EXPECT_TRUE(other_failures.empty()) << other_failures.front();
  EXPECT_EQ(count("tasks"), std::to_string(succeeded.load()));
  EXPECT_EQ(succeeded + locked, kWriters * kCalls);
  RecordProperty("busy_timeouts", locked.load());
}

TEST_F(WorkspaceDbCommands, LockedDatabaseAnswersAfterTheBusyTimeout) {
  TestDb holder(db_path);
  holder.exec("BEGIN EXCLUSIVE");
  auto started = std::chrono::steady_clock::now();
  auto reply = execute("INSERT INTO workspace_settings (key, value) VALUES ('k', 'v')");
  auto waited = std::chrono::steady_clock::now() - started;
  holder.exec("ROLLBACK");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.body, kExec + "database is locked");
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
}

// hard_heap_limit=1 through the execute command made every later workspace and
// files call of the process fail with "out of memory"; soft_heap_limit and
// temp_store_directory also change the whole process. Only listed pragmas run.
TEST_F(WorkspaceDbCommands, OnlyListedPragmasRun) {
  run_table({
      {"execute", "PRAGMA hard_heap_limit=1", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA main.soft_heap_limit = 1", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA temp_store_directory = '/tmp'", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA Hard_Heap_Limit", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA user_version = 7", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA schema_version = 1", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA cache_size = 1", kNoBinds, false, kStatementNotAllowed},
      {"select", "SELECT * FROM pragma_hard_heap_limit", kNoBinds, false, kStatementNotAllowed},
      {"select", "SELECT * FROM pragma_cache_size", kNoBinds, false, kStatementNotAllowed},
      {"execute", "PRAGMA foreign_keys = OFF", kNoBinds, true, R"({"rowsAffected":0,"lastInsertRowid":0})"},
      {"execute", "PRAGMA user_version", kNoBinds, false, kExec + kExecuteReturnedResults},
      {"select", "SELECT user_version AS v FROM pragma_user_version", kNoBinds, true, R"([{"v":0}])"},
      {"select", "SELECT count(*) > 3 AS many FROM pragma_table_info('projects')", kNoBinds, true, R"([{"many":1}])"},
      {"select", "SELECT count(*) AS n FROM pragma_foreign_key_check", kNoBinds, true, R"([{"n":0}])"},
      {"select", "SELECT integrity_check AS r FROM pragma_integrity_check", kNoBinds, true, R"([{"r":"ok"}])"},
  });
  EXPECT_EQ(sqlite3_hard_heap_limit64(-1), 0);
  EXPECT_EQ(sqlite3_soft_heap_limit64(-1), 0);
  EXPECT_EQ(TestDb(db_path).scalar("PRAGMA user_version"), "0");
  EXPECT_EQ(select("SELECT 1 AS one").body, R"([{"one":1}])");
}

constexpr const char* kEndless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";

// An endless recursive query never answered and held its worker for ever.
TEST_F(WorkspaceDbCommands, AStatementIsStoppedAtTheTimeLimit) {
  struct TimedCase {
    bool read;
    std::string sql;
    const char* sentence;
  };
  for (const auto& c : std::vector<TimedCase>{
           {true, std::string(kEndless) + "SELECT count(*) FROM c", kQueryTimedOut},
           {true, std::string(kEndless) + "SELECT x FROM c WHERE x < 0", kQueryTimedOut},
           {false,
            "INSERT INTO workspace_settings (key, value) " + std::string(kEndless) + "SELECT 'k' || x, 'v' FROM c",
            kStatementTimedOut},
           {false,
            "INSERT INTO workspace_settings (key, value) " + std::string(kEndless) +
                "SELECT 'k' || x, 'v' FROM c RETURNING key",
            kStatementTimedOut},
       }) {
    SCOPED_TRACE(c.sql);
    auto db = WorkspaceConnection::open(db_path, std::chrono::milliseconds(300));
    ASSERT_TRUE(db) << db.error();
    auto started = std::chrono::steady_clock::now();
    auto answer =
        c.read ? run_workspace_select(*db, c.sql, Json::array()) : run_workspace_execute(*db, c.sql, Json::array());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.sentence);
  }
  EXPECT_EQ(count("workspace_settings"), "0");
  EXPECT_EQ(select("SELECT 1 AS one").body, R"([{"one":1}])");
}

// The row-returning form of an endless query grew to 2.3 GB in 20 s. The rows
// here are zero blobs (a megabyte each, cheap to make; base64 in the reply), on a
// connection whose time limit is far off, so a slow machine takes longer to
// cross the bound but never answers the time-out instead.
TEST_F(WorkspaceDbCommands, ARepliesSizeIsBounded) {
  auto db = WorkspaceConnection::open(db_path, std::chrono::hours(1));
  ASSERT_TRUE(db) << db.error();
  auto answer =
      run_workspace_select(*db, std::string(kEndless) + "SELECT x, zeroblob(1000000) AS b FROM c", Json::array());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), kQueryResultTooLarge);
  auto after = run_workspace_select(*db, "SELECT 1 AS one", Json::array());
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(after->dump(), R"([{"one":1}])");
}

TEST_F(WorkspaceDbCommands, MissingStoragePathsAnswerTheirSentence) {
  storage::testing_hooks::replace_held_storage_paths(std::nullopt);
  EXPECT_EQ(select("SELECT 1").body, storage::kPathsNotInitialized);
}

TEST_F(WorkspaceDbCommands, BadArgumentsGetTheBridgeSentence) {
  auto reply = tavorin::testing::invoke(app.app, "workspace_db_select", Json{{"query", 5}});
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->body,
            "invalid args `query` for command `workspace_db_select`: invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace tavorin::workspace_db
