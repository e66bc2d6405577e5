// A relocation through the real program: apply in one process, then start a new
// one (what the relaunch does) and find the data at the new location.
#include <gtest/gtest.h>

#include <fstream>

#include "storage/stale_temporaries.h"
#include "storage/storage_test_support.h"
#include "testing/cpp/headless_process.h"

namespace tavorin::storage {
namespace {

using namespace test;

// The row is written in the default workspace before the relocation, so the second process can
// find it only if the database contents were carried over.
TEST(StorageRelocationHeadless, AppliedLocationsTakeEffectAtTheNextStart) {
  tavorin::testing::ensure_sqlite_extensions();
  auto home = tavorin::testing::make_private_home("relocation");
  fs::path c = home.config / "app.tavorin.desktop";
  fs::path w = home.root / "Work";
  {
    // The variable answers the folder picker, so no dialog is needed. The folder need not exist
    // yet: the test never creates it.
    tavorin::testing::HeadlessProcess first(home, {{"TAVORIN_HEADLESS_PICK_FOLDER", w.string()}});
    EXPECT_EQ(first.call("pick_workspace_directory"), (Json{{"ok", true}, {"value", w.string()}}));
    auto wrote = first.call(
        "workspace_db_execute",
        {{"query", "INSERT INTO workspace_settings(key, value) VALUES ($1, $2)"}, {"bindValues", {"moved", "yes"}}});
    ASSERT_EQ(wrote["ok"], true) << wrote.dump();
    auto applied = first.call("apply_storage_config", {{"workspaceMode", "custom"}, {"workspaceDirectory", w}});
    ASSERT_EQ(applied["ok"], true) << applied.dump();
    EXPECT_EQ(applied["value"]["requiresRestart"], true);
    // symlink_status looks at the link itself; plain exists would also answer false for a link
    // whose target is missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(c / "active-workspace"))) << "the link moved before the relaunch";
    EXPECT_EQ(first.finish(), 0);
  }
  // Checked between the two processes, so the copies found here are the work of the first one
  // alone.
  EXPECT_EQ(integrity_of(w / "tavorin.db"), "ok");
  EXPECT_TRUE(fs::exists(w / "tavorin_files.db"));

  // Same home but no picker variable: the new location has to come from what the first process
  // left on disk.
  tavorin::testing::HeadlessProcess second(home);
  auto config = second.call("get_storage_config");
  ASSERT_EQ(config["ok"], true) << config.dump();
  EXPECT_EQ(config["value"]["workspaceRoot"], w.string());
  // The root is reported as the real folder, but the database path runs through the
  // active-workspace link, so the link's target is checked as well.
  EXPECT_EQ(config["value"]["workspaceDbPath"], (c / "active-workspace/tavorin.db").string());
  EXPECT_EQ(fs::read_symlink(c / "active-workspace"), w);
  auto row =
      second.call("workspace_db_select", {{"query", "SELECT value FROM workspace_settings WHERE key = 'moved'"}});
  EXPECT_EQ(row, (Json{{"ok", true}, {"value", {{{"value", "yes"}}}}}));
  auto preview = second.call("get_uninstall_preview");
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  EXPECT_EQ(preview["value"]["customLocations"][0]["path"], w.string());
  EXPECT_EQ(second.finish(), 0);
  fs::remove_all(home.root);
}

// kill -9 during a save or a relocation left .storage.json.<hex>.tmp and full
// size .tavorin.db.copy-<hex> files that nothing ever removed.
TEST(StorageRelocationHeadless, LeftoversOfAKilledProcessGoAtTheNextStart) {
  tavorin::testing::ensure_sqlite_extensions();
  auto home = tavorin::testing::make_private_home("leftovers");
  fs::path c = home.config / "app.tavorin.desktop";
  fs::path workspace = c / "workspace", elsewhere = home.root / "Elsewhere";
  fs::create_directories(workspace);
  fs::create_directories(elsewhere);
  // Each name ends in sixteen lower-case hex digits, with .tmp or -journal after them in two
  // cases.
  const std::vector<fs::path> leftovers = {
      c / ".storage.json.0123456789abcdef.tmp", workspace / ".tavorin.db.copy-0123456789abcdef",
      workspace / ".tavorin.db.copy-0123456789abcdef-journal", elsewhere / ".tavorin_files.db.copy-fedcba9876543210",
      elsewhere / ".tavorin.db.copy-00112233445566ff"};
  // Near misses that must survive: no hex part, a word instead of digits, upper-case digits, and
  // ordinary user files.
  const std::vector<fs::path> kept = {c / ".storage.json.tmp", workspace / ".tavorin.db.copy-mine",
                                      workspace / ".tavorin.db.copy-0123456789ABCDEF", elsewhere / "tavorin.db",
                                      elsewhere / "notes.txt"};
  for (const auto& file : leftovers) std::ofstream(file) << "x";
  for (const auto& file : kept) std::ofstream(file) << "x";
  // Elsewhere lies outside the config folder and no configuration names it, so this note is what
  // leads the next start there.
  ASSERT_TRUE(note_relocation_destinations(c, {elsewhere}));

  tavorin::testing::HeadlessProcess app(home);
  EXPECT_EQ(app.call("probe_accelerator")["ok"], true);
  EXPECT_EQ(app.finish(), 0);
  for (const auto& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
  for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
  // The note goes too once its folders have been cleaned.
  EXPECT_FALSE(fs::exists(c / kRelocationNoteFileName));
  fs::remove_all(home.root);
}

}  // namespace
}  // namespace tavorin::storage
