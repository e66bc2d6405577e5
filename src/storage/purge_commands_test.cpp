/*
 * Runs the purge on real folders below a temporary root and judges it by what is left on disk as
 * well as by its answer. The table test lists the tree before and after each case and compares the
 * difference with the expected set, so a deletion too many fails just as one too few does. The
 * other tests check exact error sentences, a deletion that the system denies, and the commands as
 * invoked through the dispatcher with a redirected config folder.
 */
#include "storage/purge_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "storage/storage_test_support.h"
#include "testing/cpp/test_app.h"
#include "testing/cpp/unprivileged_run.h"

namespace tavorin::storage {
namespace {

using namespace test;

// Every path below `dir` (links listed, never followed), relative to it.
std::set<std::string> tree(const fs::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  // When the folder cannot be opened, the constructor sets ec and yields the end iterator, so the
  // set stays empty.
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it)
    out.insert(it->path().lexically_relative(dir).string());
  return out;
}

// Folds a result into one string, so that a single comparison covers success and failure: "W-C"
// means that the workspace database and the config lost something and the files database did not,
// while a failure gives its sentence.
std::string outcome(const Result<PurgeResult>& r) {
  if (!r) return r.error();
  return std::string(r->deleted_workspace_db ? "W" : "-") + (r->deleted_files_db ? "F" : "-") +
         (r->deleted_app_config ? "C" : "-");
}

class Purge : public StorageFixture {};

// Each case lays out the folders under the temporary root, purges with the
// flags, and lists what must be gone afterwards; everything else must remain.
TEST_F(Purge, RemovesExactlyWhatItMayAndNothingElse) {
  // The request is filled in the order workspace, files, config, and omitted flags stay false:
  // {true} asks for the workspace database alone, {false, true} for the files database alone.
  struct Case {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& c)> lay_out;
    PurgeRequest request;
    std::string expected;           // "WFC" flags, or the error
    std::set<std::string> removed;  // relative to the root
  };
  // Must spell c relative to the root, since the removed sets are compared with paths of that
  // form.
  const std::string cfg = "config/app.tavorin.desktop";
  // The files database gets no -shm companion, so the "everything" case also shows that an absent
  // companion does not spoil a purge.
  auto full_default = [](const fs::path&, const fs::path& c) {
    for (auto name : {"tavorin.db", "tavorin.db-wal", "tavorin.db-shm", "tavorin_files.db", "tavorin_files.db-wal"})
      write_text(c / "workspace" / name, "x");
    write_text(c / "storage.json", "{}");
  };
  const std::vector<Case> cases = {
      {"nothing requested", full_default, {}, "---", {}},
      {"workspace bundle",
       full_default,
       {true},
       "W--",
       {cfg + "/workspace/tavorin.db", cfg + "/workspace/tavorin.db-wal", cfg + "/workspace/tavorin.db-shm"}},
      {"only the journal left",
       [](const fs::path&, const fs::path& c) { write_text(c / "workspace/tavorin.db-wal", "x"); },
       {true},
       "W--",
       {cfg + "/workspace/tavorin.db-wal"}},
      {"app config keeps a folder that still holds the files database",
       full_default,
       {true, false, true},
       "W-C",
       {cfg + "/workspace/tavorin.db", cfg + "/workspace/tavorin.db-wal", cfg + "/workspace/tavorin.db-shm",
        cfg + "/storage.json"}},
      {"everything",
       full_default,
       {true, true, true},
       "WFC",
       {cfg + "/workspace", cfg + "/workspace/tavorin.db", cfg + "/workspace/tavorin.db-wal",
        cfg + "/workspace/tavorin.db-shm", cfg + "/workspace/tavorin_files.db", cfg + "/workspace/tavorin_files.db-wal",
        cfg + "/storage.json"}},
      {"a custom workspace outside loses only its link",
       [](const fs::path& root, const fs::path& c) {
         // The database lies behind a link that resolves, so the link goes and the Work folder
         // must stay with its content.
         write_text(root / "Work/tavorin.db", "x");
         fs::create_directories(c);
         fs::create_directory_symlink(root / "Work", c / "active-workspace");
       },
       {false, false, true},
       "--C",
       {cfg + "/active-workspace"}},
      // A real folder there (a workspace chosen inside the app config folder) used
      // to be deleted with its databases.
      {"a real active-workspace folder survives",
       [](const fs::path&, const fs::path& c) { write_text(c / "active-workspace/tavorin.db", "x"); },
       {true, true, true},
       "---",
       {}},
      {"a dangling link stays",
       [](const fs::path& root, const fs::path& c) {
         // Nothing creates "gone", so the stat that follows the link fails and the link is kept.
         fs::create_directories(c);
         fs::create_directory_symlink(root / "gone", c / "active-workspace");
       },
       {false, false, true},
       "---",
       {}},
      // A linked default folder used to lead the purge to the folder it named.
      {"a linked default folder is refused",
       [](const fs::path& root, const fs::path& c) {
         // The target holds a database of the expected name, so a purge that followed the link
         // would show up as a missing file.
         write_text(root / "elsewhere/tavorin.db", "x");
         fs::create_directories(c);
         fs::create_directory_symlink(root / "elsewhere", c / "workspace");
       },
       {true},
       std::string(kRefusingOutsideDefault) + "",
       {}},
      {"a linked default folder is not removed as config either",
       [](const fs::path& root, const fs::path& c) {
         // No database is requested, so open_default_workspace is not reached and there is no
         // refusal; delete_app_config simply skips an entry that is not a real folder.
         fs::create_directories(root / "elsewhere");
         fs::create_directories(c);
         fs::create_directory_symlink(root / "elsewhere", c / "workspace");
       },
       {false, false, true},
       "---",
       {}},
      // A folder named like the database used to be deleted with its content.
      {"a folder named like the database stays",
       [](const fs::path&, const fs::path& c) { write_text(c / "workspace/tavorin.db/inside", "x"); },
       {true, false, true},
       "---",
       {}},
      {"a database name that is a link loses the link only",
       [](const fs::path& root, const fs::path& c) {
         // Unlinking acts on the name, so "precious" must still be listed afterwards.
         write_text(root / "precious", "x");
         fs::create_directories(c / "workspace");
         fs::create_symlink(root / "precious", c / "workspace/tavorin_files.db");
       },
       {false, true},
       "-F-",
       {cfg + "/workspace/tavorin_files.db"}},
      {"an unreadable storage.json deletes nothing",
       [](const fs::path&, const fs::path& c) {
         // Every flag is set and a database is present, so any deletion ahead of the config check
         // would be noticed.
         write_text(c / "storage.json", "not json");
         write_text(c / "workspace/tavorin.db", "x");
       },
       {true, true, true},
       "Could not parse storage config: ",
       {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The cases share one fixture, so each starts from an empty root; leftovers would otherwise
    // change the next answer.
    fs::remove_all(root.path());
    fs::create_directories(root.path());
    k.lay_out(root.path(), c);
    auto before = tree(root.path());
    auto r = purge_default_storage(c, k.request);
    std::string got = outcome(r);
    // Searching backwards from position 0 is a prefix test, and it is applied to failures only, so
    // the flag strings must match in full.
    if (!r && got.rfind(k.expected, 0) == 0) got = k.expected;  // sentences that end in a path or a cause
    EXPECT_EQ(got, k.expected);
    std::set<std::string> gone;
    auto after = tree(root.path());
    for (const auto& p : before)
      if (!after.count(p)) gone.insert(p);
    EXPECT_EQ(gone, k.removed);
  }
}

// Reaches each refusal by its own route: first d is a link at the right path, then the folder
// argument is a different path and fails the lexical comparison before anything is opened.
TEST_F(Purge, RefusalSentencesNameTheFolder) {
  write_text(root.path() / "elsewhere/tavorin.db", "x");
  fs::create_directories(c);
  fs::create_directory_symlink(root.path() / "elsewhere", d);
  auto r = purge_default_storage(c, {false, true});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Refusing to delete data outside the default workspace directory: " + d.string());
  auto bundle = delete_database_bundle(c, root.path() / "elsewhere", "tavorin.db");
  ASSERT_FALSE(bundle);
  EXPECT_EQ(bundle.error(), "Refusing to delete database bundle outside the default workspace directory: " +
                                (root.path() / "elsewhere").string());
  EXPECT_TRUE(fs::exists(root.path() / "elsewhere/tavorin.db"));
}

// Root may delete anywhere, so this case used to be skipped in CI.
TEST_F(Purge, DeletionFailureNamesThePath) {
  tavorin::testing::run_unprivileged({root.path()}, [&] {
    write_text(d / "tavorin.db", "x");
    // Removing a name needs write permission on its folder, not on the file. With read and execute
    // left, opening and examining succeed and only the unlink is denied.
    fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
    auto r = purge_default_storage(c, {true});
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // folder write-protected for the cleanup.
    fs::permissions(d, fs::perms::owner_all);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Could not delete " + (d / "tavorin.db").string() + ": Permission denied");
  });
}

TEST_F(Purge, CommandsThroughTheDispatcher) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the text getenv pointed to; afterwards the old pointer
  // only tells whether the variable was set.
  std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
  write_text(d / "tavorin.db", "x");
  tavorin::testing::TestApp app;
  auto purge =
      tavorin::testing::invoke(app.app, "purge_default_storage_data_command",
                               {{"deleteWorkspaceDb", true}, {"deleteFilesDb", false}, {"deleteAppConfig", false}});
  // The flags are read in a fixed order, so with two keys absent the answer names deleteFilesDb,
  // the first one missed.
  auto missing = tavorin::testing::invoke(app.app, "purge_default_storage_data_command", {{"deleteWorkspaceDb", true}});
  auto uninstaller = tavorin::testing::invoke(app.app, "launch_app_uninstaller_command");
  // Put back after the last invocation and before the first assertion, which could leave the test
  // early and leak the setting into later ones.
  old ? ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");

  ASSERT_TRUE(purge && purge->ok) << (purge ? purge->body : "unknown");
  EXPECT_EQ(Json::parse(purge->body),
            (Json{{"deletedWorkspaceDb", true},
                  {"deletedFilesDb", false},
                  {"deletedAppConfig", false},
                  {"message", "Selected Tavorin data was removed from the default location."}}));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->body,
            "invalid args `deleteFilesDb` for command `purge_default_storage_data_command`: command "
            "purge_default_storage_data_command missing required key deleteFilesDb");
  ASSERT_TRUE(uninstaller);
  EXPECT_FALSE(uninstaller->ok);
  EXPECT_EQ(uninstaller->body, "Could not find a Tavorin uninstaller on this system.");
}

}  // namespace
}  // namespace tavorin::storage
