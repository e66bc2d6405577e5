#include "files/recording_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/durable_file.h"
#include "common/file_descriptor.h"
#include "files/blob_store.h"
#include "files/wav_codec.h"

namespace tavorin::files {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> to_le_bytes(std::span<const int16_t> samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    auto value = static_cast<uint16_t>(samples[i]);
    bytes[i * 2] = static_cast<uint8_t>(value & 0xff);
    bytes[i * 2 + 1] = static_cast<uint8_t>(value >> 8);
  }
  return bytes;
}

Result<SavedRecordingAsset> store_converted(const FilesDbLocation& location, const std::string& project_id,
                                            const std::string& session_id, std::span<const int16_t> samples,
                                            uint64_t duration_rate) {
  std::vector<uint8_t> bytes = to_le_bytes(samples);
  std::vector<std::span<const uint8_t>> chunks;
  for (size_t at = 0; at < bytes.size(); at += kRecordingChunkBytes)
    chunks.emplace_back(bytes.data() + at, std::min(kRecordingChunkBytes, bytes.size() - at));
  chunks.emplace_back();  // the empty chunk that marks a complete recording
  AssetFields fields{session_id, project_id, session_id, session_id + ".wav", "audio/wav"};
  TAVORIN_TRY(auto meta, replace_file_asset_chunks(location, fields, chunks));
  uint64_t duration_ms = static_cast<uint64_t>(samples.size()) * 1000 / duration_rate;
  return SavedRecordingAsset{session_id, meta.storage_uri, files_uri(kAssetTypeRecording, session_id), duration_ms};
}

Result<std::string> store_decoded(const FilesDbLocation& location, const std::string& project_id,
                                  const std::string& session_id, const DecodedWav& wav) {
  TAVORIN_TRY(auto samples, to_recording_samples(wav));
  TAVORIN_TRY(auto saved, store_converted(location, project_id, session_id, samples, kRecordingSampleRate));
  return saved.storage_uri;
}

// Creates the missing folders of `folder`, each 0700; existing ones are kept.
Status create_private_folders(const fs::path& folder) {
  if (folder.empty()) return ok_status();
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return ok_status();
  TAVORIN_CHECK(create_private_folders(folder.parent_path() == folder ? fs::path() : folder.parent_path()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(std::string(kCreateExportDirFailed) + errno_text(errno));
  if (!fs::is_directory(folder, ec)) return fail(std::string(kCreateExportDirFailed) + errno_text(ENOTDIR));
  return ok_status();
}

Status write_private_file(const fs::path& destination, std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (Status written = write_file_durably(destination, text, {.mode = 0600}); !written)
    return fail(std::string(kWriteExportWavFailed) + written.error());
  return ok_status();
}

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
  auto total = db.prepare("SELECT coalesce(sum(length(data)), 0) FROM file_chunks WHERE asset_id = ?1");
  if (!total) return fail(kPrepareChunkQueryFailed + total.error());
  total->bind(1, asset_id);
  auto counted = total->step();
  if (!counted) return fail(kQueryChunksFailed + counted.error());
  return static_cast<uint64_t>(std::max<int64_t>(0, total->column_int64(0)));
}

// Appends the asset's chunk bytes in index order to `out`, sized once up front.
Status append_recording_chunks(const FilesDbLocation& location, const std::string& asset_id,
                               std::vector<uint8_t>& out) {
  TAVORIN_TRY(auto db, open_files_database(location));
  TAVORIN_TRY(auto bytes, recording_chunk_bytes(db, asset_id));
  out.reserve(out.size() + bytes);
  auto select = db.prepare("SELECT data FROM file_chunks WHERE asset_id = ?1 ORDER BY chunk_index ASC");
  if (!select) return fail(kPrepareChunkQueryFailed + select.error());
  select->bind(1, asset_id);
  for (bool first = true;; first = false) {
    auto row = select->step();
    if (!row) return fail((first ? kQueryChunksFailed : kReadChunksFailed) + row.error());
    if (!*row) break;
    select->append_column_blob(0, out);
  }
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
  if (sample_rate == 0) return store_converted(location, project_id, session_id, samples, 1);
  if (sample_rate == kRecordingSampleRate)
    return store_converted(location, project_id, session_id, samples, kRecordingSampleRate);
  TAVORIN_TRY(auto resampled,
              resample_to_recording_rate(std::vector<int16_t>(samples.begin(), samples.end()), sample_rate));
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
  size_t pcm_bytes = (wav.size() - kPcmWavHeaderBytes) & ~size_t{1};
  wav.resize(kPcmWavHeaderBytes + pcm_bytes);
  TAVORIN_CHECK(write_pcm_wav_header(wav, kRecordingSampleRate));
  return wav;
}

Result<RecordingWavMeta> read_recording_asset_meta(const FilesDbLocation& location, const std::string& asset_id) {
  TAVORIN_TRY(auto db, open_files_database(location));
  TAVORIN_TRY(auto bytes, recording_chunk_bytes(db, asset_id));
  uint64_t count = bytes / 2;
  return RecordingWavMeta{count * 1000 / kRecordingSampleRate, kRecordingSampleRate, count};
}

Result<RecordingWavMeta> read_recording_asset_meta(const std::string& asset_id) {
  TAVORIN_TRY(auto location, current_files_db());
  return read_recording_asset_meta(location, asset_id);
}

Status export_recording_wav_file(const FilesDbLocation& location, const std::string& asset_id,
                                 const fs::path& destination) {
  TAVORIN_TRY(auto wav, read_recording_wav_bytes(location, asset_id));
  if (destination.has_parent_path()) TAVORIN_CHECK(create_private_folders(destination.parent_path()));
  return write_private_file(destination, wav);
}

Status export_recording_wav_file(const std::string& asset_id, const fs::path& destination) {
  TAVORIN_TRY(auto location, current_files_db());
  return export_recording_wav_file(location, asset_id, destination);
}

Result<std::string> import_recording_wav_bytes(const FilesDbLocation& location, const std::string& project_id,
                                               const std::string& session_id, std::span<const uint8_t> data) {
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
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(kRecordingNotFound + wav_path);
  }
  auto wav = decode_wav_fd(fd, kOpenWavFailed);
  ::close(fd);
  if (!wav) return wav.take_error();
  return store_decoded(location, project_id, session_id, *wav);
}

}  // namespace tavorin::files
