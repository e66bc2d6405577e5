// Large content through the real dispatcher: a 50 MB document and a one-hour
// recording, stored and read back. The times include the argument decoding of
// the byte and sample arrays, the database work, and the JSON text of the reply
// (what the bridge hands to the page); building the request JSON is excluded.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "common/memory_file.h"
#include "common/sqlite_vec_extension.h"
#include "db_migrations/migration_runner.h"
#include "files/files_database.h"
#include "files/recording_store.h"
#include "storage/storage_paths.h"
#include "testing/cpp/test_app.h"

#include <sqlite3.h>

namespace tavorin::files {
namespace {

// Decimal megabytes, so 50,000,000 bytes; the label below divides by 1,000,000 to match.
constexpr size_t kDocumentBytes = 50u * 1000 * 1000;
// One hour at 16 kHz is 57,600,000 samples, or 115,200,000 bytes at two bytes each.
constexpr size_t kHourSamples = 16000u * 3600;

// Storage in a temporary folder, held for the whole process.
void prepare_storage() {
  // The initializer of a function-local static runs on the first call only, so the benchmarks
  // share one database and see what earlier ones stored. If it throws, the static stays unset and
  // the next call tries again with a new folder.
  static const bool ready = [] {
    // Automatic SQLite extensions apply only to connections opened after they are registered, so
    // this comes before the migration opens one.
    register_sqlite_extensions();
    std::string root = (std::filesystem::temp_directory_path() / "tavorin-files-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why root is a mutable string
    // and is read only after this call.
    if (!::mkdtemp(root.data())) throw std::runtime_error("mkdtemp failed");
    storage::StoragePaths paths;
    paths.workspace_root = root;
    paths.workspace_db_path = root + "/tavorin.db";
    paths.files_db_path = root + "/tavorin_files.db";
    if (!db_migrations::run_database_migrations(paths.files_db_path, db_migrations::files_migrations()))
      throw std::runtime_error("files migration");
    // Commands find their database through the held paths, so these are swapped in last, once the
    // migrated tables exist.
    storage::testing_hooks::replace_held_storage_paths(paths);
    return true;
  }();
  (void)ready;
}

// An empty optional means the dispatcher has no such command; a reply that is not ok carries its
// error text in the body. SkipWithError marks the run as failed but does not leave the caller's
// function.
void expect_ok(benchmark::State& state, const std::optional<lib::CommandReply>& reply) {
  if (!reply || !reply->ok) state.SkipWithError(reply ? reply->body.c_str() : "unknown command");
}

// Argument 0 times the save, 1 the read. Both run one untimed save first, so the read finds its
// document and timed saves write to an id that already exists.
void BM_Document50MB(benchmark::State& state) {
  prepare_storage();
  testing::TestApp t;
  Json data = Json::array();
  // One JSON number per byte, the form whose decoding is to be timed. The cast keeps the value
  // modulo 256: i = 9 gives 279, stored as 23.
  for (size_t i = 0; i < kDocumentBytes; ++i) data.push_back(static_cast<uint8_t>(i * 31));
  Json args = {{"assetId", "bench-document"}, {"projectId", "bench"},          {"linkedId", "bench-document"},
               {"name", "big.pdf"},           {"mimeType", "application/pdf"}, {"data", std::move(data)}};
  bool save = state.range(0) == 0;
  expect_ok(state, testing::invoke(t.app, "save_document_blob", args));
  size_t reply_bytes = 0;
  for (auto _ : state) {
    if (save) {
      // Copying 50 million JSON values would swamp the save, so it happens with the clock stopped.
      // Each iteration needs its own copy because the call below is given the value to consume.
      state.PauseTiming();
      Json copy = args;
      state.ResumeTiming();
      auto reply = testing::invoke(t.app, "save_document_blob", std::move(copy));
      expect_ok(state, reply);
    } else {
      auto reply = testing::invoke(t.app, "read_document_blob", {{"assetId", "bench-document"}});
      expect_ok(state, reply);
      // Kept for the label only; it ends up as the size from the last iteration.
      reply_bytes = reply->body.size();
    }
  }
  // Throughput counts document bytes, not the longer JSON text that carries them.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDocumentBytes));
  state.SetLabel(save ? "save" : "read, reply " + std::to_string(reply_bytes / 1000000) + " MB of JSON");
}
// The count is fixed at three because each pass is long, and wall-clock time is used so that
// waiting for the disk counts too.
BENCHMARK(BM_Document50MB)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// read_document_blob of 10 MB as the window's bridge asks for it (the bytes go
// into a sealed memory file) and as text, beside the raw SQLite read of the same
// blob into one buffer on a connection of its own, and a trivial command.
void BM_DocumentRead10MB(benchmark::State& state) {
  prepare_storage();
  testing::TestApp t;
  constexpr size_t kBytes = 10u << 20;
  std::vector<uint8_t> bytes(kBytes);
  // Since 4096 * 31 is a multiple of 256, the first term alone would repeat in every 4096-byte
  // block. Adding i / 4096 shifts each block by one: byte 0 is 0, byte 4096 is 1.
  for (size_t i = 0; i < kBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 4096);
  expect_ok(state, testing::invoke(t.app, "save_document_blob",
                                   {{"assetId", "bench-10mb"},
                                    {"projectId", "bench"},
                                    {"linkedId", "bench-10mb"},
                                    {"name", "ten.bin"},
                                    {"mimeType", "application/octet-stream"},
                                    {"data", Json::binary(bytes)}}));
  auto location = current_files_db();
  if (!location) return state.SkipWithError(location.error().c_str());
  int mode = static_cast<int>(state.range(0));
  // Allocated once outside the loop, so the raw reference pays for no buffer of its own.
  std::vector<uint8_t> into(kBytes);
  for (auto _ : state) {
    // The connection is opened and closed inside the timed loop because the commands also open one
    // per call; a connection kept open would make the reference look too fast.
    if (mode == 0) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(location->path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      sqlite3_stmt* stmt = nullptr;
      // Incremental blob access addresses a row by rowid, so the asset id is looked up first.
      sqlite3_prepare_v2(db, "SELECT rowid FROM document_blobs WHERE asset_id = 'bench-10mb'", -1, &stmt, nullptr);
      sqlite3_step(stmt);
      sqlite3_blob* blob = nullptr;
      // The 0 before the last argument opens the blob read-only.
      sqlite3_blob_open(db, "main", "document_blobs", "data", sqlite3_column_int64(stmt, 0), 0, &blob);
      if (!blob || sqlite3_blob_read(blob, into.data(), static_cast<int>(kBytes), 0) != SQLITE_OK)
        state.SkipWithError("raw blob read failed");
      // The blob handle and the statement go before the connection, since sqlite3_close refuses
      // with SQLITE_BUSY while either is still open.
      sqlite3_blob_close(blob);
      sqlite3_finalize(stmt);
      sqlite3_close(db);
      benchmark::DoNotOptimize(into.data());
    } else if (mode == 1) {
      // kPartsApart keeps the content out of the JSON text: it arrives in files or in binaries.
      auto reply =
          testing::invoke(t.app, "read_document_blob", {{"assetId", "bench-10mb"}}, lib::ReplyForm::kPartsApart);
      expect_ok(state, reply);
      // What the bridge does with bytes that are not in a memory file yet.
      for (const auto& binary : reply->binaries) benchmark::DoNotOptimize(sealed_memory_file_with(binary.bytes));
      // Exactly one part must exist across both lists. Zero would mean the bytes went elsewhere,
      // such as into the text; two or more that they were split.
      if (reply->files.size() + reply->binaries.size() != 1) state.SkipWithError("the blob did not leave whole");
    } else if (mode == 2) {
      expect_ok(state, testing::invoke(t.app, "read_document_blob", {{"assetId", "bench-10mb"}}));
    } else {
      expect_ok(state, testing::invoke(t.app, "probe_accelerator"));
    }
  }
  // Mode 3 moves no document, so it reports time without a throughput.
  if (mode < 3) state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
  // Indexed by mode, so the order must follow the branches above and the 0 to 3 range registered
  // below.
  const char* labels[] = {"reference: raw SQLite blob read into one buffer",
                          "read_document_blob for the bridge (sealed memory file)",
                          "read_document_blob as JSON text (headless form)", "reference: trivial command"};
  state.SetLabel(labels[mode]);
}
BENCHMARK(BM_DocumentRead10MB)->DenseRange(0, 3)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 0 times the save, 1 the WAV bytes, 2 the length. The untimed save before the loop gives
// both reads a recording; they ask for the session id because it serves as the asset id.
void BM_RecordingOneHour(benchmark::State& state) {
  prepare_storage();
  testing::TestApp t;
  Json samples = Json::array();
  // A sawtooth between -10000 and 9999, well inside 16 bits: i = 0 gives -10000, i = 540 gives
  // 9980, and i = 541 wraps to -9983.
  for (size_t i = 0; i < kHourSamples; ++i) samples.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
  Json args = {
      {"samples", std::move(samples)}, {"sampleRate", 16000}, {"projectId", "bench"}, {"sessionId", "bench-meeting"}};
  int mode = static_cast<int>(state.range(0));
  expect_ok(state, testing::invoke(t.app, "save_recording_wav_to_asset", args));
  for (auto _ : state) {
    if (mode == 0) {
      state.PauseTiming();
      Json copy = args;
      state.ResumeTiming();
      expect_ok(state, testing::invoke(t.app, "save_recording_wav_to_asset", std::move(copy)));
    } else if (mode == 1) {
      expect_ok(state, testing::invoke(t.app, "read_recording_wav_bytes", {{"assetId", "bench-meeting"}}));
    } else {
      expect_ok(state, testing::invoke(t.app, "read_recording_wav_from_asset", {{"assetId", "bench-meeting"}}));
    }
  }
  // Two bytes per sample, so each iteration counts as 115,200,000 bytes in all three modes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHourSamples * 2));
  state.SetLabel(mode == 0 ? "save" : mode == 1 ? "read WAV bytes" : "read length");
}
BENCHMARK(BM_RecordingOneHour)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference for reading the recording: the same chunks read straight from
// SQLite into one buffer, on a connection of its own; then the parts of the
// command alone (the chunk read, the WAV built from it, the reply's JSON text).
void BM_RecordingOneHourParts(benchmark::State& state) {
  prepare_storage();
  testing::TestApp t;
  int mode = static_cast<int>(state.range(0));
  auto location = current_files_db();
  if (!location) return state.SkipWithError(location.error().c_str());
  // BM_RecordingOneHour leaves this recording behind when it runs first. If this benchmark runs
  // alone, through a filter for instance, the same samples are stored here.
  if (!read_recording_chunks(*location, "bench-meeting")->size()) {
    Json samples = Json::array();
    for (size_t i = 0; i < kHourSamples; ++i) samples.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
    expect_ok(state, testing::invoke(t.app, "save_recording_wav_to_asset",
                                     {{"samples", std::move(samples)},
                                      {"sampleRate", 16000},
                                      {"projectId", "bench"},
                                      {"sessionId", "bench-meeting"}}));
  }
  // Built once ahead of the loop, so mode 3 times only the conversion to JSON text.
  auto wav = read_recording_wav_bytes(*location, "bench-meeting");
  for (auto _ : state) {
    if (mode == 0) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(location->path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      sqlite3_stmt* stmt = nullptr;
      // Chunks are joined in the order they arrive, so without ORDER BY the audio could come out
      // shuffled.
      sqlite3_prepare_v2(db, "SELECT data FROM file_chunks WHERE asset_id = 'bench-meeting' ORDER BY chunk_index", -1,
                         &stmt, nullptr);
      std::vector<uint8_t> bytes;
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The column pointer is valid only until the next step on the statement, so the chunk is
        // copied out at once.
        auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 0));
        bytes.insert(bytes.end(), data, data + sqlite3_column_bytes(stmt, 0));
      }
      sqlite3_finalize(stmt);
      sqlite3_close(db);
      benchmark::DoNotOptimize(bytes.data());
    } else if (mode == 1) {
      benchmark::DoNotOptimize(read_recording_chunks(*location, "bench-meeting"));
    } else if (mode == 2) {
      benchmark::DoNotOptimize(read_recording_wav_bytes(*location, "bench-meeting"));
    } else {
      benchmark::DoNotOptimize(byte_array_json(*wav));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHourSamples * 2));
  const char* labels[] = {"reference: raw SQLite read of the chunks", "chunk read", "WAV bytes",
                          "reply JSON text of the WAV"};
  state.SetLabel(labels[mode]);
}
BENCHMARK(BM_RecordingOneHourParts)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A ten-minute import at 48 kHz stereo (an hour's request would be 11 GB of JSON values): decoding, down-mix and
// resampling included.
void BM_ImportTenMinutesAt48kStereo(benchmark::State& state) {
  prepare_storage();
  testing::TestApp t;
  const size_t frames = 48000u * 600;
  // A 44-byte header, then four bytes a frame (two channels of 16 bits): 28,800,000 frames make
  // 115,200,000 bytes of audio.
  std::vector<uint8_t> wav(44 + frames * 4);
  // WAV numbers are little-endian whatever the host: 48000 is 0xBB80 and is written as 80 BB 00
  // 00.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  std::copy_n("RIFF", 4, wav.begin());
  // The RIFF size leaves out its own tag and size field, hence minus 8: 115,200,036 here.
  put32(4, static_cast<uint32_t>(wav.size() - 8));
  std::copy_n("WAVEfmt ", 8, wav.begin() + 8);
  put32(16, 16);
  // Two 16-bit fields in one write: format 1 (PCM) in the low half, two channels in the high half,
  // giving 01 00 02 00.
  put32(20, 1 | (2u << 16));
  put32(24, 48000);
  put32(28, 48000 * 4);
  // Again two fields: 4 bytes per frame, then 16 bits per sample.
  put32(32, 4 | (16u << 16));
  std::copy_n("data", 4, wav.begin() + 36);
  put32(40, static_cast<uint32_t>(frames * 4));
  for (size_t i = 44; i < wav.size(); ++i) wav[i] = static_cast<uint8_t>(i * 13);
  // wav is copied rather than moved, because its size is still needed for the throughput at the
  // end.
  Json args = {{"projectId", "bench"}, {"sessionId", "bench-import"}, {"data", wav}};
  for (auto _ : state) {
    state.PauseTiming();
    Json copy = args;
    state.ResumeTiming();
    expect_ok(state, testing::invoke(t.app, "import_recording_wav_bytes", std::move(copy)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wav.size()));
}
// One pass is enough for a request of this size, so the figure is a single measurement, not an
// average.
BENCHMARK(BM_ImportTenMinutesAt48kStereo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavorin::files
