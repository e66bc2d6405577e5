// workspace_db_select of one small row through the dispatcher, against the round
// trip of a trivial command through the same dispatcher (goal: at most twice it),
// and the parts of a select: opening a connection, a select on a connection whose
// schema is already loaded (the reference: SQLite's own cost), the select as the
// command runs it (on a connection left by an earlier call) and, for comparison,
// on a fresh connection, which must read and parse the whole schema first.
// The select is also taken apart: leasing a connection, the statement guard,
// SQLite's prepare alone, SQLite's prepare, bind and step without any JSON, and
// the reply's JSON text.
#include <benchmark/benchmark.h>

#include "db_migrations/migration_runner.h"
#include "lib/dispatcher.h"
#include "storage/storage_paths.h"
#include "testing/cpp/test_app.h"
#include "testing/cpp/test_database.h"
#include "workspace_db/sql_guard.h"
#include "workspace_db/workspace_connection.h"
#include "workspace_db/workspace_db_commands.h"

namespace tavorin::workspace_db {
namespace {

Result<Json> trivial(CommandCall&) { return Json(nullptr); }

// The one-row select every benchmark here runs.
constexpr const char* kSelectOne = "SELECT key, value FROM workspace_settings WHERE key = $1";

struct BenchWorkspace {
  BenchWorkspace() {
    register_sqlite_extensions();
    db_path = dir / "tavorin.db";
    (void)db_migrations::run_database_migrations(db_path, db_migrations::workspace_migrations());
    storage::StoragePaths paths;
    paths.workspace_db_path = db_path;
    storage::testing_hooks::replace_held_storage_paths(paths);
    (void)run_workspace_execute("INSERT INTO workspace_settings (key, value) VALUES ('theme', 'dark')", Json::array());
  }
  testing::TempDir dir{testing::fast_temp_base()};
  std::string db_path;
};

BenchWorkspace& workspace() {
  static BenchWorkspace w;
  return w;
}

void wait_reply(const lib::CommandIndex& index, App& app, const char* name, const Json& args) {
  std::promise<lib::CommandReply> done;
  auto future = done.get_future();
  lib::handle_invoke_with(index, app, name, args, [&](lib::CommandReply r) { done.set_value(std::move(r)); });
  benchmark::DoNotOptimize(future.get());
}

void BM_TrivialCommandRoundTrip(benchmark::State& state) {
  static const lib::CommandSpec table[] = {{"trivial_command", lib::CommandMode::kTask, &trivial}};
  lib::CommandIndex index(table);
  testing::TestApp app;
  for (auto _ : state) wait_reply(index, app.app, "trivial_command", Json::object());
}
BENCHMARK(BM_TrivialCommandRoundTrip)->UseRealTime();

void BM_WorkspaceSelectOneRow(benchmark::State& state) {
  workspace();
  static const lib::CommandSpec table[] = {{"workspace_db_select", lib::CommandMode::kBlocking, &workspace_db_select}};
  lib::CommandIndex index(table);
  testing::TestApp app;
  Json args = {{"query", kSelectOne}, {"bindValues", {"theme"}}};
  for (auto _ : state) wait_reply(index, app.app, "workspace_db_select", args);
}
BENCHMARK(BM_WorkspaceSelectOneRow)->UseRealTime();

void BM_LeaseWorkspaceConnection(benchmark::State& state) {
  workspace();
  for (auto _ : state) benchmark::DoNotOptimize(lease_workspace_database());
}
BENCHMARK(BM_LeaseWorkspaceConnection);

void BM_StatementGuard(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(check_sql_statement(kSelectOne, true));
}
BENCHMARK(BM_StatementGuard);

void BM_SqlitePrepareOnOpenConnection(benchmark::State& state) {
  workspace();
  auto db = open_workspace_database();
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db->handle(), kSelectOne, -1, &stmt, nullptr);
    sqlite3_finalize(stmt);
  }
}
BENCHMARK(BM_SqlitePrepareOnOpenConnection);

// SQLite's whole read, the file's locks and checks included, with no JSON.
void BM_SqliteReadOnOpenConnection(benchmark::State& state) {
  workspace();
  auto db = open_workspace_database();
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db->handle(), kSelectOne, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "theme", -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(stmt, 1));
    sqlite3_finalize(stmt);
  }
}
BENCHMARK(BM_SqliteReadOnOpenConnection);

void BM_SelectReplyText(benchmark::State& state) {
  workspace();
  auto rows = run_workspace_select(kSelectOne, Json::array({"theme"}));
  for (auto _ : state) benchmark::DoNotOptimize(lib::value_reply(*rows, lib::ReplyForm::kText));
}
BENCHMARK(BM_SelectReplyText);

void BM_OpenWorkspaceConnection(benchmark::State& state) {
  workspace();
  for (auto _ : state) benchmark::DoNotOptimize(open_workspace_database());
}
BENCHMARK(BM_OpenWorkspaceConnection);

void BM_SelectOnOpenConnection(benchmark::State& state) {
  workspace();
  auto db = open_workspace_database();
  for (auto _ : state) benchmark::DoNotOptimize(run_workspace_select(*db, kSelectOne, Json::array({"theme"})));
}
BENCHMARK(BM_SelectOnOpenConnection);

void BM_OpenAndSelectWithoutDispatcher(benchmark::State& state) {
  workspace();
  for (auto _ : state) benchmark::DoNotOptimize(run_workspace_select(kSelectOne, Json::array({"theme"})));
}
BENCHMARK(BM_OpenAndSelectWithoutDispatcher)->UseRealTime();

void BM_SelectOnFreshConnection(benchmark::State& state) {
  workspace();
  for (auto _ : state) {
    auto db = open_workspace_database();
    benchmark::DoNotOptimize(run_workspace_select(*db, kSelectOne, Json::array({"theme"})));
  }
}
BENCHMARK(BM_SelectOnFreshConnection)->UseRealTime();

}  // namespace
}  // namespace tavorin::workspace_db
