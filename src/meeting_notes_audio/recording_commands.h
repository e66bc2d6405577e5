// The meeting-notes page's commands around a session's recording asset. They
// take only recording URIs, "tavorin-files://recording/" (compared byte for
// byte) followed by the asset id; any other text, a document URI or a file path
// included, is refused with the command's own sentence before any database or
// file work. Storage-path, open and asset-id errors as in
// files/file_asset_commands.h. All run as tasks with their work inline.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::meeting_notes_audio {

inline constexpr std::string_view kRecordingUriPrefix = "tavorin-files://recording/";
inline constexpr const char* kUnreadableLegacyPath =
    "Legacy recording paths outside Tavorin-managed storage are not readable automatically.";
inline constexpr const char* kLegacyPathNeedsImport =
    "Legacy recording paths outside Tavorin-managed storage require explicit re-import.";
inline constexpr const char* kOnlyManagedRecordings = "Only Tavorin-managed recording assets can be deleted.";
inline constexpr const char* kUnknownProject = "unknown-project";

// The asset id of a recording URI; nullopt for any other text.
std::optional<std::string> recording_asset_id(std::string_view uri);

// Args: samples (i16 array), sampleRate (u32), sessionId, projectId (text,
// optional or null: a new UUID v4 and "unknown-project"), stagingId (text,
// optional: the staged samples of recording_staging.h go first, and the staging
// is taken). Stores the samples as the session's recording (the asset id is the
// session id, so a later save of the session replaces it). Answers
// SavedRecordingAsset. Errors: the staging's gone sentence, the store's.
Result<Json> save_recording_wav(CommandCall& call);

// Args: stagingId (text), samples (i16 array at the rate the save will name).
// Appends to that staging; null. Errors: the staging's too-long sentence.
Result<Json> stage_recording_samples(CommandCall& call);

// Args: stagingId (text). Forgets that staging; null, also for an unknown one.
Result<Json> discard_staged_recording(CommandCall& call);

// Args: path (a recording URI). Answers RecordingWavMeta (zeros for an unknown
// asset). Errors: the unreadable-legacy-path sentence, the chunk reads'.
Result<Json> read_recording_wav_meta(CommandCall& call);

// Args: pathOrUri (a recording URI whose asset id holds no "/", "\" or ":").
// Sweeps stale copy folders, then writes the recording to
// "<tmp>/tavorin-recordings-<uuid>/<asset id>.wav" in a new private folder
// (recording_copies.h) and answers that path. Errors: the re-import sentence,
// "Could not create temp recording directory: " + cause, the export's (the empty
// folder then stays).
Result<Json> resolve_recording_path(CommandCall& call);

// Args: path (a recording URI). Deletes the asset with its chunks; null, also
// for an unknown asset. Errors: the managed-only sentence, the delete's.
Result<Json> delete_meeting_recording(CommandCall& call);

}  // namespace tavorin::meeting_notes_audio
