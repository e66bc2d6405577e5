// A relocation through the real program: apply in one process, then start a new
// one (what the relaunch does) and find the data at the new location.
#include <gtest/gtest.h>

#include "storage/storage_test_support.h"
#include "testing/cpp/headless_process.h"

namespace tavorin::storage {
namespace {

using namespace test;

TEST(StorageRelocationHeadless, AppliedLocationsTakeEffectAtTheNextStart) {
  tavorin::testing::ensure_sqlite_extensions();
  auto home = tavorin::testing::make_private_home("relocation");
  fs::path c = home.config / "app.tavorin.desktop";
  fs::path w = home.root / "Work";
  {
    tavorin::testing::HeadlessProcess first(home, {{"TAVORIN_HEADLESS_PICK_FOLDER", w.string()}});
    EXPECT_EQ(first.call("pick_workspace_directory"), (Json{{"ok", true}, {"value", w.string()}}));
    auto wrote = first.call("workspace_db_execute",
                            {{"query", "INSERT INTO workspace_settings(key, value) VALUES ($1, $2)"},
                             {"bindValues", {"moved", "yes"}}});
    ASSERT_EQ(wrote["ok"], true) << wrote.dump();
    auto applied = first.call("apply_storage_config", {{"workspaceMode", "custom"}, {"workspaceDirectory", w}});
    ASSERT_EQ(applied["ok"], true) << applied.dump();
    EXPECT_EQ(applied["value"]["requiresRestart"], true);
    EXPECT_FALSE(fs::exists(fs::symlink_status(c / "active-workspace"))) << "the link moved before the relaunch";
    EXPECT_EQ(first.finish(), 0);
  }
  EXPECT_EQ(integrity_of(w / "tavorin.db"), "ok");
  EXPECT_TRUE(fs::exists(w / "tavorin_files.db"));

  tavorin::testing::HeadlessProcess second(home);
  auto config = second.call("get_storage_config");
  ASSERT_EQ(config["ok"], true) << config.dump();
  EXPECT_EQ(config["value"]["workspaceRoot"], w.string());
  EXPECT_EQ(config["value"]["workspaceDbPath"], (c / "active-workspace/tavorin.db").string());
  EXPECT_EQ(fs::read_symlink(c / "active-workspace"), w);
  auto row = second.call("workspace_db_select", {{"query", "SELECT value FROM workspace_settings WHERE key = 'moved'"}});
  EXPECT_EQ(row, (Json{{"ok", true}, {"value", {{{"value", "yes"}}}}}));
  auto preview = second.call("get_uninstall_preview");
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  EXPECT_EQ(preview["value"]["customLocations"][0]["path"], w.string());
  EXPECT_EQ(second.finish(), 0);
  fs::remove_all(home.root);
}

}  // namespace
}  // namespace tavorin::storage
