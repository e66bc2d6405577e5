/*
 * Runs copy_database_bundle on real SQLite files in two folders under the fixture's root. A test
 * usually puts a marked database at the source, prepares the destination, copies, and then reads
 * back the marker to tell which database ended up under the name. The cases cover a live WAL, a
 * concurrent writer, leftovers and links at the destination, one file under two names, a missing
 * source and failures.
 */
#include "storage/database_relocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "storage/storage_test_support.h"

namespace tavorin::storage {
namespace {

using namespace test;

class CopyDatabaseBundle : public StorageFixture {
 protected:
  fs::path from = root.path() / "from";
  fs::path to = root.path() / "to";
};

// Copying the three files one by one used to miss what the WAL held or tear it.
TEST_F(CopyDatabaseBundle, CopyHoldsWhatOnlyTheWalHeld) {
  make_marked_db(from / "tavorin.db", "original");
  // Guards the test itself: with no WAL beside the source, the copy would prove nothing about
  // content held there.
  ASSERT_TRUE(fs::exists(from / "tavorin.db-wal"));
  auto copied = copy_database_bundle(from, to, "tavorin.db");
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_TRUE(*copied);
  EXPECT_FALSE(fs::exists(to / "tavorin.db-wal")) << "the copy needs no journal beside it";
  EXPECT_EQ(marker_of(to / "tavorin.db"), "original");
  EXPECT_EQ(integrity_of(to / "tavorin.db"), "ok");
  EXPECT_EQ(marker_of(from / "tavorin.db"), "original");
  // The backup is written under a name that contains ".copy-" and then renamed, so such a name
  // here would be a leftover.
  for (auto& entry : fs::directory_iterator(to))
    EXPECT_EQ(entry.path().filename().native().find(".copy-"), std::string::npos) << entry.path();
}

TEST_F(CopyDatabaseBundle, CopyWhileAnotherConnectionWritesIsConsistent) {
  make_marked_db(from / "tavorin.db", "original");
  {
    TestDb setup((from / "tavorin.db").string());
    setup.exec("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)");
  }
  std::atomic<bool> stop = false;
  std::atomic<int> committed = 0;
  std::thread writer([&] {
    TestDb db((from / "tavorin.db").string());
    while (!stop) {
      // Counted after the insert has returned, so the number may lag behind the committed rows but
      // never runs ahead of them.
      if (!db.try_exec("INSERT INTO notes(body) VALUES (hex(randomblob(2000)))")) ++committed;
    }
  });
  while (committed < 200) std::this_thread::yield();
  // The hook is a plain function pointer, so its lambda can't capture; these statics carry the
  // counter in and the number out.
  static std::atomic<int>* seen_before_backup;
  static int before_backup;
  seen_before_backup = &committed;
  testing_hooks::before_database_backup = [](const std::string&) { before_backup = seen_before_backup->load(); };
  auto copied = copy_database_bundle(from, to, "tavorin.db");
  testing_hooks::before_database_backup = nullptr;
  // The writer is joined before the first assertion, because a failed ASSERT returns at once and
  // destroying a joinable thread ends the process.
  stop = true;
  writer.join();
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_EQ(integrity_of(to / "tavorin.db"), "ok");
  TestDb copy((to / "tavorin.db").string());
  // Rows counted in the hook were committed before the first backup step, so the snapshot must
  // hold them. The writer may add more in between: with 230 counted, 233 in the copy passes and
  // 229 fails.
  EXPECT_GE(std::stoi(copy.scalar("SELECT count(*) FROM notes")), before_backup);
}

// A WAL left at the destination used to stay beside the new database and be
// replayed into it on the next open.
TEST_F(CopyDatabaseBundle, StaleJournalsAtTheDestinationAreRemovedFirst) {
  make_marked_db(to / "tavorin.db", "stale");
  ASSERT_TRUE(fs::exists(to / "tavorin.db-wal"));
  write_text(to / "tavorin.db-shm", "stale shm");
  make_marked_db(from / "tavorin.db", "original");
  ASSERT_TRUE(copy_database_bundle(from, to, "tavorin.db"));
  EXPECT_FALSE(fs::exists(to / "tavorin.db-wal"));
  EXPECT_FALSE(fs::exists(to / "tavorin.db-shm"));
  EXPECT_EQ(marker_of(to / "tavorin.db"), "original");
  EXPECT_EQ(integrity_of(to / "tavorin.db"), "ok");
}

// A copy through a planted link used to overwrite whatever the link named.
TEST_F(CopyDatabaseBundle, PlantedLinksAtTheDestinationAreReplacedNotFollowed) {
  write_text(root.path() / "precious", "keep me");
  write_text(root.path() / "precious-wal", "keep me too");
  fs::create_directories(to);
  fs::create_symlink(root.path() / "precious", to / "tavorin.db");
  // The journal name is a link too, since it is removed by its own step, apart from the rename
  // that replaces the database name.
  fs::create_symlink(root.path() / "precious-wal", to / "tavorin.db-wal");
  make_marked_db(from / "tavorin.db", "original");
  ASSERT_TRUE(copy_database_bundle(from, to, "tavorin.db"));
  EXPECT_EQ(read_text(root.path() / "precious"), "keep me");
  EXPECT_EQ(read_text(root.path() / "precious-wal"), "keep me too");
  EXPECT_FALSE(fs::is_symlink(to / "tavorin.db"));
  // symlink_status looks at the name itself, so even a dangling link left here would fail the
  // check.
  EXPECT_FALSE(fs::exists(fs::symlink_status(to / "tavorin.db-wal")));
  EXPECT_EQ(marker_of(to / "tavorin.db"), "original");
}

// The same folder under another spelling used to be copied onto itself.
TEST_F(CopyDatabaseBundle, SameFileUnderAnotherNameIsLeftAlone) {
  make_marked_db(from / "tavorin.db", "original");
  fs::create_directory_symlink(from, root.path() / "alias");
  // The marker would read "original" after a self-copy as well. The inode tells the difference,
  // because a copy arrives by rename and brings a new one.
  ino_t before = inode_of(from / "tavorin.db");
  auto copied = copy_database_bundle(from, root.path() / "alias", "tavorin.db");
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_FALSE(*copied);
  EXPECT_EQ(inode_of(from / "tavorin.db"), before);
  EXPECT_EQ(marker_of(from / "tavorin.db"), "original");
}

// A missing source is a success that answers false, and the database already at the destination
// stays.
TEST_F(CopyDatabaseBundle, NoSourceCopiesNothing) {
  make_marked_db(to / "tavorin.db", "kept");
  auto copied = copy_database_bundle(from, to, "tavorin.db");
  ASSERT_TRUE(copied) << copied.error();
  EXPECT_FALSE(*copied);
  EXPECT_EQ(marker_of(to / "tavorin.db"), "kept");
}

TEST_F(CopyDatabaseBundle, FailuresAnswerTheirSentenceAndLeaveNoTemporaryFile) {
  // These bytes carry no SQLite header, so the failure comes during the backup, after the
  // temporary file was created. The empty folder checked below shows that it was removed again.
  write_text(from / "tavorin.db", std::string(4096, 'x'));
  auto garbage = copy_database_bundle(from, to, "tavorin.db");
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error(), "Could not copy " + (from / "tavorin.db").string() + ": file is not a database");
  EXPECT_TRUE(fs::is_empty(to));

  // A regular file can't hold a subfolder, so creating the destination fails before the source is
  // looked at.
  write_text(root.path() / "blocker", "x");
  auto blocked = copy_database_bundle(from, root.path() / "blocker/sub", "tavorin.db");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), "Could not create database directory: Not a directory");
}

}  // namespace
}  // namespace tavorin::storage
