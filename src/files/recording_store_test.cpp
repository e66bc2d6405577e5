/*
 * Runs the recording store against a temporary database in each test and checks both the raw chunk
 * rows and what the readers make of them. Samples go in through the sample or WAV entry points,
 * and the expected bytes come from separate test helpers or from SoX, so the store's WAV writer is
 * not checked only against itself. The file tests also look at permissions, links, the order of
 * flushes and the bounds of the workspace.
 */
#include "files/recording_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/durable_file.h"
#include "files/blob_store.h"
#include "files/files_test_support.h"
#include "files/wav_codec.h"

namespace tavorin::files {
namespace {

using Rows = std::vector<std::pair<int64_t, int64_t>>;
using test::TempFilesDb;

// Neighbouring samples differ, so audio shifted by a sample or two does not compare equal. The
// values wrap at 16 bits: index 4681 gives 32767 and index 4682 gives -32762, so negative samples
// occur too.
std::vector<int16_t> ramp(size_t count) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(i * 7);
  return samples;
}

TEST(RecordingStore, SampleCountsGiveTheChunkRows) {
  TempFilesDb db;
  struct Case {
    const char* name;
    size_t samples;
    // Pairs of chunk index and byte length, in index order, with the empty end chunk included.
    Rows rows;
  };
  // The counts sit around the chunk limit: 524,288 samples of two bytes fill 1,048,576 bytes
  // exactly, and one sample more opens a second chunk of 2 bytes. A full chunk must not be
  // followed by a second empty one.
  const Case cases[] = {
      {"no samples", 0, {{0, 0}}},
      {"one full chunk", 524'288, {{0, 1'048'576}, {1, 0}}},
      {"one sample more", 524'289, {{0, 1'048'576}, {1, 2}, {2, 0}}},
  };
  for (const auto& c : cases) {
    // Each case has a session of its own, and two of these recordings are read again after the
    // loop.
    std::string session = std::string("session-") + std::to_string(c.samples);
    auto saved = store_recording_samples(db.location, "project-1", session, ramp(c.samples), 16000);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(test::chunk_rows(db.location, session), c.rows) << c.name;
    EXPECT_EQ(to_json(*saved).dump(), Json({{"assetId", session},
                                            {"storageUri", "tavorin-files://recording/" + session},
                                            {"absolutePath", "tavorin-files://recording/" + session},
                                            {"durationMs", c.samples * 1000 / 16000}})
                                          .dump());
    // The size counts audio only, as the end chunk adds nothing to it.
    auto meta = read_file_asset_meta(db.location, session);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->byte_size, c.samples * 2);
    EXPECT_EQ(meta->name, session + ".wav");
    EXPECT_EQ(meta->mime_type, "audio/wav");
    EXPECT_EQ(
        to_json(*read_recording_asset_meta(db.location, session)).dump(),
        Json({{"durationMs", c.samples * 1000 / 16000}, {"sampleRate", 16000}, {"sampleCount", c.samples}}).dump());
  }
  auto empty_wav = read_recording_wav_bytes(db.location, "session-0");
  ASSERT_TRUE(empty_wav);
  EXPECT_EQ(empty_wav->size(), 44u);
  // The last sample of this recording lies alone in the second chunk, so the comparison also
  // covers joining chunks.
  auto full = read_recording_wav_bytes(db.location, "session-524289");
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, test::pcm16_wav(1, 16000, ramp(524'289)));
}

// A shorter recording stored under a session that held a longer one used to
// keep the old rows after its end, replayed after the new audio.
TEST(RecordingStore, RestoringAShorterRecordingLeavesNoStaleAudio) {
  TempFilesDb db;
  // 2,400,000 bytes fill two whole chunks and part of a third, so with the end chunk there are
  // four rows. The second store must leave just two.
  ASSERT_TRUE(store_recording_samples(db.location, "p", "s", ramp(1'200'000), 16000));
  ASSERT_TRUE(store_recording_samples(db.location, "p", "s", ramp(10), 16000));
  EXPECT_EQ(test::chunk_rows(db.location, "s"), (Rows{{0, 20}, {1, 0}}));
  // Stale rows would show here as well, because the sample count is summed over the asset's
  // chunks.
  EXPECT_EQ(read_recording_asset_meta(db.location, "s")->sample_count, 10u);
  EXPECT_EQ(read_file_asset_meta(db.location, "s")->byte_size, 20u);
}

TEST(RecordingStore, OtherRatesAreStoredAtSixteenKilohertzWithMatchingDuration) {
  TempFilesDb db;
  // One second at 48000 Hz must become 16,000 samples and still last one second. If the samples
  // were stored without conversion, the readers would report three seconds.
  auto saved = store_recording_samples(db.location, "p", "rate-48k", std::vector<int16_t>(48'000, 500), 48000);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->duration_ms, 1000u);
  auto meta = read_recording_asset_meta(db.location, "rate-48k");
  EXPECT_EQ(meta->sample_count, 16'000u);
  EXPECT_EQ(meta->duration_ms, 1000u);

  // A rate of 0 divides by 1 instead, so 3 samples count as 3 seconds.
  auto zero = store_recording_samples(db.location, "p", "rate-0", std::vector<int16_t>(3, 1), 0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->duration_ms, 3000u);
}

TEST(RecordingStore, ReadersOfAnIdWithoutChunksAnswerNoSamples) {
  TempFilesDb db;
  EXPECT_EQ(to_json(*read_recording_asset_meta(db.location, "none")).dump(),
            R"({"durationMs":0,"sampleRate":16000,"sampleCount":0})");
  // A header without audio, the same answer as for a stored recording that has no samples.
  EXPECT_EQ(read_recording_wav_bytes(db.location, "none")->size(), 44u);
}

TEST(RecordingStore, AnOddTotalDropsTheLastByte) {
  TempFilesDb db;
  AssetFields fields{"odd", "p", "odd", "odd.wav", "audio/wav"};
  // Written as a raw chunk, since the sample path always stores an even number of bytes. The bytes
  // 1, 0 form the sample 1 and the final 2 has no partner.
  ASSERT_TRUE(write_file_asset_chunk(db.location, fields, 0, std::vector<uint8_t>{1, 0, 2}, true));
  EXPECT_EQ(read_recording_asset_meta(db.location, "odd")->sample_count, 1u);
  EXPECT_EQ(*read_recording_wav_bytes(db.location, "odd"), test::pcm16_wav(1, 16000, {1}));
}

TEST(RecordingStore, ExportedCopyIsPrivateAndSoxReadsIt) {
  TempFilesDb db;
  ASSERT_TRUE(store_recording_samples(db.location, "p", "meeting", ramp(16'000), 16000));
  // Two folder levels are missing, so the export has to create the parent before the child.
  auto target = db.dir.path() / "tavorin-recordings-x" / "nested" / "meeting.wav";
  ASSERT_TRUE(export_recording_wav_file(db.location, "meeting", target));
  struct stat folder {
  }, file{};
  ASSERT_EQ(::stat(target.parent_path().c_str(), &folder), 0);
  ASSERT_EQ(::stat(target.c_str(), &file), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  // One second of audio at the stored rate, so the sample count and the sample rate are the same
  // number.
  EXPECT_EQ(test::soxi("s", target), "16000");
  EXPECT_EQ(test::soxi("r", target), "16000");

  // An existing file, or a link, at the destination is replaced, not followed.
  auto elsewhere = db.dir.path() / "elsewhere.txt";
  test::write_bytes(elsewhere, {'k', 'e', 'e', 'p'});
  std::filesystem::remove(target);
  std::filesystem::create_symlink(elsewhere, target);
  ASSERT_TRUE(export_recording_wav_file(db.location, "meeting", target));
  EXPECT_FALSE(std::filesystem::is_symlink(target));
  // Had the link been followed, the WAV would have replaced these four bytes.
  EXPECT_EQ(std::filesystem::file_size(elsewhere), 4u);
  // The 44-byte header and 16,000 samples of two bytes each.
  EXPECT_EQ(std::filesystem::file_size(target), 44u + 32'000u);

  auto empty = db.dir.path() / "empty.wav";
  // An id without chunks is no error for the export either; it gives a file with only the header.
  ASSERT_TRUE(export_recording_wav_file(db.location, "unknown", empty));
  EXPECT_EQ(std::filesystem::file_size(empty), 44u);
}

// The exported copy was renamed into place without a flush, so a power cut could
// leave an empty or torn file under the final name.
TEST(RecordingStore, AnExportedCopyIsFlushedBeforeAndAfterItsRename) {
  TempFilesDb db;
  ASSERT_TRUE(store_recording_samples(db.location, "p", "meeting", ramp(1600), 16000));
  auto target = db.dir.path() / "meeting.wav";
  // Filled by the hook below in the order of the flushes, which is what the test is about.
  std::vector<std::filesystem::path> synced;
  tavorin::testing_hooks::after_durable_sync = [&](const std::filesystem::path& path) { synced.push_back(path); };
  Status exported = export_recording_wav_file(db.location, "meeting", target);
  // The hook refers to the local `synced`, so it is cleared before the first assertion that could
  // leave the test early.
  tavorin::testing_hooks::after_durable_sync = nullptr;
  ASSERT_TRUE(exported) << exported.error();
  // The first flush is for a file beside the target under another name, so its content is on disk
  // before the rename. The second is for the folder, which makes the rename itself last.
  ASSERT_EQ(synced.size(), 2u);
  EXPECT_EQ(synced[0].parent_path(), target.parent_path());
  EXPECT_NE(synced[0], target);
  EXPECT_EQ(synced[1], target.parent_path());
}

TEST(RecordingStore, StereoImportReadsBackAsSixteenKilohertzMono) {
  TempFilesDb db;
  const size_t frames = 48'000 * 2;  // two seconds
  // Two channels need two values per frame, so 96,000 frames take 192,000 values. At a third of
  // the rate and with one channel, 32,000 samples remain.
  std::vector<int16_t> interleaved(frames * 2, 1000);
  auto uri = import_recording_wav_bytes(db.location, "p", "stereo", test::pcm16_wav(2, 48000, interleaved));
  ASSERT_TRUE(uri) << uri.error();
  EXPECT_EQ(*uri, "tavorin-files://recording/stereo");
  auto wav = read_recording_wav_bytes(db.location, "stereo");
  ASSERT_TRUE(wav);
  auto file = db.dir.path() / "stereo.wav";
  // The WAV goes to disk so that SoX, which shares no code with the store, can judge its header.
  test::write_bytes(file, *wav);
  EXPECT_EQ(test::soxi("r", file), "16000");
  EXPECT_EQ(test::soxi("c", file), "1");
  EXPECT_EQ(test::soxi("s", file), "32000");
  EXPECT_EQ(read_recording_asset_meta(db.location, "stereo")->duration_ms, 2000u);
}

TEST(RecordingStore, ImportRefusalsKeepTheirSentences) {
  TempFilesDb db;
  // Three bytes are one whole 24-bit sample, so the width is the reason for the refusal and not a
  // cut-off file.
  EXPECT_EQ(import_recording_wav_bytes(db.location, "p", "bad", test::wav_file(1, 1, 16000, 24, {0, 0, 0})).error(),
            "Could not read WAV sample: 24-bit samples are wider than 16 bits");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the decoder's reason open.
  EXPECT_EQ(import_recording_wav_bytes(db.location, "p", "bad", std::vector<uint8_t>{'n', 'o'})
                .error()
                .rfind(kReadWavBytesFailed, 0),
            0u);
  // Both failures happen before the store, so not even an end chunk is written.
  EXPECT_TRUE(test::chunk_rows(db.location, "bad").empty());
}

TEST(RecordingStore, LegacyImportOnlyTakesFilesInsideTheWorkspace) {
  TempFilesDb db;
  auto workspace = db.dir.path() / "workspace";
  auto outside = db.dir.path() / "outside";
  std::filesystem::create_directories(workspace / "recordings");
  std::filesystem::create_directories(outside);
  auto wav = test::pcm16_wav(1, 16000, {1, 2, 3, 4});
  test::write_bytes(workspace / "recordings" / "inside.wav", wav);
  test::write_bytes(outside / "outside.wav", wav);
  // The link lies inside the workspace but its target does not; the decision must rest on the
  // resolved path.
  std::filesystem::create_symlink(outside / "outside.wav", workspace / "recordings" / "link.wav");
  // A sibling whose name starts like the workspace is not inside it.
  std::filesystem::create_directories(db.dir.path() / "workspace-2");
  test::write_bytes(db.dir.path() / "workspace-2" / "near.wav", wav);

  struct Case {
    const char* name;
    std::string path;
    std::string expected;  // the URI, or the error sentence
  };
  const std::string missing = (workspace / "missing.wav").string();
  const std::string folder = (workspace / "recordings").string();
  const Case cases[] = {
      {"inside", (workspace / "recordings" / "inside.wav").string(), "tavorin-files://recording/session"},
      {"inside through dot-dot", (workspace / "recordings" / ".." / "recordings" / "inside.wav").string(),
       "tavorin-files://recording/session"},
      {"outside", (outside / "outside.wav").string(), kOutsideWorkspace},
      {"link inside pointing outside", (workspace / "recordings" / "link.wav").string(), kOutsideWorkspace},
      {"name prefix only", (db.dir.path() / "workspace-2" / "near.wav").string(), kOutsideWorkspace},
      {"a folder", folder, "Recording file not found: " + folder},
      {"missing", missing, "Recording file not found: " + missing},
  };
  // The cases share one session. Refused paths must not disturb what the accepted ones stored, so
  // four samples are still there after the loop.
  for (const auto& c : cases) {
    auto result = import_legacy_wav_recording(db.location, workspace.string(), "p", "session", c.path);
    EXPECT_EQ(result ? *result : result.error(), c.expected) << c.name;
  }
  EXPECT_TRUE(std::filesystem::exists(workspace / "recordings" / "inside.wav"));
  EXPECT_EQ(read_recording_asset_meta(db.location, "session")->sample_count, 4u);

  // An ordinary file in the right place passes each path check, so the failure comes from the
  // decoder and carries the prefix for opening a WAV.
  test::write_bytes(workspace / "not-a-wav.wav", {'x', 'y'});
  auto bad =
      import_legacy_wav_recording(db.location, workspace.string(), "p", "s2", (workspace / "not-a-wav.wav").string());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind(kOpenWavFailed, 0), 0u) << bad.error();
  // The recording itself exists and resolves, so the missing workspace folder is what fails.
  EXPECT_EQ(import_legacy_wav_recording(db.location, (db.dir.path() / "gone").string(), "p", "s3",
                                        (workspace / "recordings" / "inside.wav").string())
                .error()
                .rfind(kResolveWorkspaceFailed, 0),
            0u);
}

}  // namespace
}  // namespace tavorin::files
