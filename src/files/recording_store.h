// Recordings as chunked file assets, keyed by the meeting session id.
//
// Stored form: bare signed 16-bit little-endian mono samples at 16000 Hz (the
// rate is stored nowhere; every reader declares 16000), cut into chunks of
// 1,048,576 bytes at indices 0, 1, ... followed by one empty chunk at the next
// index. The row: type "recording", name "<session>.wav", "audio/wav", size =
// sum of chunk lengths, no hash. Input at another rate or with several channels
// is converted to that form first, so the duration answered by the store equals
// what every reader reports and playback has the right speed.
//
// A store replaces the asset's whole chunk content in one transaction: readers
// never see half a recording and a shorter recording keeps no stale audio.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "files/files_database.h"

namespace tavorin::files {

inline constexpr size_t kRecordingChunkBytes = 1'048'576;

inline constexpr const char* kPrepareChunkQueryFailed = "Could not prepare chunk query: ";
inline constexpr const char* kQueryChunksFailed = "Could not query recording chunks: ";
inline constexpr const char* kReadChunksFailed = "Could not read recording chunks: ";
inline constexpr const char* kCreateExportDirFailed = "Could not create export directory: ";
inline constexpr const char* kWriteExportWavFailed = "Could not write export WAV: ";
inline constexpr const char* kReadWavBytesFailed = "Could not read recording WAV bytes: ";
inline constexpr const char* kRecordingNotFound = "Recording file not found: ";
inline constexpr const char* kResolveRecordingFailed = "Could not resolve recording path: ";
inline constexpr const char* kResolveWorkspaceFailed = "Could not resolve workspace root: ";
inline constexpr const char* kOpenWavFailed = "Could not open WAV: ";
inline constexpr const char* kOutsideWorkspace =
    "Legacy recording paths outside the Tavorin workspace require explicit re-import.";

struct SavedRecordingAsset {
  std::string asset_id;
  std::string storage_uri;
  // The files URI again: a stored recording is not a file on disk.
  std::string absolute_path;
  uint64_t duration_ms = 0;
};
Json to_json(const SavedRecordingAsset& saved);

struct RecordingWavMeta {
  uint64_t duration_ms = 0;
  uint32_t sample_rate = 16000;
  uint64_t sample_count = 0;
};
Json to_json(const RecordingWavMeta& meta);

// Stores mono samples captured at `sample_rate` as the session's recording
// (resampled to 16000 Hz unless already at it; a rate of 0 stores the samples as
// they are and counts as 1 Hz for the duration). Errors: the chunk writer's.
Result<SavedRecordingAsset> store_recording_samples(const FilesDbLocation& location, const std::string& project_id,
                                                    const std::string& session_id, std::span<const int16_t> samples,
                                                    uint32_t sample_rate);
Result<SavedRecordingAsset> store_recording_samples(const std::string& project_id, const std::string& session_id,
                                                    std::span<const int16_t> samples, uint32_t sample_rate);

// The asset's chunk bytes concatenated in index order (none for an unknown id).
// Errors: open, "Could not prepare chunk query: ", "Could not query recording
// chunks: ", "Could not read recording chunks: " + cause.
Result<std::vector<uint8_t>> read_recording_chunks(const FilesDbLocation& location, const std::string& asset_id);

// The stored recording as a 16000 Hz WAV file; errors of the chunk read and WAV writer.
Result<std::vector<uint8_t>> read_recording_wav_bytes(const FilesDbLocation& location, const std::string& asset_id);

// Length of the stored recording; zeros for an id without chunks.
Result<RecordingWavMeta> read_recording_asset_meta(const FilesDbLocation& location, const std::string& asset_id);
Result<RecordingWavMeta> read_recording_asset_meta(const std::string& asset_id);

// Writes the recording to `destination` as a 16000 Hz WAV. Recordings are
// private audio and the destination is usually under the shared temporary
// folder, so missing parent folders are created 0700 and the file is written to
// a new 0600 file created exclusively beside it, then renamed over the
// destination (an existing file or link there is replaced, never followed).
// Errors: those of the reads, "Could not create export directory: ", "Could not
// write export WAV: " + cause.
Status export_recording_wav_file(const FilesDbLocation& location, const std::string& asset_id,
                                 const std::filesystem::path& destination);
Status export_recording_wav_file(const std::string& asset_id, const std::filesystem::path& destination);

// Writes the recording as a 16000 Hz WAV to a new file at `destination`, created
// exclusively with mode 0600 (anything already there, a link included, fails the
// call and is left alone). The chunks are streamed to the file, so no copy of a
// long recording is held in memory; the file is not flushed to disk, being a
// working copy for one engine call. A failed write removes the file.
// Errors: those of the reads, "Could not write export WAV: " + cause.
Status write_recording_wav_new_file(const FilesDbLocation& location, const std::string& asset_id,
                                    const std::filesystem::path& destination);

// Stores the WAV file in `data` as the session's recording; answers its URI.
// Errors: "Could not read recording WAV bytes: " + reason, "Could not read WAV
// sample: " + reason, resampling, the chunk writer's.
Result<std::string> import_recording_wav_bytes(const FilesDbLocation& location, const std::string& project_id,
                                               const std::string& session_id, std::span<const uint8_t> data);

// Stores the WAV file at `wav_path`, which must lie inside the workspace folder
// once links and ".." are resolved (compared component by component); the file is
// left in place. Answers the URI.
// Errors: "Recording file not found: " + path as given (missing, not a regular
// file), "Could not resolve recording path: ", "Could not resolve workspace
// root: ", the outside-workspace sentence, "Could not open WAV: ", sample,
// resampling and chunk writer errors.
Result<std::string> import_legacy_wav_recording(const FilesDbLocation& location, const std::string& workspace_root,
                                                const std::string& project_id, const std::string& session_id,
                                                const std::string& wav_path);

}  // namespace tavorin::files
