// The recording commands of the bridge that work on the files database: store
// samples, read a stored recording back (as WAV bytes or its length), and import
// WAV files (from bytes, or a file of the workspace folder). Stored recordings
// are 16 kHz mono 16-bit; imports and stores at another rate or with several
// channels are converted first. Storage-path, open and asset-id errors as in
// file_asset_commands.h (a session id is the recording's asset id). All run as
// tasks with their work inline.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::files {

// Args: samples (i16 array), sampleRate (u32), projectId, sessionId (text).
// Replaces the session's recording. Answers SavedRecordingAsset.
// Errors: the chunk writer's ("Could not upsert file asset: ", "Could not clear
// file chunks: ", "Could not write file chunk: ", "Could not compute file asset
// size: " + cause), "Could not resample recording: " + cause.
Result<Json> save_recording_wav_to_asset(CommandCall& call);

// Args: assetId. Answers RecordingWavMeta (zeros for an id without chunks).
// Errors: "Could not prepare chunk query: ", "Could not query recording chunks: ",
// "Could not read recording chunks: " + cause.
Result<Json> read_recording_wav_from_asset(CommandCall& call);

// Args: assetId. Answers the recording as 16000 Hz WAV file bytes. Errors: those
// of read_recording_wav_from_asset, "Could not create export WAV buffer: ",
// "Could not write WAV sample: ", "Could not finalize export WAV: " + cause.
Result<Json> read_recording_wav_bytes(CommandCall& call);

// Args: projectId, sessionId (text), data (bytes of a WAV file). Answers the
// files URI. Errors: "Could not read recording WAV bytes: " + reason, "Could not
// read WAV sample: " + reason (24-bit, 32-bit, float), resampling and chunk
// writer errors.
Result<Json> import_recording_wav_bytes(CommandCall& call);

// Args: projectId, sessionId, wavPath (text). Imports a WAV file inside the
// workspace folder, leaving it in place; answers the files URI. Errors:
// "Recording file not found: " + path, "Could not resolve recording path: ",
// "Could not resolve workspace root: " + cause, "Legacy recording paths outside
// the Tavorin workspace require explicit re-import.", "Could not open WAV: " +
// cause, sample, resampling and chunk writer errors.
Result<Json> import_legacy_wav_recording(CommandCall& call);

}  // namespace tavorin::files
