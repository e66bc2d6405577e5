/*
 * Runs the migration runner against SQLite files in temporary folders, and the resolving step on
 * its own. TestDb works on the same files beside the runner, to prepare them, to damage the
 * history or to read what a run left behind. A second run therefore meets only what is stored in
 * the file, as a later program start would. Refusals are compared by their whole sentence where
 * its wording is fixed, and by their opening where the cause comes from the system or SQLite.
 */
#include "db_migrations/migration_runner.h"

#include <gtest/gtest.h>

#include <map>

#include "testing/cpp/test_database.h"

namespace tavorin::db_migrations {
namespace {

using testing::TempDir;
using testing::TestDb;

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The loop variable is unsigned so that bytes from 0x80 up do not turn into negative indexes
  // where char is signed: 0x97 gives digits[9] and digits[7], so "97".
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

class MigrationRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensure_sqlite_extensions(); }
  TempDir dir;
  // Built from dir, which must stay declared above it because members are initialised in that
  // order. The nested folders do not exist yet, so a first run has to create them.
  std::string workspace = dir / "nested/folder/tavorin.db";
  std::string files = dir / "nested/folder/tavorin_files.db";
};

// The released texts are pinned: a changed byte (a line end included) would make
// every database that applied the migration refuse to start.
TEST(MigrationTexts, ChecksumsArePinned) {
  const std::vector<std::pair<const char*, std::vector<Migration>>> lists = {{"workspace", workspace_migrations()},
                                                                             {"files", files_migrations()}};
  const std::map<std::string, std::string> expected = {
      {"workspace 1 initial_schema",
       "97af78756c905cd5c4d5165df903b42d40b00b07f5b7947813fae49aae5e4a1f71e432f2727364c02270c83cbd739424"},
      {"workspace 2 scqa_entries",
       "2bdb3eee2556b99fa8266b5edc9530b0f5861ce0b1eb9ed362b4ccd68456478e6c7df1758146874fe6401266ab766b16"},
      {"workspace 3 documents",
       "8990cfd6a65fe3ddb3323e63d39279e8756620b39e1330b2bd00ce4c52855e4b0b9851071f1f07fa3ed6007445ad1fde"},
      {"workspace 4 actions_execution",
       "6dd1bfd41c593754b319e0bf76ff451f8b5db7d11cc1697abdedf174598183f9ac9213a8e3110602fdda7329588107de"},
      {"workspace 5 scqa_framework_instances",
       "3f24596c2fe3df16bf13df9f4daceea8a3025ccb43b02b9fa772f165120dd979b81800a14f07ef901559bc15dced38ef"},
      {"workspace 6 swot_framework",
       "fb09dbd2a634b986c08e401cff82fe732bb9cd37ae6a6805bde4a447095748eaf936c230e53fdb5611a9df3553bb2a55"},
      {"workspace 7 news_articles",
       "0a91194754704ea3b22d53b440e6c1010ba90a1c7facced5683dbc8ede56e24c0fef5134ee01bc8556b4b470bb8ba0a6"},
      {"workspace 8 progression",
       "aea4c801df99950e0e49da028b1a27d81b88200a3149a14259eafa71a0d6910eb36f2c01d4525f5abb1a7e69129e45e4"},
      {"workspace 9 meeting_notes",
       "1faaa21c033e758bb7aa959ee730b945831e5afb6c588a82859816d8670411d5aa2dc480e710049d0c9352522d711d91"},
      {"workspace 10 sync_metadata",
       "015cbe43dab728ce1bd31090107480784670ed06ec3d3f348ef27cfc3263969753521b415e8e82ef0d195654d48ea204"},
      {"files 1 file_assets",
       "eca48ee970177f2d6a755e2440cdad4362cc2bfd40e2e7c533fa79bbef417f88d411f3d01082f1310c405f677c4baf31"},
  };
  // Keys join list name, version and description, so a renumbered or renamed migration fails as
  // well as a changed text. Comparing whole maps also reports a migration that was added without a
  // pin.
  std::map<std::string, std::string> actual;
  for (const auto& [name, list] : lists) {
    auto resolved = resolve_migrations(list);
    ASSERT_TRUE(resolved) << resolved.error();
    for (const auto& m : *resolved)
      actual[std::string(name) + " " + std::to_string(m.version) + " " + m.description] = hex(m.checksum);
  }
  EXPECT_EQ(actual, expected);
}

TEST(MigrationTexts, ResolveDropsDownMigrations) {
  // The first entry leaves its kind out and so counts as an up migration; only the second is
  // dropped.
  auto resolved = resolve_migrations({{1, "a", "SELECT 1"}, {2, "b", "SELECT 2", MigrationKind::kDown}});
  ASSERT_TRUE(resolved);
  ASSERT_EQ(resolved->size(), 1u);
  EXPECT_EQ(resolved->at(0).checksum.size(), 48u);
}

TEST_F(MigrationRunnerTest, FreshFolderGetsEveryMigrationAndSecondRunChangesNothing) {
  ASSERT_TRUE(run_database_migrations(workspace, workspace_migrations()));
  ASSERT_TRUE(run_database_migrations(files, files_migrations()));
  // Reads installed_on and execution_time as they are, besides the derived columns, so that the
  // comparison after the second run would show a row that was written again.
  const char* history =
      "SELECT version, description, installed_on, success, length(checksum), execution_time >= 0, execution_time "
      "FROM _schema_migrations ORDER BY version";
  auto ws_rows = TestDb(workspace).rows(history);
  auto files_rows = TestDb(files).rows(history);
  ASSERT_EQ(ws_rows.size(), 10u);
  const char* descriptions[] = {
      "initial_schema", "scqa_entries",  "documents",   "actions_execution", "scqa_framework_instances",
      "swot_framework", "news_articles", "progression", "meeting_notes",     "sync_metadata"};
  for (size_t i = 0; i < ws_rows.size(); ++i) {
    EXPECT_EQ(ws_rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(ws_rows[i][1], descriptions[i]);
    EXPECT_EQ(ws_rows[i][3], "1");
    EXPECT_EQ(ws_rows[i][4], "48");
    // A row is inserted with execution_time -1 and gets its measured time in a separate statement
    // after the commit; a 1 here shows that this second statement ran too.
    EXPECT_EQ(ws_rows[i][5], "1");
  }
  ASSERT_EQ(files_rows.size(), 1u);
  EXPECT_EQ(files_rows[0][1], "file_assets");

  ASSERT_TRUE(run_database_migrations(workspace, workspace_migrations()));
  ASSERT_TRUE(run_database_migrations(files, files_migrations()));
  EXPECT_EQ(TestDb(workspace).rows(history), ws_rows);
  EXPECT_EQ(TestDb(files).rows(history), files_rows);
}

TEST_F(MigrationRunnerTest, MismatchedHistoryIsRefusedWithItsSentence) {
  struct Case {
    const char* name;
    const char* tamper;
    std::string expected;
  };
  // Each change breaks one rule of the history check and leaves the rest of the history intact, so
  // no other refusal can come first. The half-applied case marks versions 7 and 3 to show that the
  // lowest one is named, whatever the order of the update.
  const std::vector<Case> cases = {
      {"unknown version 11",
       "INSERT INTO _schema_migrations (version, description, success, checksum, execution_time) "
       "VALUES (11, 'later', TRUE, x'00', 0)",
       "Could not run database migrations: migration 11 was previously applied but is missing in the resolved "
       "migrations"},
      {"half-applied row", "UPDATE _schema_migrations SET success = FALSE WHERE version IN (7, 3)",
       "Could not run database migrations: migration 3 is partially applied; fix and remove row from "
       "`_schema_migrations` table"},
      {"modified text", "UPDATE _schema_migrations SET checksum = x'00' WHERE version = 6",
       "Could not run database migrations: migration 6 was previously applied but has been modified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own for each case: in a shared file the damage of one case would still be
    // there and decide the answer of the next.
    TempDir case_dir;
    std::string path = case_dir / "tavorin.db";
    ASSERT_TRUE(run_database_migrations(path, workspace_migrations()));
    TestDb(path).exec(c.tamper);
    auto result = run_database_migrations(path, workspace_migrations());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.expected);
  }
}

TEST_F(MigrationRunnerTest, LineEndChangeAloneCountsAsModified) {
  ASSERT_TRUE(run_database_migrations(workspace, workspace_migrations()));
  auto changed = workspace_migrations();
  std::string& sql = changed[1].sql;
  // Changes only the first line end of migration 2. The SQL means the same to SQLite, but the
  // checksum covers the exact bytes. The text must contain a line end, or replace would throw on
  // the position find returns.
  sql.replace(sql.find('\n'), 1, "\r\n");
  auto result = run_database_migrations(workspace, changed);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "Could not run database migrations: migration 2 was previously applied but has been modified");
}

TEST_F(MigrationRunnerTest, FailingMigrationKeepsEarlierOnesAndRetriesAtNextRun) {
  auto first_three = workspace_migrations();
  first_three.resize(3);
  ASSERT_TRUE(run_database_migrations(workspace, first_three));
  // Puts a column in the way that migration 4 adds itself, so that migration fails while 1 to 3
  // are already committed.
  TestDb(workspace).exec("ALTER TABLE tasks ADD COLUMN owner TEXT");

  auto result = run_database_migrations(workspace, workspace_migrations());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "Could not run database migrations: while executing migration 4: error returned from database: "
            "(code: 1) duplicate column name: owner");
  {
    TestDb db(workspace);
    // The migration and its history row share one transaction, so the failure leaves neither:
    // version 4 is not recorded, and tasks has no parent_id column.
    EXPECT_EQ(db.scalar("SELECT group_concat(version) FROM _schema_migrations"), "1,2,3");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM pragma_table_info('tasks') WHERE name = 'parent_id'"), "0");
    // With the obstacle gone, the next run finds 1 to 3 recorded with matching checksums and goes
    // on from 4.
    db.exec("ALTER TABLE tasks DROP COLUMN owner");
  }
  ASSERT_TRUE(run_database_migrations(workspace, workspace_migrations()));
  EXPECT_EQ(TestDb(workspace).scalar("SELECT max(version) FROM _schema_migrations"), "10");
}

TEST_F(MigrationRunnerTest, JournalModeOfExistingFileIsKept) {
  {
    TestDb db(dir / "wal.db");
    EXPECT_EQ(db.scalar("PRAGMA journal_mode = WAL"), "wal");
  }
  ASSERT_TRUE(run_database_migrations(dir / "wal.db", workspace_migrations()));
  EXPECT_EQ(TestDb(dir / "wal.db").scalar("PRAGMA journal_mode"), "wal");
  ASSERT_TRUE(run_database_migrations(workspace, workspace_migrations()));
  // A file the runner creates itself stays in SQLite's default rollback mode, "delete".
  EXPECT_EQ(TestDb(workspace).scalar("PRAGMA journal_mode"), "delete");
}

TEST_F(MigrationRunnerTest, UnreachableLocationsAnswerTheirSentences) {
  TestDb(dir / "plain-file").exec("CREATE TABLE t(x)");
  // A regular file stands where a parent folder is needed, so creating the directories fails
  // before any database is opened.
  auto no_dir = run_database_migrations(dir / "plain-file/sub/tavorin.db", workspace_migrations());
  ASSERT_FALSE(no_dir);
  // rfind with position 0 can match only at the start, which makes this a prefix test; the cause
  // that follows is left open.
  EXPECT_EQ(no_dir.error().rfind("Could not create database directory: ", 0), 0u) << no_dir.error();

  // Here the parent folder exists, so the directory step passes and the failure comes from using a
  // folder as the database file. Creating the file and opening it report under the same opening
  // words, so the test does not depend on which of them refuses.
  std::filesystem::create_directories(dir / "a-folder");
  auto not_a_file = run_database_migrations(dir / "a-folder", workspace_migrations());
  ASSERT_FALSE(not_a_file);
  EXPECT_EQ(not_a_file.error().rfind("Could not connect to database for migrations at " + (dir / "a-folder") + ": ", 0),
            0u)
      << not_a_file.error();
}

}  // namespace
}  // namespace tavorin::db_migrations
