#include "files/file_asset_commands.h"

#include <gtest/gtest.h>

#include "files/files_test_support.h"
#include "testing/cpp/test_app.h"

namespace tavorin::files {
namespace {

using tavorin::testing::invoke;
using tavorin::testing::TestApp;

Json save_args(const std::string& id, Json data) {
  return Json{{"assetId", id},   {"projectId", "project-x"},      {"linkedId", id},
              {"name", "a.pdf"}, {"mimeType", "application/pdf"}, {"data", std::move(data)}};
}

TEST(FileAssetCommands, DocumentRoundTripThroughTheDispatcher) {
  test::HeldTestStorage held;
  TestApp t;
  std::string id = "document";
  auto saved = invoke(t.app, "save_document_blob", save_args(id, {1, 2, 3}));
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

TEST(FileAssetCommands, ChunksAndProjectDeleteThroughTheDispatcher) {
  test::HeldTestStorage held;
  TestApp t;
  std::string id = "chunked";
  std::string project = "project";
  Json args = {{"assetId", id},           {"projectId", project}, {"linkedId", id}, {"name", "n"},
               {"mimeType", "audio/wav"}, {"chunkIndex", 0},      {"data", {9, 8}}, {"finalize", true}};
  auto written = invoke(t.app, "write_file_asset_chunks", args);
  ASSERT_TRUE(written->ok) << written->body;
  EXPECT_EQ(Json::parse(written->body)["byteSize"], 2);
  auto chunk = invoke(t.app, "read_file_asset_chunk", {{"assetId", id}, {"chunkIndex", 0}});
  EXPECT_EQ(chunk->body, R"({"assetId":")" + id + R"(","chunkIndex":0,"data":[9,8],"totalChunks":1})");
  EXPECT_EQ(invoke(t.app, "delete_file_assets_for_project", {{"projectId", project}})->body, "1");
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
  std::optional<storage::StoragePaths> previous;
  if (auto held = storage::current_storage_paths()) previous = held.value();
  storage::testing_hooks::replace_held_storage_paths(std::nullopt);
  TestApp t;
  auto reply = invoke(t.app, "read_document_blob", {{"assetId", "a"}});
  storage::testing_hooks::replace_held_storage_paths(previous);
  EXPECT_EQ(reply->body, "Storage paths are not initialized.");
}

}  // namespace
}  // namespace tavorin::files
