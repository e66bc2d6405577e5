#include "ollama/archive_unpack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/cpp/fake_download_host.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/temp_dir.h"

namespace tavorin::ollama {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::TempDir;
using tavorin::testing::fakes::make_tar_gz;

Status unpack_bytes(const std::string& bytes, const fs::path& into, const fs::path& scratch) {
  fs::path file = scratch / "archive.tgz";
  std::ofstream(file, std::ios::binary) << bytes;
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  Status result = unpack_archive_fd(fd, fs::canonical(into).string());
  close(fd);
  return result;
}

TEST(OllamaArchiveUnpack, RefusesEntriesThatReachOutsideTheFolder) {
  const std::pair<const char*, std::vector<std::pair<std::string, std::string>>> cases[] = {
      {"parent name", {{"../escaped", "x"}}},
      {"nested parent name", {{"bin/../../escaped", "x"}}},
      {"absolute name", {{"/tmp/tavorin-escaped", "x"}}},
      {"link to a parent", {{"up", "->../escaped"}}},
      {"absolute link", {{"passwd", "->/etc/passwd"}}},
      {"through a link", {{"dir", "->."}, {"dir/../../escaped", "x"}}},
      {"write through own link", {{"sub/", ""}, {"sub/link", "->.."}, {"sub/link/escaped", "x"}}},
  };
  for (const auto& [name, entries] : cases) {
    TempDir outer;
    fs::create_directories(outer.path() / "into");
    Status result = unpack_bytes(make_tar_gz(entries), outer.path() / "into", outer.path());
    EXPECT_FALSE(result.ok()) << name;
    EXPECT_FALSE(fs::exists(outer.path() / "escaped")) << name;
    EXPECT_FALSE(fs::exists("/tmp/tavorin-escaped")) << name;
  }
}

TEST(OllamaArchiveUnpack, WritesFilesFoldersAndInnerLinks) {
  TempDir outer;
  fs::create_directories(outer.path() / "into");
  Status result =
      unpack_bytes(make_tar_gz({{"a/", ""}, {"a/b.txt", "bee"}, {"a/c", "->b.txt"}, {"a/d/e", "->../b.txt"}}),
                   outer.path() / "into", outer.path());
  ASSERT_TRUE(result.ok()) << result.error();
  std::ifstream in(outer.path() / "into/a/c");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "bee");
  EXPECT_EQ(fs::read_symlink(outer.path() / "into/a/d/e"), "../b.txt");
}

}  // namespace
}  // namespace tavorin::ollama
