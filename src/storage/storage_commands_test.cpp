/*
 * Tests the storage commands on real folders and SQLite files in a temporary tree. The first group
 * calls the functions that take a config folder; the last group goes through the dispatcher with
 * XDG_CONFIG_HOME pointed into the tree. Databases carry a marker text, so a test can tell which
 * file was copied where, and inode numbers show whether a file was replaced. Some tests set
 * process-wide state, the relocation guard and the backup hook, which has to be reset or cleared
 * so that it does not reach the next case.
 */
#include "storage/storage_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <future>
#include <thread>

#include "storage/database_relocation.h"
#include "storage/storage_test_support.h"
#include "testing/cpp/test_app.h"

namespace tavorin::storage {
namespace {

using namespace test;

// An absent folder leaves that part at its default, so the result differs from StorageConfig{}
// only in what was passed.
StorageConfig config_with(std::optional<std::string> workspace, std::optional<std::string> files) {
  StorageConfig config;
  if (workspace) config.workspace = {WorkspaceMode::kCustom, workspace};
  if (files) config.files_database = {FilesDatabaseMode::kCustom, files};
  return config;
}

// Gives the error text or a fixed word, so one string comparison covers both outcomes and a
// mismatch prints the real error.
std::string error_or(const Result<Json>& r, const std::string& otherwise = "ok") { return r ? otherwise : r.error(); }

class StorageCommands : public StorageFixture {
 protected:
  // Only builds the path; the folder is not created, which leaves that to the command under test.
  std::string at(const std::string& name) const { return (root.path() / name).string(); }
  // Reads storage.json again from disk, so the tests compare what was really saved.
  Result<StorageConfig> saved() const { return load_storage_config(c); }
  bool has_storage_json() const { return fs::exists(c / "storage.json"); }
};

TEST_F(StorageCommands, FreshInstallAnswersDefaultsAndWritesNothing) {
  auto r = storage_config_response(c);
  ASSERT_TRUE(r) << r.error();
  std::vector<std::string> keys;
  // The keys are collected in the order of the answer and compared as a list, so a changed order
  // fails as well as a missing key.
  for (auto& [key, value] : r->items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"workspaceRoot", "workspaceDbPath", "filesDbPath", "workspaceDbConnection",
                                            "filesDbConnection", "workspaceMode", "filesDatabaseMode", "workspaceDb",
                                            "filesDb", "installWizardCompleted", "installWizardLastCompletedStep",
                                            "legacyAssetsMigrated"}));
  EXPECT_EQ((*r)["workspaceRoot"], d.string());
  EXPECT_EQ((*r)["filesDbPath"], (d / "tavorin_files.db").string());
  EXPECT_EQ((*r)["workspaceMode"], "default");
  EXPECT_EQ((*r)["installWizardCompleted"], false);
  EXPECT_EQ((*r)["installWizardLastCompletedStep"], "welcome");
  EXPECT_EQ((*r)["legacyAssetsMigrated"], false);
  // Reading the locations creates the missing data folder, yet must not create storage.json.
  EXPECT_TRUE(fs::is_directory(d));
  EXPECT_FALSE(has_storage_json());
}

TEST_F(StorageCommands, PreviewRefusalsAndWarnings) {
  struct Case {
    const char* name;
    StorageConfig stored;
    StorageChangeArgs args;
    // An empty string would mean a valid preview without warnings.
    std::string expected;  // the error, or the warnings joined by "|"
  };
  const std::string onedrive = at("me/OneDrive/Plans");
  // With the argument "default" alone, the files mode and folder are absent and the stored ones
  // stay: custom mode with no folder. The preview must refuse that stored state, although the
  // request says nothing about files.
  StorageConfig files_custom_without_folder;
  files_custom_without_folder.files_database.mode = FilesDatabaseMode::kCustom;
  const std::vector<Case> cases = {
      {"custom without folder", {}, {"custom"}, kWorkspaceDirRequired},
      {"files custom without folder", {}, {"default", {}, "custom"}, kFilesDirRequired},
      {"stored files custom without folder", files_custom_without_folder, {"default"}, kFilesDirRequired},
      {"relative folder", {}, {"custom", "notes/work"}, kDirectoryNotAbsolute},
      {"system word in any case", {}, {"custom", at("WinDows/x")}, kDirectoryNotAllowed},
      {"files folder checked too", {}, {"default", {}, "custom", at("SystemNotes")}, kDirectoryNotAllowed},
      {"cloud folder",
       {},
       {"custom", onedrive},
       "This folder looks like a cloud-sync location (onedrive). Synced folders can corrupt SQLite databases."},
  };
  for (const auto& c_ : cases) {
    // Each case starts without a config folder, so no storage.json or link from the case before
    // can affect it.
    fs::remove_all(c);
    // A case with the default config runs without any storage.json, as on a fresh install.
    if (c_.stored != StorageConfig{}) {
      ASSERT_TRUE(save_storage_config(c, c_.stored));
    }
    std::string before = has_storage_json() ? read_text(c / "storage.json") : "<none>";
    auto r = preview_storage_change_in(c, c_.args);
    std::string got = r ? "" : r.error();
    if (r)
      for (size_t i = 0; i < (*r)["warnings"].size(); ++i)
        got += (i ? "|" : "") + (*r)["warnings"][i].get<std::string>();
    EXPECT_EQ(got, c_.expected) << c_.name;
    EXPECT_EQ(has_storage_json() ? read_text(c / "storage.json") : "<none>", before) << c_.name;
  }
  auto r = preview_storage_change_in(c, {"custom", onedrive});
  ASSERT_TRUE(r);
  // The warnings are taken from the answer itself because the table above already checked their
  // text; this compares the other fields and shows that there are no more.
  EXPECT_EQ(*r, (Json{{"valid", true},
                      {"warnings", (*r)["warnings"]},
                      {"resolvedWorkspaceRoot", onedrive},
                      {"resolvedFilesDbPath", onedrive + "/tavorin_files.db"}}));
  EXPECT_TRUE(fs::is_directory(onedrive));
  // symlink_status does not follow the link, so even a dangling link would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(c / "active-workspace"))) << "the preview changed the live link";
  EXPECT_FALSE(fs::exists(onedrive + "/tavorin.db"));
}

// Each case starts from `stored`, with the workspace database marked "ws" and
// the files database "fs" where they currently are, and applies `args`.
TEST_F(StorageCommands, ApplyCopiesExactlyTheDatabasesWhoseFolderChanges) {
  struct Case {
    const char* name;
    StorageConfig stored;
    StorageChangeArgs args;
    StorageConfig expected;
  };
  // With the stored config at Work and Files and the argument "default", the workspace moves to
  // the default folder while the files database stays in Files: one copy, one unchanged inode, and
  // writes closed.
  const std::string w = at("Work"), e = at("Plans"), f = at("Files");
  const std::vector<Case> cases = {
      {"default to custom; files follow", {}, {"custom", w}, config_with(w, {})},
      {"custom to custom", config_with(w, {}), {"custom", e}, config_with(e, {})},
      {"same workspace, own files folder", config_with(w, {}), {"custom", w, "custom", f}, config_with(w, f)},
      {"back to default, stored files folder stays", config_with(w, f), {"default"}, config_with({}, f)},
      {"files back to the workspace",
       config_with(w, f),
       {"custom", w, "same-as-workspace"},
       [&] {
         // Going back to the workspace changes only the mode; the files folder stays stored
         // because no new one was passed.
         auto x = config_with(w, f);
         x.files_database.mode = FilesDatabaseMode::kSameAsWorkspace;
         return x;
       }()},
      {"mode other than exactly custom means default",
       config_with(w, {}),
       {"Custom", w},
       [&] {
         StorageConfig x;
         x.workspace.custom_directory = w;  // stored as passed, unused in default mode
         return x;
       }()},
      {"the configuration in force", config_with(w, {}), {"custom", w}, config_with(w, {})},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(root.path());
    fs::create_directories(root.path());
    // The guard belongs to the process, so a relocation committed by the previous case would still
    // count as pending here.
    testing_hooks::reset_relocation_guard();
    if (k.stored != StorageConfig{}) {
      ASSERT_TRUE(save_storage_config(c, k.stored));
    }
    // Resolved before the apply, to learn where the databases are now; the markers go into exactly
    // those files.
    auto current = resolve_storage_paths(c, k.stored, LinkHandling::kLeave);
    ASSERT_TRUE(current) << current.error();
    fs::path ws_from = fs::path(current->workspace_root) / "tavorin.db", fs_from = current->files_db_path;
    make_marked_db(ws_from, "ws");
    make_marked_db(fs_from, "fs");
    // A copy is a new file renamed into place and gets another inode, so an equal number later
    // shows that the file was left alone. The marker alone could not tell, as a copy carries the
    // same text.
    ino_t ws_inode = inode_of(ws_from), fs_inode = inode_of(fs_from);

    auto r = apply_storage_config_in(c, k.args);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, (Json{{"requiresRestart", true}, {"message", kStorageSavedMessage}}));
    auto now = saved();
    ASSERT_TRUE(now);
    EXPECT_EQ(*now, k.expected);

    // The destinations are worked out from the expected config rather than the saved one, so a
    // wrong save cannot hide a wrong copy.
    auto next = resolve_storage_paths(c, k.expected, LinkHandling::kLeave);
    ASSERT_TRUE(next);
    fs::path ws_to = fs::path(next->workspace_root) / "tavorin.db", fs_to = next->files_db_path;
    EXPECT_EQ(marker_of(ws_to), "ws");
    EXPECT_EQ(marker_of(fs_to), "fs");
    EXPECT_EQ(marker_of(ws_from), "ws") << "the source was changed";
    if (ws_to == ws_from) {
      EXPECT_EQ(inode_of(ws_to), ws_inode) << "an unmoved workspace database was copied";
    }
    if (fs_to == fs_from) {
      EXPECT_EQ(inode_of(fs_to), fs_inode) << "an unmoved files database was copied";
    }
    // One moved database is enough to close writes. When the configuration in force is applied
    // again, both paths match and writes stay open.
    EXPECT_EQ(relocation_pending(), ws_to != ws_from || fs_to != fs_from);
  }
}

// The copy overwrites an older database in the chosen folder. No files database is made here, and
// the apply still succeeds.
TEST_F(StorageCommands, ApplyReplacesADatabaseAlreadyAtTheDestination) {
  make_marked_db(d / "tavorin.db", "current");
  make_marked_db(root.path() / "Work/tavorin.db", "older");
  ASSERT_TRUE(apply_storage_config_in(c, {"custom", at("Work")}));
  EXPECT_EQ(marker_of(root.path() / "Work/tavorin.db"), "current");
}

TEST_F(StorageCommands, ResetCopiesBackAndKeepsWizardFields) {
  StorageConfig stored = config_with(at("Work"), at("Files"));
  // A version other than the default shows that a reset does not carry it over: the expected
  // config below has the default version.
  stored.version = 7;
  stored.install_wizard = {true, "complete"};
  stored.legacy_assets_migrated = true;
  ASSERT_TRUE(save_storage_config(c, stored));
  make_marked_db(root.path() / "Work/tavorin.db", "ws");
  make_marked_db(root.path() / "Files/tavorin_files.db", "fs");
  auto r = reset_storage_to_default_in(c);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, (Json{{"requiresRestart", true}, {"message", kStorageResetMessage}}));
  StorageConfig expected;
  expected.install_wizard = stored.install_wizard;
  expected.legacy_assets_migrated = true;
  EXPECT_EQ(*saved(), expected);
  EXPECT_EQ(marker_of(d / "tavorin.db"), "ws");
  EXPECT_EQ(marker_of(d / "tavorin_files.db"), "fs");
  // The reset copies and does not move, so the database in the old folder stays as it was.
  EXPECT_EQ(marker_of(root.path() / "Work/tavorin.db"), "ws");
}

TEST_F(StorageCommands, FailedCopySavesNothingAndKeepsWritesOpen) {
  // 4096 bytes of "x" lack the header of an SQLite file, so the copy fails with SQLite's own
  // message and the save is not reached.
  write_text(d / "tavorin.db", std::string(4096, 'x'));
  auto r = apply_storage_config_in(c, {"custom", at("Work")});
  EXPECT_EQ(error_or(r), "Could not copy " + (d / "tavorin.db").string() + ": file is not a database");
  EXPECT_FALSE(has_storage_json());
  EXPECT_TRUE(check_database_writes_allowed());
}

// Writes between the copy and the relaunch used to land in the old database
// only, and were gone after the restart.
TEST_F(StorageCommands, WritesAreRefusedFromTheCopyUntilTheRelaunch) {
  make_marked_db(d / "tavorin.db", "ws");
  // Static, so that the hook can use it without a capture.
  static std::string during_copy;
  testing_hooks::before_database_backup = [](const std::string&) {
    auto allowed = check_database_writes_allowed();
    during_copy = allowed ? "allowed" : allowed.error();
  };
  auto r = apply_storage_config_in(c, {"custom", at("Work")});
  // Cleared before the first ASSERT, which would leave the test early and let the hook run in
  // later tests.
  testing_hooks::before_database_backup = nullptr;
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(during_copy, kStorageRelocating);
  // The error differs by phase: kStorageRelocating while the copy runs, kStorageRelocated once the
  // save has succeeded.
  auto permit = permit_database_write();
  ASSERT_FALSE(permit);
  EXPECT_EQ(permit.error(), kStorageRelocated);
}

TEST_F(StorageCommands, AChangeThatKeepsTheProcessDatabasesKeepsWritesOpen) {
  auto paths = resolve_storage_paths(c, StorageConfig{}, LinkHandling::kLeave);
  ASSERT_TRUE(paths);
  // Makes the default locations the ones this process holds, so applying "default" leads to the
  // databases already in use.
  testing_hooks::replace_held_storage_paths(*paths);
  ASSERT_TRUE(apply_storage_config_in(c, {"default"}));
  EXPECT_TRUE(check_database_writes_allowed());
}

// A change of another field that loaded storage.json before a relocation's save
// used to write the old locations back, undoing a relocation answered as saved.
TEST_F(StorageCommands, ConcurrentChangeCannotUndoARelocation) {
  make_marked_db(d / "tavorin.db", "ws");
  // Static pointers give the captureless hook access to the locals of this test. They are valid
  // only while it runs, so the hook must be cleared before it ends.
  static fs::path* config_dir;
  static std::future<Result<StorageConfig>>* other;
  fs::path dir = c;
  std::future<Result<StorageConfig>> pending;
  config_dir = &dir;
  other = &pending;
  // Starts the other change in the middle of the relocation, on its own thread because it has to
  // wait for the lock that the apply holds. Assigning over a future from std::async waits for its
  // task, so the hook should run just once here.
  testing_hooks::before_database_backup = [](const std::string&) {
    *other = std::async(std::launch::async, [] {
      return update_storage_config(*config_dir, [](StorageConfig& x) {
        x.legacy_assets_migrated = true;
        return ok_status();
      });
    });
    // Gives the other change time to load storage.json if no lock stops it. The wait is bounded
    // because that change cannot finish before the apply returns, and the apply is waiting here.
    other->wait_for(std::chrono::milliseconds(200));
  };
  auto r = apply_storage_config_in(c, {"custom", at("Work")});
  testing_hooks::before_database_backup = nullptr;
  ASSERT_TRUE(r) << r.error();
  // Called only after the apply has returned and released the lock; waiting for the result any
  // earlier would block.
  ASSERT_TRUE(pending.get());
  auto now = saved();
  ASSERT_TRUE(now);
  // Both changes must survive: the second one loads the config after the relocation was saved and
  // alters only its own field.
  EXPECT_EQ(now->workspace.mode, WorkspaceMode::kCustom);
  EXPECT_TRUE(now->legacy_assets_migrated);
}

// Through the real dispatcher, with the app config folder taken from XDG.
class StorageCommandsDispatch : public StorageCommands {
 protected:
  // The app member is built before this runs. Setting the variable now still works, since each
  // command resolves the config folder anew.
  void SetUp() override {
    StorageCommands::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    old_xdg_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
  }
  // A variable that was not set is removed again rather than set to an empty text, so later tests
  // see the environment as it was.
  void TearDown() override {
    if (old_xdg_)
      ::setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    StorageCommands::TearDown();
  }
  // Puts the outcome in front of the body, so a single comparison checks both: "ok null" is a
  // success that answers null.
  std::string call(const std::string& name, Json args = Json::object()) {
    auto reply = tavorin::testing::invoke(app.app, name, std::move(args));
    if (!reply) return "<unknown command>";
    return (reply->ok ? "ok " : "error ") + reply->body;
  }
  tavorin::testing::TestApp app;

 private:
  std::optional<std::string> old_xdg_;
};

// The first check compares the whole file text, which fixes key order, indentation, nulls for
// absent folders and the missing final newline.
TEST_F(StorageCommandsDispatch, WizardProgressAndLegacyFlag) {
  EXPECT_EQ(call("set_install_wizard_progress", {{"completed", false}, {"lastCompletedStep", "storage"}}), "ok null");
  EXPECT_EQ(
      read_text(c / "storage.json"),
      "{\n  \"version\": 1,\n  \"workspace\": {\n    \"mode\": \"default\",\n    \"customDirectory\": null\n  },\n"
      "  \"filesDatabase\": {\n    \"mode\": \"same-as-workspace\",\n    \"customDirectory\": null\n  },\n"
      "  \"installWizard\": {\n    \"completed\": false,\n    \"lastCompletedStep\": \"storage\"\n  },\n"
      "  \"legacyAssetsMigrated\": false\n}");

  // A file with only a version is valid and the other fields take their defaults. Updates must
  // keep the 7, while the reset at the end brings it back to 1.
  write_text(c / "storage.json", R"({"version": 7})");
  EXPECT_EQ(call("set_install_wizard_progress", {{"completed", true}, {"lastCompletedStep", "any text at all"}}),
            "ok null");
  EXPECT_EQ(call("mark_legacy_assets_migrated"), "ok null");
  // The second call finds the flag already set and must answer the same.
  EXPECT_EQ(call("mark_legacy_assets_migrated"), "ok null");
  auto now = saved();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->version, 7u);
  EXPECT_EQ(now->install_wizard, (InstallWizardState{true, "any text at all"}));
  EXPECT_TRUE(now->legacy_assets_migrated);
  EXPECT_EQ(call("reset_storage_to_default").substr(0, 3), "ok ");
  EXPECT_EQ(saved()->version, 1u);
}

TEST_F(StorageCommandsDispatch, ArgumentsAndErrorsReachThePage) {
  EXPECT_EQ(call("apply_storage_config"),
            "error invalid args `workspaceMode` for command `apply_storage_config`: command apply_storage_config "
            "missing required key workspaceMode");
  EXPECT_EQ(call("set_install_wizard_progress", {{"completed", "yes"}, {"lastCompletedStep", "x"}}),
            "error invalid args `completed` for command `set_install_wizard_progress`: invalid type: string "
            "\"yes\", expected a boolean");
  // An explicit null counts as an absent folder, so the answer is the missing folder error and not
  // one about the argument's type.
  EXPECT_EQ(call("preview_storage_change", {{"workspaceMode", "custom"}, {"workspaceDirectory", nullptr}}),
            std::string("error ") + kWorkspaceDirRequired);
  // A lone brace is JSON that ends too early. Only the first 43 characters are compared, up to
  // "EOF w", which leaves the rest of the parser's message open.
  write_text(c / "storage.json", "{");
  EXPECT_EQ(call("get_database_connections").substr(0, 43), "error Could not parse storage config: EOF w");
  fs::remove(c / "storage.json");
  // With the broken file gone both names answer from the defaults, and the two replies must be
  // identical.
  EXPECT_EQ(call("get_database_connections"), call("get_storage_config"));
}

}  // namespace
}  // namespace tavorin::storage
