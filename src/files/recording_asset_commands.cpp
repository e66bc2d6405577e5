/*
 * Each command decodes its arguments, finds the files database and hands the work to the recording
 * store, then turns the result into JSON. The first step that fails ends the command with its
 * error, so bad arguments are refused before storage is touched. Commands that write also take a
 * write permit between those steps, while the two reads go without. Nothing is kept between calls.
 */
#include "files/recording_asset_commands.h"

#include "storage/relocation_guard.h"

#include "files/recording_store.h"
#include "storage/storage_paths.h"

namespace tavorin::files {
namespace {

struct SaveRecordingArgs {
  std::vector<int16_t> samples;
  uint32_t sample_rate;
  std::string project_id;
  std::string session_id;
};

Result<SaveRecordingArgs> parse_save_recording(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto samples, args.required_samples("samples"));
  TAVORIN_TRY(auto sample_rate, args.required_u32("sampleRate"));
  TAVORIN_TRY(auto project_id, args.required_string("projectId"));
  TAVORIN_TRY(auto session_id, args.required_string("sessionId"));
  // The session id becomes the recording's asset id, so it must pass the same check as one; the
  // project id is not checked.
  TAVORIN_CHECK(check_asset_id(session_id));
  return SaveRecordingArgs{std::move(samples), sample_rate, std::move(project_id), std::move(session_id)};
}

Result<std::string> parse_asset_id(const CommandCall& call) {
  TAVORIN_TRY(auto asset_id, Args(call).required_string("assetId"));
  TAVORIN_CHECK(check_asset_id(asset_id));
  return asset_id;
}

struct ImportBytesArgs {
  std::string project_id;
  std::string session_id;
  std::vector<uint8_t> data;
};

Result<ImportBytesArgs> parse_import_bytes(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto project_id, args.required_string("projectId"));
  TAVORIN_TRY(auto session_id, args.required_string("sessionId"));
  // Read after both ids, so a request lacking one of them fails before the bulk data is decoded.
  TAVORIN_TRY(auto data, args.take_bytes("data"));
  TAVORIN_CHECK(check_asset_id(session_id));
  return ImportBytesArgs{std::move(project_id), std::move(session_id), std::move(data)};
}

struct ImportLegacyArgs {
  std::string project_id;
  std::string session_id;
  std::string wav_path;
};

Result<ImportLegacyArgs> parse_import_legacy(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto project_id, args.required_string("projectId"));
  TAVORIN_TRY(auto session_id, args.required_string("sessionId"));
  TAVORIN_TRY(auto wav_path, args.required_string("wavPath"));
  TAVORIN_CHECK(check_asset_id(session_id));
  return ImportLegacyArgs{std::move(project_id), std::move(session_id), std::move(wav_path)};
}

}  // namespace

Result<Json> save_recording_wav_to_asset(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_save_recording(call));
  // Taken before the paths are looked up and held in a local until the function returns, so both
  // the lookup and the whole write happen under it. Moving it below the lookup would let the
  // location be read without the permit.
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, current_files_db());
  TAVORIN_TRY(auto saved,
              store_recording_samples(location, args.project_id, args.session_id, args.samples, args.sample_rate));
  return to_json(saved);
}

Result<Json> read_recording_wav_from_asset(CommandCall& call) {
  TAVORIN_TRY(auto asset_id, parse_asset_id(call));
  TAVORIN_TRY(auto location, current_files_db());
  // Answers with the stored recording's details only; the samples themselves are not sent.
  TAVORIN_TRY(auto meta, read_recording_asset_meta(location, asset_id));
  return to_json(meta);
}

Result<Json> read_recording_wav_bytes(CommandCall& call) {
  TAVORIN_TRY(auto asset_id, parse_asset_id(call));
  TAVORIN_TRY(auto location, current_files_db());
  // Calls the store's overload, which takes a location and an id, not this command again.
  TAVORIN_TRY(auto wav, read_recording_wav_bytes(location, asset_id));
  // Marked as binary instead of an array of numbers, which lets the dispatcher pass the bytes on
  // apart from the JSON text.
  return Json::binary(std::move(wav));
}

Result<Json> import_recording_wav_bytes(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_import_bytes(call));
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, current_files_db());
  TAVORIN_TRY(auto uri, import_recording_wav_bytes(location, args.project_id, args.session_id, args.data));
  return Json(std::move(uri));
}

Result<Json> import_legacy_wav_recording(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_import_legacy(call));
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  // The whole set of paths is fetched once, rather than through current_files_db, because the
  // import also needs the workspace root. Both values then come from the same snapshot.
  TAVORIN_TRY(auto paths, storage::current_storage_paths());
  TAVORIN_TRY(auto uri, import_legacy_wav_recording(FilesDbLocation{paths.files_db_path}, paths.workspace_root,
                                                    args.project_id, args.session_id, args.wav_path));
  return Json(std::move(uri));
}

}  // namespace tavorin::files
