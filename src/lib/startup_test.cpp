// Start-up through the real headless runner: a fatal start-up failure prints its
// sentence and ends with status 101; a normal end is status 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/single_instance.h"
#include "testing/cpp/headless_process.h"

namespace tavorin::lib {
namespace {

TEST(Startup, AMissingVectorExtensionStopsTheStart) {
  auto home = testing::make_private_home("startup");
  testing::HeadlessProcess app(home, {{"TAVORIN_SQLITE_VEC", "/nonexistent/vec0.so"}});
  EXPECT_EQ(app.finish(), 101);
  EXPECT_EQ(app.stderr_text(), "Could not register sqlite-vec extension (sqlite rc=1)\n");
}

TEST(Startup, ServesCommandsAndEndsWithStatusZero) {
  auto home = testing::make_private_home("startup");
  testing::HeadlessProcess app(home);
  auto reply = app.call("probe_accelerator");
  EXPECT_TRUE(reply["ok"].get<bool>()) << reply.dump();
  auto unknown = app.call("get_google_search_trends_x");
  EXPECT_EQ(unknown["error"], "Command get_google_search_trends_x not found");
  EXPECT_EQ(app.finish(), 0);
}

TEST(Startup, ExitAppAnswersThenEndsWithStatusZero) {
  auto home = testing::make_private_home("startup");
  testing::HeadlessProcess app(home);
  auto reply = app.call("exit_app");
  EXPECT_TRUE(reply["ok"].get<bool>());
  EXPECT_TRUE(reply["value"].is_null());
  EXPECT_EQ(app.finish(), 0);
}

// The runner took no instance lock: a second one on the same profile wrote
// beside the first (while the first relocated the workspace, acknowledged
// inserts of the second were gone after the restart).
TEST(Startup, ASecondProcessOnTheProfileIsRefusedWithASentence) {
  auto home = testing::make_private_home("startup-in-use");
  testing::HeadlessProcess first(home);
  ASSERT_EQ(first.call("probe_accelerator")["ok"], true);
  testing::HeadlessProcess second(home);
  EXPECT_EQ(second.finish(), 101);
  EXPECT_EQ(second.stderr_text(), std::string(kProfileInUse) + "\n");
  EXPECT_EQ(first.call("workspace_db_select", {{"query", "SELECT 1 AS one"}}),
            (Json{{"ok", true}, {"value", {{{"one", 1}}}}}));
  EXPECT_EQ(first.finish(), 0);
  testing::HeadlessProcess after(home);
  EXPECT_EQ(after.call("probe_accelerator")["ok"], true);
  EXPECT_EQ(after.finish(), 0);
  std::filesystem::remove_all(home.root);
}

}  // namespace
}  // namespace tavorin::lib
