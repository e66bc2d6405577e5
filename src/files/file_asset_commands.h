// The file-asset commands of the bridge: whole documents and chunked content in
// the files database. Each call resolves the files database from the process-wide
// storage paths (their own sentence when unavailable: "Storage paths are not
// initialized.") and opens its own connection ("Could not open files database: "
// + cause). Ids with NUL or control characters are refused with "Asset ids must
// not contain NUL or control characters.". All run as tasks; the database work
// runs inline in the task.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::files {

// Args: assetId, projectId, linkedId, name, mimeType (text), data (bytes).
// Replaces the asset's content with `data` as a document (row, hash and blob in
// one transaction; chunks of the id removed). Answers FileAssetMeta.
// Errors: "Could not upsert file asset: ", "Could not clear file chunks: ",
// "Could not save document blob: " + cause.
Result<Json> save_document_blob(CommandCall& call);

// Args: assetId. Answers the document bytes. Error: "Could not read document
// blob: " + cause ("Query returned no rows" for an unknown id).
Result<Json> read_document_blob(CommandCall& call);

// Args: assetId, projectId, linkedId, name, mimeType (text), chunkIndex (u32),
// data (bytes), finalize (bool). Writes one chunk (one transaction); with
// finalize, stores the sum of all chunk lengths as the size. Answers
// FileAssetMeta ("recording"; byteSize the sum when finalizing, else 0).
// Errors: "Could not upsert file asset: ", "Could not write file chunk: ",
// "Could not compute file asset size: " + cause.
Result<Json> write_file_asset_chunks(CommandCall& call);

// Args: assetId, chunkIndex (u32). Answers FileAssetChunk. Errors: "Could not
// count file chunks: ", "Could not read file chunk: " + cause.
Result<Json> read_file_asset_chunk(CommandCall& call);

// Args: assetId. Answers FileAssetMeta of the stored row. Error: "Could not read
// file asset metadata: " + cause.
Result<Json> read_file_asset_meta(CommandCall& call);

// Args: assetId. Deletes the asset and its content; null (also for an unknown
// id). Error: "Could not delete file asset: " + cause.
Result<Json> delete_file_asset(CommandCall& call);

// Args: projectId. Deletes every asset of the project; answers the number of
// asset rows deleted. Error: "Could not delete project file assets: " + cause.
Result<Json> delete_file_assets_for_project(CommandCall& call);

}  // namespace tavorin::files
