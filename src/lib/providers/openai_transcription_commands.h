// The two OpenAI transcription commands: a saved audio file, or a buffer of
// samples wrapped as WAV, sent to the service at TAVORIN_OPENAI_BASE_URL with
// the caller's key. Each answers a TranscriptionResult or one sentence.
//
// Limits: 15 s to connect, no total (a long recording takes the service a
// while), and failure after 5 minutes without a byte either way, so a stalled
// connection cannot leave the page waiting for ever.
#pragma once

#include <chrono>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib::providers {

inline constexpr std::chrono::milliseconds kTranscriptionConnectLimit{15000};
inline constexpr std::chrono::milliseconds kTranscriptionSilenceLimit{std::chrono::minutes(5)};

// Args: apiKey, cloudModelValue, wavPath (text). Checks the file (existence,
// size up to 25 MB, an accepted extension, the WAV header for warnings), then
// uploads it as "recording.<ext>" with its own media type. Errors: the
// preflight sentences, "Read WAV: {e}", and those of the request. Task.
Result<Json> transcribe_full_file_openai(CommandCall& call);

// Args: apiKey, cloudModelValue (text), samples (i16 array), sampleRate (u32).
// Uploads the samples as "chunk.wav". Errors: the encoder's sentences, then
// those of the request. Task.
Result<Json> request_openai_transcription(CommandCall& call);

}  // namespace tavorin::lib::providers
