// resolve_recording_path of a one-hour recording through the dispatcher (the
// stale-copy sweep, the private folder, the chunks streamed from the files
// database into the new WAV file), beside writing the same WAV bytes from memory
// to a new file in a new folder of the same temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "common/sqlite_vec_extension.h"
#include "db_migrations/migration_runner.h"
#include "files/files_database.h"
#include "files/recording_store.h"
#include "storage/storage_paths.h"
#include "testing/cpp/test_app.h"

namespace tavorin::meeting_notes_audio {
namespace {

namespace fs = std::filesystem;
// 57,600,000 samples, or 115,200,000 bytes at two bytes each.
constexpr size_t kHourSamples = 16000u * 3600;

void prepare_storage() {
  // A static initialiser runs once in the process, so the hour of audio is stored a single time
  // and shared by all the registered runs.
  static const bool ready = [] {
    register_sqlite_extensions();
    // mkdtemp replaces the six X characters in place, so the path has to be a string of its own
    // that can be written to.
    std::string root = (fs::temp_directory_path() / "tavorin-copy-bench-XXXXXX").string();
    if (!::mkdtemp(root.data())) throw std::runtime_error("mkdtemp failed");
    storage::StoragePaths paths;
    paths.workspace_root = root;
    paths.workspace_db_path = root + "/tavorin.db";
    paths.files_db_path = root + "/tavorin_files.db";
    if (!db_migrations::run_database_migrations(paths.files_db_path, db_migrations::files_migrations()))
      throw std::runtime_error("files migration");
    // The benchmark later finds its database through current_files_db, so the held paths must name
    // this workspace before it starts.
    storage::testing_hooks::replace_held_storage_paths(paths);
    std::vector<int16_t> samples(kHourSamples);
    // The unsigned subtraction may wrap, but the narrowing to 16 bits brings it back: values run
    // from -10000 to 9999, starting at -10000 for i = 0.
    for (size_t i = 0; i < kHourSamples; ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
    if (!files::store_recording_samples(files::FilesDbLocation{paths.files_db_path}, "bench", "bench-hour", samples,
                                        16000))
      throw std::runtime_error("store failed");
    return true;
  }();
  (void)ready;
}

void BM_ResolveRecordingPathOneHour(benchmark::State& state) {
  prepare_storage();
  testing::TestApp t;
  // Argument 0 times the plain write, argument 1 the command.
  bool reference = state.range(0) == 0;
  auto location = files::current_files_db();
  if (!location) return state.SkipWithError(location.error().c_str());
  // Read before the timed loop. The reference writes these bytes, and both variants are checked
  // against their size.
  auto wav = files::read_recording_wav_bytes(*location, "bench-hour");
  if (!wav) return state.SkipWithError(wav.error().c_str());
  for (auto _ : state) {
    fs::path written;
    if (reference) {
      std::string folder = (fs::temp_directory_path() / "tavorin-copy-reference-XXXXXX").string();
      if (!::mkdtemp(folder.data())) return state.SkipWithError("mkdtemp failed");
      written = fs::path(folder) / "bench-hour.wav";
      // Exclusive creation with mode 0600 gives a new file that only its owner can read, as the
      // command's copy is.
      int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      size_t at = 0;
      // A write may take fewer bytes than asked, so it continues from where the last one ended. A
      // failed open skips the loop.
      while (fd >= 0 && at < wav->size()) {
        ssize_t n = ::write(fd, wav->data() + at, wav->size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      // Closing is checked as well, since a write error can surface only then.
      if (fd < 0 || ::close(fd) != 0 || at != wav->size()) return state.SkipWithError("reference write failed");
    } else {
      auto reply =
          testing::invoke(t.app, "resolve_recording_path", {{"pathOrUri", "tavorin-files://recording/bench-hour"}});
      if (!reply || !reply->ok) return state.SkipWithError(reply ? reply->body.c_str() : "unknown command");
      written = Json::parse(reply->body).get<std::string>();
    }
    // The size check and the removal stay out of the measured time. Removing each copy also keeps
    // some 115 MB an iteration from piling up.
    state.PauseTiming();
    if (fs::file_size(written) != wav->size()) state.SkipWithError("the copy has the wrong size");
    std::error_code ec;
    fs::remove_all(written.parent_path(), ec);
    state.ResumeTiming();
  }
  // Bytes over all iterations, from which the library works out the throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wav->size()));
  state.SetLabel(reference ? "reference: the same WAV bytes written to a new file" : "resolve_recording_path");
}
// The two variants alternate, so a drift in the machine's speed shows as a difference between runs
// of the same argument. Real time is used because waiting for the disk does not count as processor
// time.
BENCHMARK(BM_ResolveRecordingPathOneHour)
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tavorin::meeting_notes_audio
