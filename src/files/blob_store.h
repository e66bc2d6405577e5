// File assets in the files database: one `file_assets` row per asset, its
// content either whole in `document_blobs` (documents) or in numbered
// `file_chunks` rows (recordings and other chunked content).
//
// Invariants kept by every writer:
// - the asset row exists before any content row (foreign keys are enforced);
// - a write sets `asset_type` to the kind written and removes the other kind's
//   content, so the row never describes a blob while chunks are stored or the
//   other way round;
// - the statements of one document save, and of one chunk write, commit
//   together: a failure leaves the earlier row, hash and bytes as they were.
// Every operation opens its own connection for the call.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/byte_reply.h"
#include "common/json.h"
#include "common/result.h"
#include "files/files_database.h"

namespace tavorin::files {

// Error prefixes; each is followed by the database's cause.
inline constexpr const char* kUpsertFailed = "Could not upsert file asset: ";
inline constexpr const char* kClearChunksFailed = "Could not clear file chunks: ";
inline constexpr const char* kSaveBlobFailed = "Could not save document blob: ";
inline constexpr const char* kReadBlobFailed = "Could not read document blob: ";
inline constexpr const char* kWriteChunkFailed = "Could not write file chunk: ";
inline constexpr const char* kComputeSizeFailed = "Could not compute file asset size: ";
inline constexpr const char* kCountChunksFailed = "Could not count file chunks: ";
inline constexpr const char* kReadChunkFailed = "Could not read file chunk: ";
inline constexpr const char* kReadMetaFailed = "Could not read file asset metadata: ";
inline constexpr const char* kDeleteAssetFailed = "Could not delete file asset: ";
inline constexpr const char* kDeleteProjectAssetsFailed = "Could not delete project file assets: ";
// The database's own cause for a value over its length limit.
inline constexpr const char* kTooBig = "string or blob too big";

// The answer of the writers and of read_file_asset_meta.
struct FileAssetMeta {
  std::string asset_id;
  std::string asset_type;
  std::string project_id;
  std::string linked_id;
  std::string name;
  std::string mime_type;
  uint64_t byte_size = 0;
  std::string storage_uri;
};
Json to_json(const FileAssetMeta& meta);

struct FileAssetChunk {
  std::string asset_id;
  uint32_t chunk_index = 0;
  std::vector<uint8_t> data;
  uint32_t total_chunks = 0;
};
Json to_json(const FileAssetChunk& chunk);

// The descriptive fields every writer takes.
struct AssetFields {
  std::string asset_id;
  std::string project_id;
  std::string linked_id;
  std::string name;
  std::string mime_type;
};

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<const uint8_t> bytes);

// Inserts or updates the asset row (type, fields, size, hash; `created_at` of
// the first insert kept, `updated_at` now). A NULL hash replaces an earlier one.
// Error: "Could not upsert file asset: " + cause.
Status upsert_file_asset(sqlite::Connection& db, const AssetFields& fields, std::string_view asset_type,
                         uint64_t byte_size, const std::string* sha256);

// Stores `data` as the whole content of a document asset, replacing any earlier
// content of the id (blob or chunks), in one transaction.
// Errors: open, "Could not upsert file asset: ", "Could not clear file chunks: ",
// "Could not save document blob: " (also "string or blob too big" for data over
// the database's limit) + cause.
Result<FileAssetMeta> save_document_blob(const FilesDbLocation& location, const AssetFields& fields,
                                         std::span<const uint8_t> data);

// Where a streamed document's bytes come from: fills the span from the start
// and answers how many bytes it put there, 0 once the source is exhausted.
using ByteSource = std::function<Result<size_t>(std::span<uint8_t>)>;
// The content of a streamed document changed size while it was read.
inline constexpr const char* kSourceChangedSize = "the file changed size while it was read";

// Stores the `size` bytes of `source` as the whole content of a document asset
// on an open connection, inside the caller's write transaction, as
// save_document_blob does (row, hash, blob; earlier chunks removed). The bytes
// go from the source into the database piece by piece and are hashed on the
// way, so no copy of the whole content is made. Errors: as save_document_blob,
// the source's own, "Could not save document blob: " + kSourceChangedSize when
// the source ends early or holds more.
Status stream_document_blob(sqlite::Connection& db, const AssetFields& fields, uint64_t size, const ByteSource& source);

// The stored document bytes. Errors: open, "Could not read document blob: " +
// cause ("Query returned no rows" for an id without a blob).
Result<std::vector<uint8_t>> read_document_blob(const FilesDbLocation& location, const std::string& asset_id);
// The same bytes streamed into `sink` in pieces, read from the database file
// straight into one reused buffer, so no copy of the whole content is made
// here. Errors: as read_document_blob, and the sink's own.
Status read_document_blob_into(const FilesDbLocation& location, const std::string& asset_id, ByteSink& sink);

// Writes one chunk of a chunked asset (creating its row as "recording" with size
// 0 when missing; turning a document row into a recording one and dropping its
// blob). With `finalize`, the row's size becomes the sum of all chunk lengths.
// One transaction per call. Answers the meta with `byteSize` = that sum when
// finalizing, else 0.
// Errors: open, "Could not upsert file asset: ", "Could not write file chunk: ",
// "Could not compute file asset size: " + cause.
Result<FileAssetMeta> write_file_asset_chunk(const FilesDbLocation& location, const AssetFields& fields,
                                             uint32_t chunk_index, std::span<const uint8_t> data, bool finalize);

// Replaces all chunked content of the asset: removes its earlier chunk rows,
// writes `chunks` at indices 0, 1, ... and finalizes the size, all in one
// transaction, so a shorter content never keeps stale rows after its end and
// readers never see a half-written one. Errors: as write_file_asset_chunk, and
// "Could not clear file chunks: " + cause.
Result<FileAssetMeta> replace_file_asset_chunks(const FilesDbLocation& location, const AssetFields& fields,
                                                std::span<const std::span<const uint8_t>> chunks);

// One chunk and the number of chunk rows of the asset (empty rows included).
// Errors: open, "Could not count file chunks: ", "Could not read file chunk: " + cause.
Result<FileAssetChunk> read_file_asset_chunk(const FilesDbLocation& location, const std::string& asset_id,
                                             uint32_t chunk_index);

// The stored row as FileAssetMeta. Errors: open, "Could not read file asset metadata: " + cause.
Result<FileAssetMeta> read_file_asset_meta(const FilesDbLocation& location, const std::string& asset_id);

// Deletes the asset with its content; an unknown id is not an error.
// Errors: open, "Could not delete file asset: " + cause.
Status delete_file_asset_record(const FilesDbLocation& location, const std::string& asset_id);
// The same against the process-wide files database.
Status delete_file_asset_record(const std::string& asset_id);

// Deletes every asset of the project; answers how many asset rows went.
// Errors: open, "Could not delete project file assets: " + cause.
Result<uint64_t> delete_file_assets_for_project(const FilesDbLocation& location, const std::string& project_id);

}  // namespace tavorin::files
