/*
 * Turns command arguments into work on the files database, the in-memory stagings and the
 * temporary copy folders. Commands on an existing recording first pass their URI through one
 * parser, so a refused text ends them before the database is located. Save and delete also obtain
 * a write permit before they look up the location, and hold it until they return. Staged samples
 * gather in memory across calls and reach the database only when a save names their staging id.
 */
#include "meeting_notes_audio/recording_commands.h"

#include <unistd.h>

#include "common/random_name.h"
#include "common/utf8.h"
#include "files/blob_store.h"
#include "files/files_database.h"
#include "files/recording_store.h"
#include "meeting_notes_audio/recording_copies.h"
#include "meeting_notes_audio/recording_staging.h"
#include "storage/relocation_guard.h"

namespace tavorin::meeting_notes_audio {
namespace {

struct SaveArgs {
  std::vector<int16_t> samples;
  uint32_t sample_rate;
  std::string session_id;
  std::string project_id;
  std::optional<std::string> staging_id;
};

Result<SaveArgs> parse_save(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto samples, args.required_samples("samples"));
  TAVORIN_TRY(auto sample_rate, args.required_u32("sampleRate"));
  TAVORIN_TRY(auto session_id, args.optional_string("sessionId"));
  TAVORIN_TRY(auto project_id, args.optional_string("projectId"));
  TAVORIN_TRY(auto staging_id, args.optional_string("stagingId"));
  // Only an absent or null id gets its default. An empty sessionId counts as given and stays the
  // empty asset id.
  SaveArgs parsed{std::move(samples), sample_rate, session_id.value_or(random_uuid_v4()),
                  project_id.value_or(kUnknownProject), std::move(staging_id)};
  // Checked here, before the save takes its staging, so a refused id leaves the staged samples in
  // place.
  TAVORIN_CHECK(files::check_asset_id(parsed.session_id));
  return parsed;
}

// The asset id named by argument `key`, or `refusal` when it is no recording URI.
Result<std::string> parse_recording_uri(const CommandCall& call, const char* key, const char* refusal) {
  TAVORIN_TRY(auto text, Args(call).required_string(key));
  auto asset_id = recording_asset_id(text);
  if (!asset_id) return fail(refusal);
  TAVORIN_CHECK(files::check_asset_id(*asset_id));
  return *asset_id;
}

}  // namespace

std::optional<std::string> recording_asset_id(std::string_view uri) {
  // Only the prefix is tested. The rest comes back as it stands, slashes included, and the bare
  // prefix gives an empty id, so callers must check the id themselves.
  if (!uri.starts_with(kRecordingUriPrefix)) return std::nullopt;
  return std::string(uri.substr(kRecordingUriPrefix.size()));
}

Result<Json> save_recording_wav(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_save(call));
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, files::current_files_db());
  if (args.staging_id) {
    // Taken only once the permit and the location are in hand, so a failure of either leaves the
    // staging whole for another try.
    TAVORIN_TRY(auto staged, recording_staging().take(*args.staging_id));
    // The staged samples go first: with 1 to 5 staged and 6 in the call, the recording is 1 to 6.
    staged.insert(staged.end(), args.samples.begin(), args.samples.end());
    args.samples = std::move(staged);
  }
  TAVORIN_TRY(auto saved, files::store_recording_samples(location, args.project_id, args.session_id, args.samples,
                                                         args.sample_rate));
  return files::to_json(saved);
}

Result<Json> stage_recording_samples(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto staging_id, args.required_string("stagingId"));
  TAVORIN_TRY(auto samples, args.required_samples("samples"));
  TAVORIN_CHECK(recording_staging().append(staging_id, samples));
  return Json(nullptr);
}

Result<Json> discard_staged_recording(CommandCall& call) {
  TAVORIN_TRY(auto staging_id, Args(call).required_string("stagingId"));
  recording_staging().discard(staging_id);
  return Json(nullptr);
}

Result<Json> read_recording_wav_meta(CommandCall& call) {
  TAVORIN_TRY(auto asset_id, parse_recording_uri(call, "path", kUnreadableLegacyPath));
  TAVORIN_TRY(auto location, files::current_files_db());
  TAVORIN_TRY(auto meta, files::read_recording_asset_meta(location, asset_id));
  return files::to_json(meta);
}

Result<Json> resolve_recording_path(CommandCall& call) {
  TAVORIN_TRY(auto asset_id, parse_recording_uri(call, "pathOrUri", kLegacyPathNeedsImport));
  // The file must lie directly in its new folder.
  if (asset_id.find_first_of("/\\:") != std::string::npos) return fail(kLegacyPathNeedsImport);
  TAVORIN_TRY(auto location, files::current_files_db());
  TAVORIN_TRY(auto root, recording_copy_root());
  // Runs before the new folder exists, and its count is dropped because a sweep that removes
  // nothing must not stop the copy.
  sweep_stale_recording_copies(root, ::geteuid(), std::chrono::system_clock::now());
  TAVORIN_TRY(auto folder, create_recording_copy_folder(root));
  auto file = folder / (asset_id + ".wav");
  // An asset id with no stored recording still succeeds and leaves a WAV file that holds just its
  // header.
  TAVORIN_CHECK(files::write_recording_wav_new_file(location, asset_id, file));
  // A temporary path may hold bytes that are not UTF-8, which JSON text cannot carry.
  return Json(sanitize_utf8(file.string()));
}

Result<Json> delete_meeting_recording(CommandCall& call) {
  TAVORIN_TRY(auto asset_id, parse_recording_uri(call, "path", kOnlyManagedRecordings));
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, files::current_files_db());
  TAVORIN_CHECK(files::delete_file_asset_record(location, asset_id));
  return Json(nullptr);
}

}  // namespace tavorin::meeting_notes_audio
