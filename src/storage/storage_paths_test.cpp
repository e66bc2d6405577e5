/*
 * Checks path normalization, folder validation, location resolution and the process-wide holder
 * against real temporary folders, links and files. Tables compare results and error sentences as
 * plain text, so rewording a sentence in the code breaks them. The resolution tests pass their own
 * config folder and leave the holder alone. The holder tests change process state, namely the held
 * paths and XDG_CONFIG_HOME, and their fixture saves and restores both around each test.
 */
#include "storage/storage_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "testing/cpp/test_database.h"
#include "testing/cpp/unprivileged_run.h"

namespace tavorin::storage {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::TempDir;

// Counts direct entries only, with links counted as entries themselves, which is enough to notice
// a leftover probe file or link.
size_t entries_in(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

// The files database mode keeps its default, so that database follows the workspace folder.
StorageConfig custom_workspace(const std::string& dir) {
  StorageConfig c;
  c.workspace.mode = WorkspaceMode::kCustom;
  c.workspace.custom_directory = dir;
  return c;
}

TEST(NormalizeStoragePath, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/a/./b//c/../d", "/a/b/d"},
      {"/a/b/", "/a/b"},
      {"/", "/"},
      {"//x", "/x"},
      {"a/./b/..", "a"},
      {"/..", kPathEscapesRoot},
      {"/a/../..", kPathEscapesRoot},
      {"..", kPathEscapesRoot},
  };
  for (const auto& [input, expected] : cases) {
    auto n = normalize_storage_path(input);
    // Success text and error sentence share one column, so a single table covers both outcomes.
    EXPECT_EQ(n ? *n : n.error(), expected) << input;
  }
  EXPECT_EQ(sqlite_connection_url("/a/b.db"), "sqlite:/a/b.db");
}

TEST(ValidateStorageDirectory, Table) {
  // The whole path is searched for the refused and cloud words, so the temporary folder's own path
  // must contain none of them.
  TempDir dir;
  std::ofstream(dir / "a-file") << "x";
  const std::string cloud = "This folder looks like a cloud-sync location (";
  const std::string tail = "). Synced folders can corrupt SQLite databases.";
  struct Case {
    std::string path;
    std::string expected;  // warnings joined by "|", or the error
  };
  const std::vector<Case> cases = {
      {dir / "me/OneDrive/Work", cloud + "onedrive" + tail},
      {dir / "me/Google Drive/Work", cloud + "google drive" + tail},
      {dir / "Dropbox/iCloud", cloud + "icloud" + tail + "|" + cloud + "dropbox" + tail},
      {dir / "plain/../plain2", ""},
      {dir / "SystemNotes", kDirectoryNotAllowed},
      {dir / "WINDOWS", kDirectoryNotAllowed},
      {"/usr/local/data", kDirectoryNotAllowed},
      {"/", kDirectoryNotAllowed},
      {"/etc", kDirectoryNotAllowed},
      {"/etc/tavorin", kDirectoryNotAllowed},
      {"/var/lib/tavorin", kDirectoryNotAllowed},
      {"/proc/self", kDirectoryNotAllowed},
      {"/tmp/../..", kPathEscapesRoot},
      {"notes/work", kDirectoryNotAbsolute},
      {"", kDirectoryNotAbsolute},
      {dir / "a-file", kNotADirectory},
  };
  for (const auto& c : cases) {
    auto result = validate_storage_directory(c.path);
    std::string got;
    if (result) {
      // An accepted folder without warnings leaves `got` empty, which is why the plain case
      // expects "".
      for (size_t i = 0; i < result->size(); ++i) got += (i ? "|" : "") + (*result)[i];
    } else {
      got = result.error();
    }
    EXPECT_EQ(got, c.expected) << c.path;
  }
  // The path given was "plain/../plain2"; it is the normalized folder that gets created.
  EXPECT_TRUE(fs::is_directory(dir / "plain2"));
  EXPECT_EQ(entries_in(dir / "plain2"), 0u) << "the write test left a file behind";
  // A refusal has to come before any creation. As root the folder could really be made, so its
  // absence is checked. The check needs a machine that does not have this folder already.
  EXPECT_FALSE(fs::exists("/var/lib/tavorin"));
}

// The write test used to write "ok" through a planted ".tavorin-write-test"
// link, overwriting whatever it pointed at, then delete the link.
TEST(ValidateStorageDirectory, WriteTestNeverFollowsAPlantedLink) {
  TempDir dir;
  fs::create_directories(dir / "shared");
  std::ofstream(dir / "precious") << "keep me";
  // The planted name is the bare prefix, while the real probe adds a dash and a random part. The
  // link must therefore outlive both the write and the clean-up.
  fs::create_symlink(dir / "precious", dir / "shared/.tavorin-write-test");
  ASSERT_TRUE(validate_storage_directory(dir / "shared"));
  std::ifstream in(dir / "precious");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "keep me");
  EXPECT_TRUE(fs::is_symlink(dir / "shared/.tavorin-write-test"));
}

// The text alone was judged: /dev/shm/x was refused, the same folder through a
// link was accepted and created.
TEST(ValidateStorageDirectory, ALinkIntoASystemFolderIsRefused) {
  TempDir dir;
  fs::create_symlink("/dev/shm", dir / "shm");
  fs::create_symlink("/etc", dir / "etc-link");
  // Covers the link itself, one and two missing components below it, and a second system tree. The
  // missing ones need the walk up to the nearest existing folder, as realpath fails on the full
  // path.
  for (const std::string& chosen : {dir / "shm", dir / "shm/tavorin-x", dir / "shm/a/b", dir / "etc-link/tavorin"}) {
    SCOPED_TRACE(chosen);
    auto checked = validate_storage_directory(chosen);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), kDirectoryNotAllowed);
  }
  EXPECT_FALSE(fs::exists("/dev/shm/tavorin-x"));
  EXPECT_FALSE(fs::exists("/dev/shm/a"));
  // The counterpart: a link as such is no reason to refuse, only where it leads. The missing "new"
  // below it is created.
  fs::create_directories(dir / "real");
  fs::create_symlink(dir / "real", dir / "ordinary-link");
  EXPECT_TRUE(validate_storage_directory(dir / "ordinary-link/new"));
}

// Root writes anywhere, so this case used to be skipped in CI.
TEST(ValidateStorageDirectory, UnwritableFolderAnswersSentence) {
  TempDir dir;
  tavorin::testing::run_unprivileged({dir.path()}, [&] {
    fs::create_directories(dir / "ro");
    // Read and execute let the folder be found and entered, but no file can be created in it, so
    // the probe's open fails.
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    auto result = validate_storage_directory(dir / "ro");
    // Restored before the assertions, because a failing ASSERT returns at once and would leave the
    // folder read-only.
    fs::permissions(dir / "ro", fs::perms::owner_all);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Directory is not writable: Permission denied");
  });
}

// Neither `a` nor its parent exists at first, so a resolution has to create the whole chain.
// Folders directly under `dir` lie outside `a` and therefore need the link.
class ResolveStoragePaths : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path a = dir.path() / "config/app.tavorin.desktop";
};

TEST_F(ResolveStoragePaths, DefaultStorageMakesNoLink) {
  auto p = resolve_storage_paths(a, StorageConfig{}, LinkHandling::kReplace);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->workspace_root, (a / "workspace").string());
  EXPECT_EQ(p->workspace_db_path, (a / "workspace/tavorin.db").string());
  EXPECT_EQ(p->files_db_path, (a / "workspace/tavorin_files.db").string());
  EXPECT_EQ(p->workspace_db_connection, "sqlite:" + (a / "workspace/tavorin.db").string());
  EXPECT_EQ(p->workspace_mode, "default");
  EXPECT_EQ(p->files_database_mode, "same-as-workspace");
  EXPECT_EQ(p->workspace_db.filename, "tavorin.db");
  EXPECT_EQ(p->files_db.byte_size, 0u);
  // symlink_status looks at the entry itself; a plain exists would follow a dangling link and
  // report nothing there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(a / "active-workspace")));
  // The first 17 characters are the brace, the quoted 13-letter key and the colon, so this pins
  // workspaceRoot as the first key in the output.
  EXPECT_EQ(dump_json(to_json(*p)).substr(0, 17), R"({"workspaceRoot":)");
}

TEST_F(ResolveStoragePaths, CustomFolderInsideConfigFolderMakesNoLink) {
  // The text normalizes to "mine", which lies inside the config folder, so the database path
  // contains neither "." nor "x".
  auto p = resolve_storage_paths(a, custom_workspace((a / "mine/./x/..").string()), LinkHandling::kReplace);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->workspace_db_path, (a / "mine/tavorin.db").string());
  EXPECT_FALSE(fs::exists(fs::symlink_status(a / "active-workspace")));
}

TEST_F(ResolveStoragePaths, CustomFolderOutsideIsReachedThroughTheLink) {
  std::string w = (dir.path() / "Work").string();
  // "//sub/.." cancels out, so the link target and the workspace root must both equal `w` exactly.
  auto p = resolve_storage_paths(a, custom_workspace(w + "//sub/.."), LinkHandling::kReplace);
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(fs::read_symlink(a / "active-workspace"), w);
  EXPECT_EQ(p->workspace_root, w);
  EXPECT_EQ(p->workspace_db_path, (a / "active-workspace/tavorin.db").string());
  EXPECT_EQ(p->files_db_path, w + "/tavorin_files.db");

  // Five bytes written through the real folder must show up in the size read through the link.
  // kLeave makes no link, so this relies on the one from the first call.
  std::ofstream(w + "/tavorin.db") << "12345";
  auto again = resolve_storage_paths(a, custom_workspace(w), LinkHandling::kLeave);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->workspace_db.byte_size, 5u);
}

TEST_F(ResolveStoragePaths, DanglingLinkIsReplacedAndFolderRecreated) {
  std::string w = (dir.path() / "Work").string();
  ASSERT_TRUE(resolve_storage_paths(a, custom_workspace(w), LinkHandling::kReplace));
  // Leaves the link pointing nowhere. It still occupies the name, so the second resolution has to
  // remove it or linking would fail with "File exists".
  fs::remove_all(w);
  ASSERT_TRUE(resolve_storage_paths(a, custom_workspace(w), LinkHandling::kReplace));
  EXPECT_TRUE(fs::is_directory(a / "active-workspace"));
  EXPECT_EQ(fs::read_symlink(a / "active-workspace"), w);
}

TEST_F(ResolveStoragePaths, ProveAndLeaveNeverTouchTheLiveLink) {
  std::string live = (dir.path() / "Live").string();
  ASSERT_TRUE(resolve_storage_paths(a, custom_workspace(live), LinkHandling::kReplace));
  // Both modes still create the proposed folder; only the link has to stay on the live one. In the
  // second round the folder already exists, which is no error.
  for (auto handling : {LinkHandling::kProve, LinkHandling::kLeave}) {
    auto p = resolve_storage_paths(a, custom_workspace((dir.path() / "Proposed").string()), handling);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(fs::read_symlink(a / "active-workspace"), live);
    EXPECT_TRUE(fs::is_directory(dir.path() / "Proposed"));
  }
  // The single entry is the live link: the workspace lies outside, so no default workspace folder
  // was made in `a`.
  EXPECT_EQ(entries_in(a), 1u) << "a probe link was left behind";
}

// unlink fails on a folder and rmdir on one with content, so the entry stays and symlink reports
// the clash.
TEST_F(ResolveStoragePaths, RealFolderAtLinkPathWithContentFailsToLink) {
  fs::create_directories(a / "active-workspace");
  std::ofstream(a / "active-workspace/keep") << "x";
  auto p = resolve_storage_paths(a, custom_workspace((dir.path() / "W").string()), LinkHandling::kReplace);
  ASSERT_FALSE(p);
  EXPECT_EQ(p.error(), "Could not link custom workspace directory: File exists");
  EXPECT_TRUE(fs::exists(a / "active-workspace/keep"));
}

TEST_F(ResolveStoragePaths, SentencesInStepOrder) {
  StorageConfig no_workspace;
  no_workspace.workspace.mode = WorkspaceMode::kCustom;
  StorageConfig no_files;
  no_files.files_database.mode = FilesDatabaseMode::kCustom;
  StorageConfig escapes = custom_workspace("/..");
  std::ofstream(dir / "file") << "x";
  StorageConfig files_blocked;
  // A regular file stands where a parent folder would be needed, so creation fails with "Not a
  // directory" whatever rights the test runs with.
  files_blocked.files_database = {FilesDatabaseMode::kCustom, (dir.path() / "file/sub").string()};
  const std::vector<std::pair<StorageConfig, std::string>> cases = {
      {no_workspace, kWorkspaceDirNotConfigured},
      {no_files, kFilesDirNotConfigured},
      {escapes, kPathEscapesRoot},
      {files_blocked, "Could not create files database directory: Not a directory"},
  };
  for (const auto& [config, expected] : cases) {
    auto p = resolve_storage_paths(a, config, LinkHandling::kLeave);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error(), expected);
  }
  // Here the config folder itself lies below a regular file, so the very first step fails.
  auto blocked_a = resolve_storage_paths(dir.path() / "file/app", StorageConfig{}, LinkHandling::kLeave);
  ASSERT_FALSE(blocked_a);
  EXPECT_EQ(blocked_a.error(), "Could not create app config directory: Not a directory");
}

// The main file is deliberately absent and adds 0, leaving 3 + 2 = 5 bytes from the companions.
TEST(DatabaseBundleInfo, SumsFileAndJournals) {
  TempDir dir;
  std::ofstream(dir / "tavorin.db-wal") << "abc";
  std::ofstream(dir / "tavorin.db-shm") << "de";
  auto info = database_bundle_info(dir.path(), "tavorin.db");
  EXPECT_EQ(info.absolute_path, dir / "tavorin.db");
  EXPECT_EQ(info.byte_size, 5u);
}

class HeldStoragePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The held value has to be copied out before the holder is emptied below, so that TearDown can
    // put it back.
    saved_ = current_storage_paths().ok() ? std::optional(*current_storage_paths()) : std::nullopt;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the setenv that follows may invalidate the pointer getenv
    // returned.
    old_xdg_ = xdg ? std::optional<std::string>(xdg) : std::nullopt;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // The holder keeps the first value offered, so it must be empty for a test's own bootstrap to
    // fill it.
    testing_hooks::replace_held_storage_paths(std::nullopt);
  }
  void TearDown() override {
    if (old_xdg_)
      setenv("XDG_CONFIG_HOME", old_xdg_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    testing_hooks::replace_held_storage_paths(saved_);
  }
  TempDir dir;
  std::optional<StoragePaths> saved_;
  std::optional<std::string> old_xdg_;
};

TEST_F(HeldStoragePaths, FilledOnceAtStartAndNeverReplaced) {
  auto before = current_storage_paths();
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error(), kPathsNotInitialized);

  EXPECT_EQ(app_config_dir(), dir.path() / "app.tavorin.desktop");
  auto boot = bootstrap_storage_paths();
  ASSERT_TRUE(boot) << boot.error();
  // The stored configuration changes after bootstrap, yet the held paths must still describe the
  // default workspace.
  ASSERT_TRUE(update_storage_config(app_config_dir(), [&](StorageConfig& c) {
    c = custom_workspace((dir.path() / "Elsewhere").string());
    return ok_status();
  }));
  auto held = current_storage_paths();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->workspace_db_path, boot->workspace_db_path);
  EXPECT_EQ(held->workspace_mode, "default");
}

TEST_F(HeldStoragePaths, RefreshResolvesTheSameLocations) {
  ASSERT_TRUE(update_storage_config(app_config_dir(), [&](StorageConfig& c) {
    c = custom_workspace((dir.path() / "W").string());
    return ok_status();
  }));
  // The second resolution removes the link and makes it again, and must give the same answer.
  // Comparing the JSON covers every field at once, including the sizes, which stay 0 because no
  // database is created.
  auto boot = bootstrap_storage_paths();
  auto refreshed = refresh_storage_paths();
  ASSERT_TRUE(boot && refreshed);
  EXPECT_EQ(dump_json(to_json(*refreshed)), dump_json(to_json(*boot)));
}

TEST_F(HeldStoragePaths, RelativeXdgConfigHomeIsIgnored) {
  setenv("XDG_CONFIG_HOME", "relative/path", 1);
  const char* home = std::getenv("HOME");
  // The expected path is built from HOME, so the test cannot run without it.
  ASSERT_TRUE(home);
  EXPECT_EQ(app_config_dir(), fs::path(home) / ".config/app.tavorin.desktop");
}

}  // namespace
}  // namespace tavorin::storage
