// The bounds of the workspace commands through the real runner: what used to
// disable or block the whole process now answers a sentence, and the next call
// is served as before.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/cpp/headless_process.h"
#include "workspace_db/sql_guard.h"
#include "workspace_db/workspace_db_commands.h"

namespace tavorin::workspace_db {
namespace {

const Json kOne = {{"ok", true}, {"value", {{{"one", 1}}}}};

TEST(WorkspaceDbHeadless, AProcessWidePragmaIsRefusedAndLaterCallsStillWork) {
  auto home = testing::make_private_home("workspace-pragma");
  testing::HeadlessProcess headless(home);
  EXPECT_EQ(headless.call("workspace_db_execute", {{"query", "PRAGMA hard_heap_limit=1"}}),
            (Json{{"ok", false}, {"error", kStatementNotAllowed}}));
  EXPECT_EQ(headless.call("workspace_db_select", {{"query", "SELECT 1 AS one"}}), kOne);
  EXPECT_EQ(headless.call("workspace_db_execute",
                          {{"query", "INSERT INTO workspace_settings (key, value) VALUES ('k', 'v')"}})["ok"],
            true);
  EXPECT_EQ(headless.call("delete_file_assets_for_project", {{"projectId", "p"}}), (Json{{"ok", true}, {"value", 0}}));
  EXPECT_EQ(headless.finish(), 0);
  std::filesystem::remove_all(home.root);
}

// Takes the real time limit (30 s): the endless query answered nothing, ever.
TEST(WorkspaceDbHeadless, AnEndlessQueryAnswersAtTheTimeLimitAndTheNextCallWorks) {
  auto home = testing::make_private_home("workspace-endless");
  testing::HeadlessProcess headless(home);
  EXPECT_EQ(headless.call(
                "workspace_db_select",
                {{"query", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"}}),
            (Json{{"ok", false}, {"error", kQueryTimedOut}}));
  EXPECT_EQ(headless.call("workspace_db_select", {{"query", "SELECT 1 AS one"}}), kOne);
  EXPECT_EQ(headless.finish(), 0);
  std::filesystem::remove_all(home.root);
}

}  // namespace
}  // namespace tavorin::workspace_db
