// Test helpers of the storage maintenance tests: small marked databases (one
// row naming where the database was made, its newest frames left in the WAL),
// file identities, and a fixture that isolates the process-wide state these
// commands read (the held locations and the write gate). Header-only, tests only.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/sqlite_database.h"
#include "storage/relocation_guard.h"
#include "storage/storage_config.h"
#include "storage/storage_paths.h"
#include "testing/cpp/test_database.h"

namespace tavorin::storage::test {

namespace fs = std::filesystem;
using tavorin::testing::TempDir;
using tavorin::testing::TestDb;

// A WAL-mode database holding marker(v) = `marker`; the row is committed but
// only in the "-wal" file (no checkpoint on close), as in a running program.
inline void make_marked_db(const fs::path& path, const std::string& marker) {
  tavorin::testing::ensure_sqlite_extensions();
  fs::create_directories(path.parent_path());
  auto db = sqlite::Connection::open(path, {.flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, .busy_timeout_ms = 0});
  ASSERT_TRUE(db) << db.error();
  sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  std::string sql =
      "PRAGMA journal_mode=WAL; CREATE TABLE marker(v TEXT); INSERT INTO marker VALUES ('" + marker + "');";
  auto done = db->exec(sql.c_str());
  ASSERT_TRUE(done) << done.error();
}

// The marker of the database at `path` ("<none>" when there is no such file).
inline std::string marker_of(const fs::path& path) {
  if (!fs::exists(path)) return "<none>";
  TestDb db(path.string());
  return db.scalar("SELECT v FROM marker");
}

inline std::string integrity_of(const fs::path& path) {
  TestDb db(path.string());
  return db.scalar("PRAGMA integrity_check");
}

inline ino_t inode_of(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A temporary root with an app config folder inside; the held locations are
// emptied (so relocations compare with the configuration on disk) and the write
// gate is open, both restored afterwards.
class StorageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    tavorin::testing::ensure_sqlite_extensions();
    auto held = current_storage_paths();
    if (held) held_ = *held;
    testing_hooks::replace_held_storage_paths(std::nullopt);
    testing_hooks::reset_relocation_guard();
  }
  void TearDown() override {
    testing_hooks::replace_held_storage_paths(held_);
    testing_hooks::reset_relocation_guard();
  }

  TempDir root;
  fs::path c = root.path() / "config/app.tavorin.desktop";
  fs::path d = c / "workspace";

 private:
  std::optional<StoragePaths> held_;
};

}  // namespace tavorin::storage::test
