/*
 * Calls the recording commands by name through a test app, so argument parsing, the store and the
 * answered JSON are checked together. Both tests set up held storage before the app and pass
 * session ids that the commands then answer as asset ids or URIs. Samples and WAV bytes that go in
 * are compared with what the read commands or the URI give back.
 */
#include "files/recording_asset_commands.h"

#include <gtest/gtest.h>

#include "files/files_test_support.h"
#include "files/recording_store.h"
#include "testing/cpp/test_app.h"

namespace tavorin::files {
namespace {

using tavorin::testing::invoke;
using tavorin::testing::TestApp;

TEST(RecordingAssetCommands, SaveThenReadThroughTheDispatcher) {
  test::HeldTestStorage held;
  TestApp t;
  std::string session = "meeting";
  // The two extremes of a 16-bit sample are included to show that neither is clipped or changes
  // sign. Four samples at 16000 Hz last 0.25 ms, which integer division answers as 0.
  auto saved =
      invoke(t.app, "save_recording_wav_to_asset",
             {{"samples", {1, -1, 32767, -32768}}, {"sampleRate", 16000}, {"projectId", "p"}, {"sessionId", session}});
  ASSERT_TRUE(saved->ok) << saved->body;
  std::string uri = "tavorin-files://recording/" + session;
  EXPECT_EQ(saved->body,
            Json({{"assetId", session}, {"storageUri", uri}, {"absolutePath", uri}, {"durationMs", 0}}).dump());
  auto meta = invoke(t.app, "read_recording_wav_from_asset", {{"assetId", session}});
  EXPECT_EQ(meta->body, R"({"durationMs":0,"sampleRate":16000,"sampleCount":4})");
  auto wav = invoke(t.app, "read_recording_wav_bytes", {{"assetId", session}});
  ASSERT_TRUE(wav->ok);
  EXPECT_EQ(Json::parse(wav->body).get<std::vector<uint8_t>>(), test::pcm16_wav(1, 16000, {1, -1, 32767, -32768}));

  // 40000 lies above 32767, so the call is refused while its arguments are parsed, in a sentence
  // that names the argument.
  auto out_of_range = invoke(t.app, "save_recording_wav_to_asset",
                             {{"samples", {40000}}, {"sampleRate", 16000}, {"projectId", "p"}, {"sessionId", session}});
  EXPECT_EQ(
      out_of_range->body,
      "invalid args `samples` for command `save_recording_wav_to_asset`: invalid type: integer `40000`, expected i16");
}

TEST(RecordingAssetCommands, ImportsAnswerTheRecordingUri) {
  test::HeldTestStorage held;
  const auto& paths = held.paths();
  TestApp t;
  std::string session = "imported";
  auto bytes = test::pcm16_wav(1, 16000, {5, 6, 7});
  auto from_bytes =
      invoke(t.app, "import_recording_wav_bytes", {{"projectId", "p"}, {"sessionId", session}, {"data", bytes}});
  ASSERT_TRUE(from_bytes->ok) << from_bytes->body;
  EXPECT_EQ(from_bytes->body, "\"tavorin-files://recording/" + session + "\"");

  auto inside = std::filesystem::path(paths.workspace_root) / (session + ".wav");
  test::write_bytes(inside, bytes);
  std::string legacy_session = "legacy";
  auto legacy = invoke(t.app, "import_legacy_wav_recording",
                       {{"projectId", "p"}, {"sessionId", legacy_session}, {"wavPath", inside.string()}});
  ASSERT_TRUE(legacy->ok) << legacy->body;
  EXPECT_EQ(legacy->body, "\"tavorin-files://recording/" + legacy_session + "\"");
  // The import leaves its source file in place, so the test removes it from the workspace itself.
  std::filesystem::remove(inside);

  test::TempDir outside;
  // The same valid WAV bytes as before, so only the location can be the reason for the refusal.
  test::write_bytes(outside.path() / "x.wav", bytes);
  auto refused =
      invoke(t.app, "import_legacy_wav_recording",
             {{"projectId", "p"}, {"sessionId", legacy_session}, {"wavPath", (outside.path() / "x.wav").string()}});
  EXPECT_EQ(refused->body, kOutsideWorkspace);
}

}  // namespace
}  // namespace tavorin::files
