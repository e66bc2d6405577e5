/*
 * Runs the file-asset commands by name through a test application, so argument parsing, storage
 * lookup, the store and the form of the reply are checked together. Replies are compared as exact
 * text, for errors too. Apart from the last test, which takes the storage paths away, each test
 * first holds test storage and then builds the application, so the handlers find a database.
 */
#include "files/file_asset_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "files/files_test_support.h"
#include "testing/cpp/test_app.h"

namespace tavorin::files {
namespace {

using tavorin::testing::invoke;
using tavorin::testing::TestApp;

// The data is passed as Json, not as bytes, so that callers can hand over a number array, a binary
// value or numbers that don't fit a byte.
Json save_args(const std::string& id, Json data) {
  return Json{{"assetId", id},   {"projectId", "project-x"},      {"linkedId", id},
              {"name", "a.pdf"}, {"mimeType", "application/pdf"}, {"data", std::move(data)}};
}

TEST(FileAssetCommands, DocumentRoundTripThroughTheDispatcher) {
  test::HeldTestStorage held;
  TestApp t;
  std::string id = "document";
  auto saved = invoke(t.app, "save_document_blob", save_args(id, {1, 2, 3}));
  // The reply can be absent, so it is tested before its fields are used, in the message as well.
  ASSERT_TRUE(saved && saved->ok) << (saved ? saved->body : "unknown");
  EXPECT_EQ(
      saved->body,
      R"({"assetId":")" + id + R"(","assetType":"document","projectId":"project-x","linkedId":")" + id +
          R"(","name":"a.pdf","mimeType":"application/pdf","byteSize":3,"storageUri":"tavorin-files://document/)" + id +
          R"("})");
  auto read = invoke(t.app, "read_document_blob", {{"assetId", id}});
  EXPECT_EQ(read->body, "[1,2,3]");
  auto meta = invoke(t.app, "read_file_asset_meta", {{"assetId", id}});
  EXPECT_EQ(meta->body, saved->body);
  EXPECT_EQ(invoke(t.app, "delete_file_asset", {{"assetId", id}})->body, "null");
  auto gone = invoke(t.app, "read_document_blob", {{"assetId", id}});
  EXPECT_FALSE(gone->ok);
  EXPECT_EQ(gone->body, "Could not read document blob: Query returned no rows");
}

// The buffer is one byte larger than the declared size, so a file longer than it claims gives a
// longer vector and fails the comparison. Reading at offset 0 with pread doesn't depend on where
// the descriptor's position was left, and a failed read gives an empty vector.
std::vector<uint8_t> contents_of(const SealedMemoryFile& file) {
  std::vector<uint8_t> bytes(file.size + 1);
  ssize_t n = pread(file.fd.get(), bytes.data(), bytes.size(), 0);
  bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return bytes;
}

// For the window's bridge the blob goes from the database into one sealed
// memory file, in pieces, with nothing in the reply's text but null.
TEST(FileAssetCommands, InTheBridgesFormTheBlobLeavesAsOneSealedMemoryFile) {
  test::HeldTestStorage held;
  TestApp t;
  // The size is 716,803 bytes, three past a whole number of KiB, so pieces of whole KiB must end
  // with a partial one.
  std::vector<uint8_t> large(700 * 1024 + 3);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"empty", {}}, {"three bytes", {1, 2, 3}}, {"several pieces", large}};
  for (const auto& c : cases) {
    // A binary value carries the bytes directly. The commands take it as well as the number arrays
    // used in the other tests.
    ASSERT_TRUE(invoke(t.app, "save_document_blob", save_args(c.name, Json::binary(c.bytes)))->ok) << c.name;
    auto read = invoke(t.app, "read_document_blob", {{"assetId", c.name}}, lib::ReplyForm::kPartsApart);
    ASSERT_TRUE(read && read->ok) << c.name << ": " << (read ? read->body : "unknown");
    EXPECT_EQ(read->body, "null") << c.name;
    EXPECT_TRUE(read->binaries.empty()) << c.name;
    ASSERT_EQ(read->files.size(), 1u) << c.name;
    // The path is empty because the file stands for the whole reply, not for a value under some
    // key.
    EXPECT_EQ(read->files[0].path, Json::array()) << c.name;
    const SealedMemoryFile& file = *read->files[0].file;
    EXPECT_EQ(file.size, c.bytes.size()) << c.name;
    EXPECT_EQ(contents_of(file), c.bytes) << c.name;
    // The write, shrink and grow seals fix content and length, and F_SEAL_SEAL stops the set of
    // seals from changing. The mask keeps the check to these four, so a further seal wouldn't fail
    // it.
    int seals = fcntl(file.fd.get(), F_GET_SEALS);
    EXPECT_EQ(seals & (F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL),
              F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL)
        << c.name;
    // The same command without the parts-apart form answers the same bytes as a JSON array in the
    // text.
    auto as_text = invoke(t.app, "read_document_blob", {{"assetId", c.name}});
    EXPECT_EQ(as_text->body, byte_array_json(c.bytes)) << c.name;
  }
  // An error stays in the body in this form too, and no file comes with it, not even an empty one.
  auto missing = invoke(t.app, "read_document_blob", {{"assetId", "missing"}}, lib::ReplyForm::kPartsApart);
  EXPECT_FALSE(missing->ok);
  EXPECT_EQ(missing->body, "Could not read document blob: Query returned no rows");
  EXPECT_TRUE(missing->files.empty());
}

TEST(FileAssetCommands, ChunksAndProjectDeleteThroughTheDispatcher) {
  test::HeldTestStorage held;
  TestApp t;
  std::string id = "chunked";
  std::string project = "project";
  // A single chunk that also finalizes makes a complete recording, so the reply already carries
  // the size 2.
  Json args = {{"assetId", id},           {"projectId", project}, {"linkedId", id}, {"name", "n"},
               {"mimeType", "audio/wav"}, {"chunkIndex", 0},      {"data", {9, 8}}, {"finalize", true}};
  auto written = invoke(t.app, "write_file_asset_chunks", args);
  ASSERT_TRUE(written->ok) << written->body;
  EXPECT_EQ(Json::parse(written->body)["byteSize"], 2);
  auto chunk = invoke(t.app, "read_file_asset_chunk", {{"assetId", id}, {"chunkIndex", 0}});
  EXPECT_EQ(chunk->body, R"({"assetId":")" + id + R"(","chunkIndex":0,"data":[9,8],"totalChunks":1})");
  EXPECT_EQ(invoke(t.app, "delete_file_assets_for_project", {{"projectId", project}})->body, "1");
  // The second delete finds nothing left and answers 0 instead of an error.
  EXPECT_EQ(invoke(t.app, "delete_file_assets_for_project", {{"projectId", project}})->body, "0");
}

TEST(FileAssetCommands, ArgumentsAreRefusedBeforeTheBodyRuns) {
  test::HeldTestStorage held;
  TestApp t;
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  // The cases cover a missing key, a wrong type, a number just past the byte range (256) and ids
  // with control characters. Nothing is stored beforehand, so a read that got past its arguments
  // would answer with a query error instead of the expected sentence.
  const Case cases[] = {
      {"read_document_blob", Json::object(),
       "invalid args `assetId` for command `read_document_blob`: command read_document_blob missing required key "
       "assetId"},
      {"read_file_asset_chunk",
       {{"assetId", "a"}, {"chunkIndex", "1"}},
       "invalid args `chunkIndex` for command `read_file_asset_chunk`: invalid type: string \"1\", expected u32"},
      {"save_document_blob", save_args("a", {1, 256}),
       "invalid args `data` for command `save_document_blob`: invalid type: integer `256`, expected u8"},
      {"read_document_blob", {{"assetId", std::string("a\0b", 3)}}, kAssetIdControlCharacters},
      {"save_document_blob", save_args("line\nfeed", {1}), kAssetIdControlCharacters},
      {"delete_file_asset", {{"assetId", "\x01"}}, kAssetIdControlCharacters},
  };
  for (const auto& c : cases) {
    auto reply = invoke(t.app, c.command, c.args);
    ASSERT_TRUE(reply) << c.command;
    EXPECT_FALSE(reply->ok) << c.command;
    EXPECT_EQ(reply->body, c.error) << c.command;
  }
}

TEST(FileAssetCommands, WithoutStorageLocationsTheirSentenceIsAnswered) {
  // Stays empty if no paths were held, so the restore below brings back that state as well.
  std::optional<storage::StoragePaths> previous;
  if (auto held = storage::current_storage_paths()) previous = held.value();
  storage::testing_hooks::replace_held_storage_paths(std::nullopt);
  TestApp t;
  auto reply = invoke(t.app, "read_document_blob", {{"assetId", "a"}});
  // The paths are put back before the reply is checked, so a failing check can't leave later tests
  // without storage.
  storage::testing_hooks::replace_held_storage_paths(previous);
  EXPECT_EQ(reply->body, "Storage paths are not initialized.");
}

}  // namespace
}  // namespace tavorin::files
