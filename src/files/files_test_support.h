// Test helpers of the files code: migrated files databases in temporary folders,
// WAV files written byte by byte (independently of the codec under test), and
// the process-wide storage locations pointed at a temporary workspace for tests
// that go through the real dispatcher.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "db_migrations/migration_runner.h"
#include "files/files_database.h"
#include "storage/storage_paths.h"
#include "testing/cpp/test_database.h"

namespace tavorin::files::test {

using tavorin::testing::TempDir;

inline FilesDbLocation migrated_files_db(const std::filesystem::path& path) {
  tavorin::testing::ensure_sqlite_extensions();
  auto migrated = db_migrations::run_database_migrations(path.string(), db_migrations::files_migrations());
  if (!migrated) throw std::runtime_error("files migration failed: " + migrated.error());
  return FilesDbLocation{path.string()};
}

// A temporary folder holding a migrated files database.
struct TempFilesDb {
  TempDir dir;
  FilesDbLocation location = migrated_files_db(dir.path() / "tavorin_files.db");
};

// Points the process-wide storage locations at a temporary workspace with a
// migrated files database for the lifetime of the object, for tests that go
// through the real dispatcher; the earlier locations come back afterwards.
class HeldTestStorage {
 public:
  HeldTestStorage() {
    tavorin::testing::ensure_sqlite_extensions();
    if (auto held = storage::current_storage_paths()) previous_ = held.value();
    auto workspace = dir_.path() / "workspace";
    std::filesystem::create_directories(workspace);
    paths_.workspace_root = workspace.string();
    paths_.workspace_db_path = (workspace / "tavorin.db").string();
    paths_.files_db_path = (workspace / "tavorin_files.db").string();
    paths_.workspace_db_connection = "sqlite:" + paths_.workspace_db_path;
    paths_.files_db_connection = "sqlite:" + paths_.files_db_path;
    paths_.workspace_mode = "default";
    paths_.files_database_mode = "same-as-workspace";
    location_ = migrated_files_db(paths_.files_db_path);
    storage::testing_hooks::replace_held_storage_paths(paths_);
  }
  ~HeldTestStorage() { storage::testing_hooks::replace_held_storage_paths(previous_); }
  HeldTestStorage(const HeldTestStorage&) = delete;
  HeldTestStorage& operator=(const HeldTestStorage&) = delete;

  const storage::StoragePaths& paths() const { return paths_; }
  const FilesDbLocation& location() const { return location_; }

 private:
  TempDir dir_;
  storage::StoragePaths paths_;
  FilesDbLocation location_;
  std::optional<storage::StoragePaths> previous_;
};

// A RIFF/WAVE file: `format_tag` 1 (PCM), 3 (float) or 0xFFFE (extensible PCM).
inline std::vector<uint8_t> wav_file(uint16_t format_tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                     const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xffff);
    u16(v >> 16);
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  bool extensible = format_tag == 0xFFFE;
  uint32_t fmt_size = extensible ? 40 : 16;
  tag("RIFF");
  u32(4 + 8 + fmt_size + 8 + static_cast<uint32_t>(data.size()));
  tag("WAVE");
  tag("fmt ");
  u32(fmt_size);
  u16(format_tag);
  u16(channels);
  u32(rate);
  u32(rate * channels * (bits / 8));
  u16(channels * (bits / 8));
  u16(bits);
  if (extensible) {
    u16(22);
    u16(bits);
    u32(channels == 1 ? 0x4 : 0x3);
    // KSDATAFORMAT_SUBTYPE_PCM
    const uint8_t guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                              0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    out.insert(out.end(), guid, guid + 16);
  }
  tag("data");
  u32(static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline std::vector<uint8_t> le16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xff));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return out;
}

inline std::vector<uint8_t> pcm16_wav(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
  return wav_file(1, channels, rate, 16, le16(samples));
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// What `soxi -<flag>` reports for a file ("r" rate, "c" channels, "s" samples).
inline std::string soxi(const std::string& flag, const std::filesystem::path& file) {
  auto out = run_child({"soxi", "-" + flag, file.string()});
  std::string text = out.stdout_text;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Raw rows of a table, for checks the API does not expose.
inline std::vector<std::pair<int64_t, int64_t>> chunk_rows(const FilesDbLocation& db, const std::string& asset_id) {
  std::vector<std::pair<int64_t, int64_t>> rows;
  for (const auto& row : tavorin::testing::TestDb(db.path).rows(
           "SELECT chunk_index, length(data) FROM file_chunks WHERE asset_id = ?1 ORDER BY 1", {asset_id}))
    rows.emplace_back(std::stoll(row[0]), std::stoll(row[1]));
  return rows;
}

// Runs one statement against the database outside the code under test.
inline void exec_sql(const FilesDbLocation& db, const std::string& sql) {
  auto error = tavorin::testing::TestDb(db.path).try_exec(sql);
  ASSERT_FALSE(error) << *error;
}

// One text column of the first row of a query (empty when none or NULL).
inline std::string query_text(const FilesDbLocation& db, const std::string& sql) {
  tavorin::testing::TestDb connection(db.path);
  auto stmt = connection.prepare(sql);
  if (!stmt) return "";
  auto row = stmt->step();
  return row && *row ? stmt->column_text(0) : "";
}

}  // namespace tavorin::files::test
