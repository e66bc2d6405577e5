// Both databases migrated by the real start-up (tavorin-headless on a private home).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "db_migrations/migration_runner.h"
#include "testing/cpp/headless_process.h"
#include "testing/cpp/test_database.h"

namespace tavorin::db_migrations {
namespace {

namespace fs = std::filesystem;
using testing::TestDb;

// Runs the headless program as a separate process on a private home, then opens the database files
// directly to see what the start left behind. Most checks pair the exit status and standard error
// with rows of _schema_migrations, the table in which applied migrations are recorded. Tests
// prepare the starting state by editing a database or storage.json between starts, and a process
// has ended before its files are inspected.
class StartupMigrations : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensure_sqlite_extensions(); }
  void TearDown() override { fs::remove_all(home.root); }

  // Starts, answers one request, ends; the exit status and standard error.
  std::pair<int, std::string> start_once() {
    testing::HeadlessProcess headless(home);
    // The reply is dropped because tests also use this helper for starts that must fail, where
    // only the status and the error text count.
    headless.call("workspace_db_select", {{"query", "SELECT 1"}});
    // Finishing comes first, so the error text is read after the process has ended.
    int status = headless.finish();
    return {status, headless.stderr_text()};
  }

  // Members are initialised in declaration order, so home must stay above app, and app above the
  // two database paths built from it.
  testing::PrivateHome home = testing::make_private_home("startup-migrations");
  fs::path app = home.config / "app.tavorin.desktop";
  std::string workspace_db = (app / "workspace/tavorin.db").string();
  std::string files_db = (app / "workspace/tavorin_files.db").string();
  // Includes installed_on and execution_time, so a migration that was applied again would show up
  // even with an equal version and checksum.
  const char* history =
      "SELECT version, description, installed_on, success, checksum, execution_time "
      "FROM _schema_migrations ORDER BY version";
};

TEST_F(StartupMigrations, FreshStartMigratesBothAndSecondStartChangesNothing) {
  {
    // The inner block ends this process before the test opens the same databases itself.
    testing::HeadlessProcess headless(home);
    // A minimum of 1 over success proves that no row is marked as failed; the count alone would
    // not.
    auto reply = headless.call("workspace_db_select",
                               {{"query", "SELECT count(*) AS n, min(success) AS ok FROM _schema_migrations"}});
    EXPECT_EQ(reply, Json::parse(R"({"ok":true,"value":[{"n":10,"ok":1}]})"));
    EXPECT_EQ(headless.finish(), 0) << headless.stderr_text();
  }
  // symlink_status looks at the link itself, so even a link with a missing target would be found.
  EXPECT_FALSE(fs::exists(fs::symlink_status(app / "active-workspace")));
  EXPECT_FALSE(fs::exists(app / "storage.json")) << "reading must never create storage.json";
  auto ws_rows = TestDb(workspace_db).rows(history);
  auto files_rows = TestDb(files_db).rows(history);
  // The counts equal the lengths of the two migration lists and must grow with them.
  ASSERT_EQ(ws_rows.size(), 10u);
  ASSERT_EQ(files_rows.size(), 1u);

  auto [status, error] = start_once();
  EXPECT_EQ(status, 0) << error;
  // Compares whole rows with those taken after the first start.
  EXPECT_EQ(TestDb(workspace_db).rows(history), ws_rows);
  EXPECT_EQ(TestDb(files_db).rows(history), files_rows);
}

// The runner read the history outside its transaction and began with a plain
// BEGIN: of four processes started together on a fresh profile, one to three
// ended with status 101. Each runs in a session of its own (its own runtime
// folder, so no instance lock keeps them apart), as two logins sharing one
// profile would.
TEST_F(StartupMigrations, FourConcurrentFirstStartsAllSucceed) {
  // The collision depends on timing, so three rounds give it more chances to appear.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // Deletes both databases of the previous round, which makes the next starts first starts
    // again.
    fs::remove_all(app);
    std::vector<std::unique_ptr<testing::HeadlessProcess>> starts;
    for (int i = 0; i < 4; ++i) {
      // The copy keeps the shared profile folders; only the runtime folder is replaced, for
      // example by runtime-1-2 for the third process of the second round.
      testing::PrivateHome session = home;
      session.runtime = home.root / ("runtime-" + std::to_string(round) + "-" + std::to_string(i));
      fs::create_directories(session.runtime);
      // create_directories leaves the mode to the umask, so access is narrowed to the owner here.
      chmod(session.runtime.c_str(), 0700);
      // All four processes are created before the first is asked anything, so that their start-ups
      // can overlap.
      starts.push_back(std::make_unique<testing::HeadlessProcess>(session));
    }
    for (auto& start : starts) {
      auto reply = start->call("workspace_db_select", {{"query", "SELECT count(*) AS n FROM _schema_migrations"}});
      EXPECT_EQ(reply, Json::parse(R"({"ok":true,"value":[{"n":10}]})"));
      EXPECT_EQ(start->finish(), 0) << start->stderr_text();
    }
    // A single row shows that the four starts together applied the files migration once.
    EXPECT_EQ(TestDb(files_db).scalar("SELECT count(*) FROM _schema_migrations"), "1");
  }
}

TEST_F(StartupMigrations, MismatchedHistoryStopsTheStart) {
  // A good first start is needed to have a history to tamper with.
  ASSERT_EQ(start_once().first, 0);
  const std::string prefix =
      "Failed to setup app: error encountered during setup hook: Could not run database migrations: ";
  // Three ways a history can disagree with the program: a changed digest, a version the program
  // does not have, and a row marked as unsuccessful.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"UPDATE _schema_migrations SET checksum = x'00' WHERE version = 5",
       "migration 5 was previously applied but has been modified"},
      {"INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
       "VALUES (99, 'later', TRUE, x'00', 0)",
       "migration 99 was previously applied but is missing in the resolved migrations"},
      {"UPDATE _schema_migrations SET success = FALSE WHERE version = 2",
       "migration 2 is partially applied; fix and remove row from `_schema_migrations` table"},
  };
  std::string pristine = (home.root / "pristine.db").string();
  fs::copy_file(workspace_db, pristine);
  for (const auto& [tamper, cause] : cases) {
    SCOPED_TRACE(tamper);
    // Each case starts from the untouched copy, so an earlier edit cannot cause a later error.
    fs::copy_file(pristine, workspace_db, fs::copy_options::overwrite_existing);
    // The temporary connection is gone at the end of the statement, before the program opens the
    // file.
    TestDb(workspace_db).exec(tamper);
    auto [status, error] = start_once();
    EXPECT_EQ(status, 101);
    // The full text is compared, so extra output on standard error fails the test too.
    EXPECT_EQ(error, prefix + cause + "\n");
  }
}

TEST_F(StartupMigrations, FailingWorkspaceMigrationLeavesFilesDatabaseUntouched) {
  auto first_three = workspace_migrations();
  // Keeps versions 1 to 3, leaving 4 as the first one the program has to apply.
  first_three.resize(3);
  ASSERT_TRUE(run_database_migrations(workspace_db, first_three));
  // Migration 4 begins by adding this very column, so its first statement fails.
  TestDb(workspace_db).exec("ALTER TABLE tasks ADD COLUMN owner TEXT");
  auto [status, error] = start_once();
  EXPECT_EQ(status, 101);
  EXPECT_NE(
      error.find("while executing migration 4: error returned from database: (code: 1) duplicate column name: owner"),
      std::string::npos)
      << error;
  // The missing file shows that the workspace is migrated first and that its failure ends the
  // start before the files database is created.
  EXPECT_FALSE(fs::exists(files_db));
  // The failed version must leave no row behind, so the history still ends at 3.
  EXPECT_EQ(TestDb(workspace_db).scalar("SELECT max(version) FROM _schema_migrations"), "3");
}

TEST_F(StartupMigrations, StorageConfigDecidesTheLocations) {
  fs::create_directories(app);
  fs::path custom = home.root / "Work";
  // The stream is a temporary, flushed and closed at the end of the statement, so the program
  // finds the whole file.
  std::ofstream(app / "storage.json")
      << Json{{"workspace", {{"mode", "custom"}, {"customDirectory", custom.string()}}}}.dump();
  auto [status, error] = start_once();
  ASSERT_EQ(status, 0) << error;
  // With a custom directory the link must exist and point there, unlike in the fresh start, where
  // there is none.
  EXPECT_EQ(fs::read_symlink(app / "active-workspace"), custom);
  EXPECT_TRUE(fs::exists(custom / "tavorin.db"));
  EXPECT_TRUE(fs::exists(custom / "tavorin_files.db"));

  // Opening the stream again truncates the file. The mode differs from the accepted one only in
  // its capital letter, which shows that matching is case-sensitive.
  std::ofstream(app / "storage.json") << R"({"workspace":{"mode":"Custom"}})";
  auto [bad_status, bad_error] = start_once();
  EXPECT_EQ(bad_status, 101);
  // Column 22 is where the value of mode begins in the line written above. The prefix differs from
  // that of migration errors because the start stops earlier, at the storage paths.
  EXPECT_EQ(bad_error,
            "Could not initialize storage paths: Could not parse storage config: unknown variant `Custom`, expected "
            "`default` or `custom` at line 1 column 22\n");
}

}  // namespace
}  // namespace tavorin::db_migrations
