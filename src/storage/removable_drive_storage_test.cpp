// Storage on a removable drive through the real program. Drives mount below
// /run/media, so the runner starts in a private mount namespace whose /run is a
// fresh tmpfs holding a mounted-drive folder: nothing of the machine's own /run
// is touched, and the test needs no drive.
#include <gtest/gtest.h>

#include <cstdlib>

#include "storage/storage_paths.h"
#include "storage/storage_test_support.h"
#include "testing/cpp/headless_process.h"

namespace tavorin::storage {
namespace {

using namespace test;

const std::vector<std::string> kPrivateRun = {
    "unshare", "--map-root-user",
    "--mount", "--propagation",
    "private", "sh",
    "-c",      "mount -t tmpfs tmpfs /run && mkdir -p /run/media/me/USB /run/user/5 && exec \"$0\" \"$@\""};

bool private_mounts_available() { return std::system("unshare --map-root-user --mount true >/dev/null 2>&1") == 0; }

// A folder on a mounted drive used to be refused like the rest of /run.
TEST(RemovableDriveStorage, AFolderOnAMountedDriveIsAcceptedAndTheRestOfRunIsNot) {
  if (!private_mounts_available()) GTEST_SKIP() << "no private mount namespace can be made here";
  tavorin::testing::ensure_sqlite_extensions();
  auto home = tavorin::testing::make_private_home("removable");
  tavorin::testing::HeadlessProcess app(home, {}, {}, kPrivateRun);
  const std::string drive = "/run/media/me/USB/Tavorin";

  auto preview = app.call("preview_storage_change", {{"workspaceMode", "custom"}, {"workspaceDirectory", drive}});
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  EXPECT_EQ(preview["value"]["valid"], true);
  auto applied = app.call("apply_storage_config", {{"workspaceMode", "custom"}, {"workspaceDirectory", drive}});
  ASSERT_EQ(applied["ok"], true) << applied.dump();
  auto files = app.call("preview_storage_change", {{"workspaceMode", "default"},
                                                   {"filesDatabaseMode", "custom"},
                                                   {"filesDatabaseDirectory", "/run/media/me/USB/Files"}});
  EXPECT_EQ(files["ok"], true) << files.dump();

  for (const char* refused : {"/run/user/5/Tavorin", "/run/media", "/run/mediaX/me"}) {
    auto r = app.call("preview_storage_change", {{"workspaceMode", "custom"}, {"workspaceDirectory", refused}});
    EXPECT_EQ(r, (Json{{"ok", false}, {"error", kDirectoryNotAllowed}})) << refused;
  }
  EXPECT_EQ(app.finish(), 0);
  EXPECT_TRUE(read_text(home.config / "app.tavorin.desktop/storage.json").find(drive) != std::string::npos);
}

}  // namespace
}  // namespace tavorin::storage
