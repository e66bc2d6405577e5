/*
 * Checks that a durable write swaps in the new content, flushes the temporary file before the
 * folder, and leaves nothing behind when it fails. The tests watch flushes through the global
 * after_durable_sync hook and count folder entries to find leftovers. The helpers for errno
 * sentences, owned descriptors and random names are tested here too.
 */
#include "common/durable_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/file_descriptor.h"
#include "common/random_name.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DurableFileTest : public ::testing::Test {
 protected:
  // The hook is global and captures a local of the test, so it must not outlive the test.
  void TearDown() override { testing_hooks::after_durable_sync = nullptr; }
  testing::TempDir dir_;
};

TEST_F(DurableFileTest, ReplacesTheFileAndFlushesItAndItsFolder) {
  fs::path target = dir_.path() / "storage.json";
  std::ofstream(target) << "old";
  std::vector<fs::path> synced;
  testing_hooks::after_durable_sync = [&](const fs::path& path) { synced.push_back(path); };

  ASSERT_TRUE(write_file_durably(target, "new content", {.mode = 0600}));

  EXPECT_EQ(read_text(target), "new content");
  ASSERT_EQ(synced.size(), 2u);
  EXPECT_EQ(synced[0].parent_path(), dir_.path());  // the temporary file, before the rename
  EXPECT_NE(synced[0], target);
  EXPECT_EQ(synced[1], dir_.path());
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // A usual umask of 022 takes nothing away from 0600.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // One entry means that only the target is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(DurableFileTest, AFailedWriteLeavesNoTemporaryFile) {
  fs::path missing = dir_.path() / "no-such-folder" / "file";
  // The folder is absent, so opening the temporary file already fails.
  Status written = write_file_durably(missing, "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), errno_text(ENOENT));

  fs::path folder_target = dir_.path() / "taken";
  fs::create_directory(folder_target);
  fs::create_directory(folder_target / "inside");  // a non-empty folder cannot be renamed over
  // Here only the rename fails, so a temporary file did exist and had to be removed.
  Status renamed = write_file_durably(folder_target, "x");
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error(), errno_text(EISDIR));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST(ErrnoText, IsTheSystemSentence) {
  EXPECT_EQ(errno_text(ENOENT), "No such file or directory");
  EXPECT_EQ(errno_text(EACCES), "Permission denied");
}

TEST(UniqueFd, ClosesOnceAndReportsTheCloseError) {
  // A duplicate, so that closing it leaves standard output open.
  int raw = ::dup(1);
  ASSERT_GE(raw, 0);
  UniqueFd fd(raw);
  UniqueFd moved = std::move(fd);
  EXPECT_FALSE(fd.ok());
  EXPECT_EQ(moved.close(), 0);
  EXPECT_FALSE(moved.ok());
  EXPECT_EQ(moved.close(), 0);  // nothing left to close
}

TEST(RandomName, HasTheAskedShapeAndDoesNotRepeat) {
  std::string a = random_hex_name(8), b = random_hex_name(8);
  // The argument counts bytes, and each takes two digits.
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  std::string uuid = random_uuid_v4();
  ASSERT_EQ(uuid.size(), 36u);
  // Index 14 holds the version and index 19 the variant, whose leading bits 10 allow only 8, 9, a
  // or b.
  EXPECT_EQ(uuid[14], '4');
  EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);
  for (size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(uuid[dash], '-');
}

}  // namespace
}  // namespace tavorin
