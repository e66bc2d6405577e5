// Start-up through the real headless runner: a fatal start-up failure prints its
// sentence and ends with status 101; a normal end is status 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "lib/single_instance.h"
#include "testing/cpp/headless_process.h"

namespace tavorin::lib {
namespace {

TEST(Startup, AMissingVectorExtensionStopsTheStart) {
  auto home = testing::make_private_home("startup");
  // The runner inherits a path where no library exists, so loading fails and rc=1, SQLite's
  // general error code, reaches the sentence. The whole of standard error is compared, so one
  // extra line of output fails the test too.
  testing::HeadlessProcess app(home, {{"TAVORIN_SQLITE_VEC", "/nonexistent/vec0.so"}});
  EXPECT_EQ(app.finish(), 101);
  EXPECT_EQ(app.stderr_text(), "Could not register sqlite-vec extension (sqlite rc=1)\n");
}

TEST(Startup, ServesCommandsAndEndsWithStatusZero) {
  auto home = testing::make_private_home("startup");
  testing::HeadlessProcess app(home);
  auto reply = app.call("probe_accelerator");
  EXPECT_TRUE(reply["ok"].get<bool>()) << reply.dump();
  // An unknown name must come back as an ordinary error reply: the runner keeps going and still
  // ends with 0 below.
  auto unknown = app.call("get_google_search_trends_x");
  EXPECT_EQ(unknown["error"], "Command get_google_search_trends_x not found");
  EXPECT_EQ(app.finish(), 0);
}

TEST(Startup, ExitAppAnswersThenEndsWithStatusZero) {
  auto home = testing::make_private_home("startup");
  testing::HeadlessProcess app(home);
  auto reply = app.call("exit_app");
  EXPECT_TRUE(reply["ok"].get<bool>());
  // The reply has to arrive before the process goes, and it carries an explicit null as its value.
  EXPECT_TRUE(reply["value"].is_null());
  EXPECT_EQ(app.finish(), 0);
}

// The runner took no instance lock: a second one on the same profile wrote
// beside the first (while the first relocated the workspace, acknowledged
// inserts of the second were gone after the restart).
TEST(Startup, ASecondProcessOnTheProfileIsRefusedWithASentence) {
  auto home = testing::make_private_home("startup-in-use");
  testing::HeadlessProcess first(home);
  // An answered call proves that the first runner is up and holds the profile. Without it the two
  // processes would race, and the second might be the one that wins.
  ASSERT_EQ(first.call("probe_accelerator")["ok"], true);
  testing::HeadlessProcess second(home);
  EXPECT_EQ(second.finish(), 101);
  EXPECT_EQ(second.stderr_text(), std::string(kProfileInUse) + "\n");
  // The refused process must not have disturbed the first, which still reaches its database.
  EXPECT_EQ(first.call("workspace_db_select", {{"query", "SELECT 1 AS one"}}),
            (Json{{"ok", true}, {"value", {{{"one", 1}}}}}));
  EXPECT_EQ(first.finish(), 0);
  // Once the first has ended, the same profile opens again, so a finished run leaves nothing
  // behind that blocks the next.
  testing::HeadlessProcess after(home);
  EXPECT_EQ(after.call("probe_accelerator")["ok"], true);
  EXPECT_EQ(after.finish(), 0);
  std::filesystem::remove_all(home.root);
}

namespace fs = std::filesystem;

// A FIFO as storage.json blocked the start for ever; a relative stored folder
// created folders in the working directory and ended with "File exists".
TEST(Startup, UnusableStorageConfigEndsTheStartNamingTheProblem) {
  auto home = testing::make_private_home("startup-config");
  fs::path app = home.config / "app.tavorin.desktop";
  fs::create_directories(app);
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so the file
  // type has to be noticed before a plain open.
  ASSERT_EQ(mkfifo((app / "storage.json").c_str(), 0600), 0);
  {
    testing::HeadlessProcess app_process(home);
    EXPECT_EQ(app_process.finish(), 101);
    EXPECT_EQ(app_process.stderr_text(), "Could not initialize storage paths: Could not read storage config: " +
                                             (app / "storage.json").string() + " is not a regular file\n");
  }
  fs::remove(app / "storage.json");
  // The process id keeps the name apart from other runs, whose leftovers could otherwise fail the
  // existence checks below.
  std::string relative = "tavorin-relative-" + std::to_string(getpid());
  // The second case holds a ".." part, and the expected sentence repeats it as written: the path
  // is refused before it is normalised.
  for (const auto& [config, sentence] : std::vector<std::pair<Json, std::string>>{
           {{{"workspace", {{"mode", "custom"}, {"customDirectory", relative}}}},
            "Custom workspace directory must be an absolute path: " + relative},
           {{{"filesDatabase", {{"mode", "custom"}, {"customDirectory", relative + "/../x"}}}},
            "Custom files database directory must be an absolute path: " + relative + "/../x"}}) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // runner starts and reads it.
    std::ofstream(app / "storage.json") << config.dump();
    testing::HeadlessProcess app_process(home);
    EXPECT_EQ(app_process.finish(), 101);
    EXPECT_EQ(app_process.stderr_text(), "Could not initialize storage paths: " + sentence + "\n");
    // A relative folder could appear under the test's working directory or under the private home,
    // so both places are checked.
    EXPECT_FALSE(fs::exists(relative));
    EXPECT_FALSE(fs::exists(home.root / relative));
  }
  fs::remove_all(home.root);
}

// Databases and storage.json were created 0644 in 0755 folders.
TEST(Startup, DataFoldersAndFilesArePrivate) {
  auto home = testing::make_private_home("startup-modes");
  fs::path app = home.config / "app.tavorin.desktop";
  {
    testing::HeadlessProcess app_process(home);
    ASSERT_EQ(
        app_process.call("set_install_wizard_progress", {{"completed", false}, {"lastCompletedStep", "storage"}})["ok"],
        true);
    ASSERT_EQ(app_process.call("workspace_db_execute",
                               {{"query", "INSERT INTO workspace_settings (key, value) VALUES ('k', 'v')"}})["ok"],
              true);
    // The runner has written and ended before any mode is read, so the test sees the files as they
    // stay on disk.
    EXPECT_EQ(app_process.finish(), 0);
  }
  auto mode_of = [](const fs::path& path) {
    struct stat st {};
    // The mask drops the file type bits: a regular file with st_mode 0100600 gives 0600. A failed
    // stat gives 0777, which equals neither expected mode, so a missing file fails the test
    // instead of slipping through.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0777u;
  };
  for (const fs::path& folder : {app, app / "workspace"}) EXPECT_EQ(mode_of(folder), 0700u) << folder;
  for (const fs::path& file : {app / "storage.json", app / "workspace/tavorin.db", app / "workspace/tavorin_files.db"})
    EXPECT_EQ(mode_of(file), 0600u) << file;
  fs::remove_all(home.root);
}

}  // namespace
}  // namespace tavorin::lib
