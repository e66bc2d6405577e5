/*
 * Turns bridge calls into blob store calls. A handler parses its arguments first, takes a write
 * permit if it changes data, looks up the files database, runs the store function and converts the
 * result to JSON; the first step that fails ends the call with its error. The handlers largely
 * share their names with the store functions, and the overload is chosen by the first argument: a
 * CommandCall here, a database location there.
 */
#include "files/file_asset_commands.h"

#include "storage/relocation_guard.h"

#include "files/blob_store.h"

namespace tavorin::files {
namespace {

// Keys are read in this order, so the first one missing is the one reported. The id's characters
// are checked only once all five are present.
Result<AssetFields> parse_fields(const Args& args) {
  TAVORIN_TRY(auto asset_id, args.required_string("assetId"));
  TAVORIN_TRY(auto project_id, args.required_string("projectId"));
  TAVORIN_TRY(auto linked_id, args.required_string("linkedId"));
  TAVORIN_TRY(auto name, args.required_string("name"));
  TAVORIN_TRY(auto mime_type, args.required_string("mimeType"));
  TAVORIN_CHECK(check_asset_id(asset_id));
  return AssetFields{std::move(asset_id), std::move(project_id), std::move(linked_id), std::move(name),
                     std::move(mime_type)};
}

// For commands that need only the id, with the same character check as parse_fields, so an id
// refused on writing is refused on reading and deleting too.
Result<std::string> parse_asset_id(const Args& args) {
  TAVORIN_TRY(auto asset_id, args.required_string("assetId"));
  TAVORIN_CHECK(check_asset_id(asset_id));
  return asset_id;
}

struct SaveDocumentArgs {
  AssetFields fields;
  std::vector<uint8_t> data;
};

Result<SaveDocumentArgs> parse_save_document(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto fields, parse_fields(args));
  // The fields come first, so a bad id is reported before the data is looked at.
  TAVORIN_TRY(auto data, args.take_bytes("data"));
  return SaveDocumentArgs{std::move(fields), std::move(data)};
}

struct WriteChunkArgs {
  AssetFields fields;
  uint32_t chunk_index;
  std::vector<uint8_t> data;
  bool finalize;
};

Result<WriteChunkArgs> parse_write_chunk(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto fields, parse_fields(args));
  TAVORIN_TRY(auto chunk_index, args.required_u32("chunkIndex"));
  TAVORIN_TRY(auto data, args.take_bytes("data"));
  TAVORIN_TRY(auto finalize, args.required_bool("finalize"));
  return WriteChunkArgs{std::move(fields), chunk_index, std::move(data), finalize};
}

struct ReadChunkArgs {
  std::string asset_id;
  uint32_t chunk_index;
};

Result<ReadChunkArgs> parse_read_chunk(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto asset_id, parse_asset_id(args));
  TAVORIN_TRY(auto chunk_index, args.required_u32("chunkIndex"));
  return ReadChunkArgs{std::move(asset_id), chunk_index};
}

}  // namespace

Result<Json> save_document_blob(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_save_document(call));
  // The permit is a named local so that it lasts until the handler returns. Taking it before the
  // location is looked up keeps both the lookup and the write under it; the handlers that only
  // read take none.
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, current_files_db());
  TAVORIN_TRY(auto meta, save_document_blob(location, args.fields, args.data));
  return to_json(meta);
}

Result<Json> read_document_blob(CommandCall& call) {
  TAVORIN_TRY(auto asset_id, parse_asset_id(Args(call)));
  TAVORIN_TRY(auto location, current_files_db());
  // The store writes the blob into the sink that answer_bytes provides, so this handler never
  // holds the document itself. The sink also hides which form the reply takes, a JSON number array
  // or a separate file.
  return answer_bytes(call, [&](ByteSink& sink) { return read_document_blob_into(location, asset_id, sink); });
}

Result<Json> write_file_asset_chunks(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_write_chunk(call));
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, current_files_db());
  TAVORIN_TRY(auto meta, write_file_asset_chunk(location, args.fields, args.chunk_index, args.data, args.finalize));
  return to_json(meta);
}

Result<Json> read_file_asset_chunk(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_read_chunk(call));
  TAVORIN_TRY(auto location, current_files_db());
  TAVORIN_TRY(auto chunk, read_file_asset_chunk(location, args.asset_id, args.chunk_index));
  return to_json(chunk);
}

Result<Json> read_file_asset_meta(CommandCall& call) {
  TAVORIN_TRY(auto asset_id, parse_asset_id(Args(call)));
  TAVORIN_TRY(auto location, current_files_db());
  TAVORIN_TRY(auto meta, read_file_asset_meta(location, asset_id));
  return to_json(meta);
}

Result<Json> delete_file_asset(CommandCall& call) {
  TAVORIN_TRY(auto asset_id, parse_asset_id(Args(call)));
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, current_files_db());
  TAVORIN_CHECK(delete_file_asset_record(location, asset_id));
  return Json(nullptr);
}

Result<Json> delete_file_assets_for_project(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto project_id, args.required_string("projectId"));
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, current_files_db());
  // Counts asset rows only, so a recording adds 1 however many chunks it had.
  TAVORIN_TRY(uint64_t deleted, delete_file_assets_for_project(location, project_id));
  return Json(deleted);
}

}  // namespace tavorin::files
