/*
 * Turns samples or WAV input into 16000 Hz mono chunks in the files database, and turns those
 * chunks back into WAV data, metadata or files. Both kinds of import decode first and then meet
 * the sample path in one writer, which cuts the chunks and adds the empty end chunk. Reading has
 * two routes: one gathers all the chunks in memory behind a reserved header, the other plans file
 * offsets and lets several workers copy chunks straight to a descriptor. Both drop an odd last
 * byte. Overloads without a location look up the current database and pass on to the ones that
 * take it.
 */
#include "files/recording_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <future>

#include "common/durable_file.h"
#include "common/file_descriptor.h"
#include "common/private_files.h"
#include "files/blob_store.h"
#include "files/wav_codec.h"

namespace tavorin::files {
namespace {

namespace fs = std::filesystem;

// Splits each sample by shifts, so the stored order is low byte first whatever the byte order of
// the machine. The sample -2 becomes 0xfffe and is stored as fe, ff.
std::vector<uint8_t> to_le_bytes(std::span<const int16_t> samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    auto value = static_cast<uint16_t>(samples[i]);
    bytes[i * 2] = static_cast<uint8_t>(value & 0xff);
    bytes[i * 2 + 1] = static_cast<uint8_t>(value >> 8);
  }
  return bytes;
}

// The last step of every store. The samples must already be in the stored form, since nothing is
// converted here; `duration_rate` only divides the sample count and must not be 0.
Result<SavedRecordingAsset> store_converted(const FilesDbLocation& location, const std::string& project_id,
                                            const std::string& session_id, std::span<const int16_t> samples,
                                            uint64_t duration_rate) {
  std::vector<uint8_t> bytes = to_le_bytes(samples);
  // These spans point into `bytes`, which must stay alive and unchanged until the chunks have been
  // written.
  std::vector<std::span<const uint8_t>> chunks;
  // 524,289 samples make 1,048,578 bytes, cut into one chunk of 1,048,576 and one of 2. Without
  // samples the loop adds nothing and the end chunk below is the only one.
  for (size_t at = 0; at < bytes.size(); at += kRecordingChunkBytes)
    chunks.emplace_back(bytes.data() + at, std::min(kRecordingChunkBytes, bytes.size() - at));
  chunks.emplace_back();  // the empty chunk that marks a complete recording
  AssetFields fields{session_id, project_id, session_id, session_id + ".wav", "audio/wav"};
  TAVORIN_TRY(auto meta, replace_file_asset_chunks(location, fields, chunks));
  // Multiplying before dividing keeps the milliseconds: 24,000 samples at 16000 Hz give 1500. The
  // rest is cut off, so 4 samples give 0.
  uint64_t duration_ms = static_cast<uint64_t>(samples.size()) * 1000 / duration_rate;
  return SavedRecordingAsset{session_id, meta.storage_uri, files_uri(kAssetTypeRecording, session_id), duration_ms};
}

// Brings decoded audio to the stored rate and channel count before writing. A conversion error
// returns before the store is touched, so an earlier recording of the session stays as it was.
Result<std::string> store_decoded(const FilesDbLocation& location, const std::string& project_id,
                                  const std::string& session_id, const DecodedWav& wav) {
  TAVORIN_TRY(auto samples, to_recording_samples(wav));
  TAVORIN_TRY(auto saved, store_converted(location, project_id, session_id, samples, kRecordingSampleRate));
  return saved.storage_uri;
}

// Creates the missing folders of `folder`, each 0700; existing ones are kept.
Status create_private_folders(const fs::path& folder) {
  // Ends the recursion for a relative path, whose topmost parent is empty.
  if (folder.empty()) return ok_status();
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return ok_status();
  // Parents come first, as mkdir creates one level only. The root folder is its own parent, so an
  // empty path is passed instead to stop the recursion there.
  TAVORIN_CHECK(create_private_folders(folder.parent_path() == folder ? fs::path() : folder.parent_path()));
  // Another process may create the folder between the check above and this call, so EEXIST is no
  // error yet. It is also the answer when a plain file has that name, which the next check turns
  // into a failure.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(std::string(kCreateExportDirFailed) + errno_text(errno));
  if (!fs::is_directory(folder, ec)) return fail(std::string(kCreateExportDirFailed) + errno_text(ENOTDIR));
  return ok_status();
}

// The view carries an explicit length, so zero bytes in the audio do not end the text early.
Status write_private_file(const fs::path& destination, std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (Status written = write_file_durably(destination, text, {.mode = 0600}); !written)
    return fail(std::string(kWriteExportWavFailed) + written.error());
  return ok_status();
}

// Compares whole path components, so /data/work-2 is not within /data/work although the text
// begins alike. Both paths must be canonical already: a ".." in `file` would be compared as an
// ordinary name. The root counts as within itself.
bool is_within(const fs::path& file, const fs::path& root) {
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (f == file.end() || *f != *r) return false;
  }
  return true;
}

// The byte count of the asset's chunks; length() of a blob is read from the
// record header, without loading the blob.
Result<uint64_t> recording_chunk_bytes(sqlite::Connection& db, const std::string& asset_id) {
  // The sum over no rows is NULL, which coalesce turns into 0, so an unknown id counts as empty
  // and is no error.
  auto total = db.prepare("SELECT coalesce(sum(length(data)), 0) FROM file_chunks WHERE asset_id = ?1");
  if (!total) return fail(kPrepareChunkQueryFailed + total.error());
  total->bind(1, asset_id);
  // An aggregate without GROUP BY gives exactly one row, so the column can be read without asking
  // whether a row came.
  auto counted = total->step();
  if (!counted) return fail(kQueryChunksFailed + counted.error());
  return static_cast<uint64_t>(std::max<int64_t>(0, total->column_int64(0)));
}

// Appends the asset's chunk bytes in index order to `out`, sized once up front.
Status append_recording_chunks(const FilesDbLocation& location, const std::string& asset_id,
                               std::vector<uint8_t>& out) {
  TAVORIN_TRY(auto db, open_files_database(location));
  TAVORIN_TRY(auto bytes, recording_chunk_bytes(db, asset_id));
  // `out` may already hold bytes, such as room for a WAV header, so its present size is part of
  // the reservation.
  out.reserve(out.size() + bytes);
  auto select = db.prepare("SELECT data FROM file_chunks WHERE asset_id = ?1 ORDER BY chunk_index ASC");
  if (!select) return fail(kPrepareChunkQueryFailed + select.error());
  select->bind(1, asset_id);
  // A failure on the first step is reported as a failed query, one on a later step as a failed
  // read.
  for (bool first = true;; first = false) {
    auto row = select->step();
    if (!row) return fail((first ? kQueryChunksFailed : kReadChunksFailed) + row.error());
    if (!*row) break;
    select->append_column_blob(0, out);
  }
  return ok_status();
}

// Each write names its own offset and leaves the descriptor's file position alone, so several
// threads can use one descriptor at once. A short write moves on by what was written, and an
// interrupted call is repeated.
Status pwrite_all(int fd, const uint8_t* data, size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return fail(std::string(kWriteExportWavFailed) + errno_text(errno));
    data += written;
    size -= static_cast<size_t>(written);
    offset += static_cast<uint64_t>(written);
  }
  return ok_status();
}

// Where one chunk goes in the WAV file, and how many of its bytes.
struct ChunkCopy {
  // Lets a worker fetch the chunk directly, without walking the index order again.
  int64_t rowid = 0;
  uint64_t bytes = 0;
  // Counted from the start of the file, header included.
  uint64_t offset = 0;
};

// The chunks of the asset in index order, each with its place after the header;
// the last odd byte is left out. Lengths come from the record headers, without
// loading the blobs.
Result<std::vector<ChunkCopy>> plan_chunk_copies(sqlite::Connection& db, const std::string& asset_id) {
  auto select = db.prepare("SELECT rowid, length(data) FROM file_chunks WHERE asset_id = ?1 ORDER BY chunk_index ASC");
  if (!select) return fail(kPrepareChunkQueryFailed + select.error());
  select->bind(1, asset_id);
  std::vector<ChunkCopy> copies;
  // With a 44-byte header, chunks of 1,048,576, 2 and 0 bytes get the offsets 44, 1,048,620 and
  // 1,048,622. As the ranges do not overlap, the chunks can be written in any order.
  uint64_t offset = kPcmWavHeaderBytes;
  for (;;) {
    auto row = select->step();
    if (!row) return fail(kQueryChunksFailed + row.error());
    if (!*row) break;
    auto bytes = static_cast<uint64_t>(std::max<int64_t>(0, select->column_int64(1)));
    copies.push_back({select->column_int64(0), bytes, offset});
    offset += bytes;
  }
  if ((offset - kPcmWavHeaderBytes) % 2 == 1) copies.back().bytes -= 1;
  return copies;
}

// Copies every `stride`-th chunk from `first` on, on a connection of its own:
// the pages go from SQLite's row straight to their place in the file.
Status copy_chunks(const FilesDbLocation& location, const std::vector<ChunkCopy>& copies, size_t first, size_t stride,
                   int fd) {
  TAVORIN_TRY(auto db, open_files_database(location));
  // Chunk pages read through a mapping cost no system call each; a connection
  // that cannot map reads them as usual.
  (void)db.exec("PRAGMA mmap_size = 1073741824");
  auto select = db.prepare("SELECT data FROM file_chunks WHERE rowid = ?1");
  if (!select) return fail(kPrepareChunkQueryFailed + select.error());
  // Worker 1 of 4 takes the chunks 1, 5, 9 and so on, so together the workers cover each chunk
  // once.
  for (size_t i = first; i < copies.size(); i += stride) {
    const auto& copy = copies[i];
    // SQLite gives a null pointer for an empty blob, so without this the end chunk would look like
    // a missing row below.
    if (copy.bytes == 0) continue;
    // SQLite refuses to bind to a statement that has been stepped until it is reset.
    select->reset();
    select->bind(1, copy.rowid);
    auto row = select->step();
    if (!row) return fail(kReadChunksFailed + row.error());
    // The pointer belongs to the statement and is valid only until its next step or reset, so the
    // write must finish within this round.
    auto* data = *row ? static_cast<const uint8_t*>(sqlite3_column_blob(select->handle(), 0)) : nullptr;
    // Catches a chunk that has gone or become shorter since the plan. A longer one passes, because
    // the last chunk may have been planned without its odd byte.
    if (!data || static_cast<uint64_t>(sqlite3_column_bytes(select->handle(), 0)) < copy.bytes)
      return fail(std::string(kReadChunksFailed) + "the recording changed while it was read");
    TAVORIN_CHECK(pwrite_all(fd, data, static_cast<size_t>(copy.bytes), copy.offset));
  }
  return ok_status();
}

// Writes the header and the chunks of the asset to `fd`. Reading a chunk out of
// SQLite costs about as much as writing it, so a few workers each read and
// write their share of the chunks side by side. A recording rewritten during
// the copy is noticed by its changed chunk list and fails the copy.
Status stream_recording_wav(const FilesDbLocation& location, const std::string& asset_id, int fd) {
  TAVORIN_TRY(auto db, open_files_database(location));
  TAVORIN_TRY(auto copies, plan_chunk_copies(db, asset_id));
  // Offsets add up, so the last entry alone gives the total: an end chunk at 1,048,622 with 0
  // bytes means 1,048,578 bytes of audio. The header needs this number before any chunk is read.
  uint64_t bytes = copies.empty() ? 0 : copies.back().offset + copies.back().bytes - kPcmWavHeaderBytes;
  std::array<uint8_t, kPcmWavHeaderBytes> header{};
  TAVORIN_CHECK(write_pcm_wav_header(header, bytes, kRecordingSampleRate));
  TAVORIN_CHECK(pwrite_all(fd, header.data(), header.size(), 0));
  constexpr size_t kWorkers = 4;
  // Never more workers than chunks. An id without chunks starts none, and the file is then just
  // the header.
  size_t workers = std::min(kWorkers, copies.size());
  std::vector<std::future<Status>> parts;
  // The loop variable is captured by value because it changes while the workers start. The plan
  // and the location are shared by reference and only read.
  for (size_t first = 0; first < workers; ++first)
    parts.push_back(std::async(std::launch::async,
                               [&, first, workers] { return copy_chunks(location, copies, first, workers, fd); }));
  Status copied = ok_status();
  // Each worker is waited for even after one has failed, since the others still use the descriptor
  // and the plan. The first error in worker order is the one reported.
  for (auto& part : parts) {
    Status done = part.get();
    if (copied && !done) copied = done;
  }
  TAVORIN_CHECK(copied);
  TAVORIN_TRY(auto after, plan_chunk_copies(db, asset_id));
  // The sizes are compared first so that the loop cannot index past the shorter list. Offsets need
  // no comparison, as they follow from the lengths.
  bool same = after.size() == copies.size();
  for (size_t i = 0; same && i < copies.size(); ++i)
    same = after[i].rowid == copies[i].rowid && after[i].bytes == copies[i].bytes;
  if (!same) return fail(std::string(kReadChunksFailed) + "the recording changed while it was read");
  return ok_status();
}

}  // namespace

Json to_json(const SavedRecordingAsset& saved) {
  return Json{{"assetId", saved.asset_id},
              {"storageUri", saved.storage_uri},
              {"absolutePath", saved.absolute_path},
              {"durationMs", saved.duration_ms}};
}

Json to_json(const RecordingWavMeta& meta) {
  return Json{{"durationMs", meta.duration_ms}, {"sampleRate", meta.sample_rate}, {"sampleCount", meta.sample_count}};
}

Result<SavedRecordingAsset> store_recording_samples(const FilesDbLocation& location, const std::string& project_id,
                                                    const std::string& session_id, std::span<const int16_t> samples,
                                                    uint32_t sample_rate) {
  // Must come before the other cases: the duration divides by the rate, so 1 stands in for 0 and 3
  // samples count as 3000 ms.
  if (sample_rate == 0) return store_converted(location, project_id, session_id, samples, 1);
  if (sample_rate == kRecordingSampleRate)
    return store_converted(location, project_id, session_id, samples, kRecordingSampleRate);
  TAVORIN_TRY(auto resampled,
              resample_to_recording_rate(std::vector<int16_t>(samples.begin(), samples.end()), sample_rate));
  // The duration is taken from the resampled count and the stored rate. 48,000 samples at 48000 Hz
  // become 16,000 and give 1000 ms, as the readers later report.
  return store_converted(location, project_id, session_id, resampled, kRecordingSampleRate);
}

Result<SavedRecordingAsset> store_recording_samples(const std::string& project_id, const std::string& session_id,
                                                    std::span<const int16_t> samples, uint32_t sample_rate) {
  TAVORIN_TRY(auto location, current_files_db());
  return store_recording_samples(location, project_id, session_id, samples, sample_rate);
}

Result<std::vector<uint8_t>> read_recording_chunks(const FilesDbLocation& location, const std::string& asset_id) {
  std::vector<uint8_t> bytes;
  TAVORIN_CHECK(append_recording_chunks(location, asset_id, bytes));
  return bytes;
}

Result<std::vector<uint8_t>> read_recording_wav_bytes(const FilesDbLocation& location, const std::string& asset_id) {
  // The chunks land right after the header, so the WAV is built without copying the audio again.
  std::vector<uint8_t> wav(kPcmWavHeaderBytes);
  TAVORIN_CHECK(append_recording_chunks(location, asset_id, wav));
  // Clearing the lowest bit rounds down to whole 16-bit samples, so 3 bytes of audio become 2.
  size_t pcm_bytes = (wav.size() - kPcmWavHeaderBytes) & ~size_t{1};
  wav.resize(kPcmWavHeaderBytes + pcm_bytes);
  // Written last, because the lengths in the header depend on the final size of `wav`.
  TAVORIN_CHECK(write_pcm_wav_header(wav, kRecordingSampleRate));
  return wav;
}

Result<RecordingWavMeta> read_recording_asset_meta(const FilesDbLocation& location, const std::string& asset_id) {
  TAVORIN_TRY(auto db, open_files_database(location));
  TAVORIN_TRY(auto bytes, recording_chunk_bytes(db, asset_id));
  // Integer division drops an odd last byte just as the WAV readers do. 32,000 bytes are 16,000
  // samples, or 1000 ms.
  uint64_t count = bytes / 2;
  return RecordingWavMeta{count * 1000 / kRecordingSampleRate, kRecordingSampleRate, count};
}

Result<RecordingWavMeta> read_recording_asset_meta(const std::string& asset_id) {
  TAVORIN_TRY(auto location, current_files_db());
  return read_recording_asset_meta(location, asset_id);
}

Status export_recording_wav_file(const FilesDbLocation& location, const std::string& asset_id,
                                 const fs::path& destination) {
  // The whole WAV is built before the disk is touched, so a failed read creates no folder and
  // leaves an existing destination alone.
  TAVORIN_TRY(auto wav, read_recording_wav_bytes(location, asset_id));
  if (destination.has_parent_path()) TAVORIN_CHECK(create_private_folders(destination.parent_path()));
  return write_private_file(destination, wav);
}

Status write_recording_wav_new_file(const FilesDbLocation& location, const std::string& asset_id,
                                    const fs::path& destination) {
  UniqueFd fd(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode));
  // Returns before the unlink below is reachable, so a file that was already there is not removed.
  if (!fd.ok()) return fail(std::string(kWriteExportWavFailed) + errno_text(errno));
  Status streamed = stream_recording_wav(location, asset_id, fd.get());
  // Closed by hand because some file systems report a failed write only at this point. An error
  // from the streaming is kept in preference to this one.
  int closed = fd.close();
  if (streamed && closed != 0) streamed = fail(std::string(kWriteExportWavFailed) + errno_text(closed));
  if (!streamed) ::unlink(destination.c_str());
  return streamed;
}

Status export_recording_wav_file(const std::string& asset_id, const fs::path& destination) {
  TAVORIN_TRY(auto location, current_files_db());
  return export_recording_wav_file(location, asset_id, destination);
}

Result<std::string> import_recording_wav_bytes(const FilesDbLocation& location, const std::string& project_id,
                                               const std::string& session_id, std::span<const uint8_t> data) {
  // Decoding comes before any write, so unreadable input leaves the session's earlier recording in
  // place.
  TAVORIN_TRY(auto wav, decode_wav_bytes(data, kReadWavBytesFailed));
  return store_decoded(location, project_id, session_id, wav);
}

Result<std::string> import_legacy_wav_recording(const FilesDbLocation& location, const std::string& workspace_root,
                                                const std::string& project_id, const std::string& session_id,
                                                const std::string& wav_path) {
  std::error_code ec;
  // A NUL would cut the path short in every system call below.
  if (wav_path.find('\0') != std::string::npos || !fs::is_regular_file(wav_path, ec))
    return fail(kRecordingNotFound + wav_path);
  // Resolves links and ".." in both paths, without which the component comparison below would mean
  // nothing.
  fs::path file = fs::canonical(wav_path, ec);
  if (ec) return fail(kResolveRecordingFailed + ec.message());
  fs::path root = fs::canonical(workspace_root, ec);
  if (ec) return fail(kResolveWorkspaceFailed + ec.message());
  if (!is_within(file, root)) return fail(kOutsideWorkspace);

  // The canonical path holds no link; opening it without following one keeps a
  // link swapped in after the check from leading outside.
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(kOpenWavFailed + errno_text(errno));
  struct stat info {};
  // The type is checked again on the open descriptor, as the file at that path may have been
  // replaced since the first check. The error names the path as the caller gave it.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(kRecordingNotFound + wav_path);
  }
  auto wav = decode_wav_fd(fd, kOpenWavFailed);
  ::close(fd);
  // The descriptor is closed before the result is looked at, so success and failure both release
  // it.
  if (!wav) return wav.take_error();
  return store_decoded(location, project_id, session_id, *wav);
}

}  // namespace tavorin::files
