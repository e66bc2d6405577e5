// The loaded-model cache every on-device decode shares: one process-wide list
// of (model value, GPU flag as requested, loaded model), appended to and never
// emptied, so a model is loaded once per run. The lock guards only lookups and
// appends; a load runs outside it (two first requests may both load, and later
// lookups take the first entry).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "transcription/whisper_engine.h"

namespace tavorin::transcription {

// The cached model of (value, use_gpu), or the loaded one. A GPU load that
// fails is tried again on the CPU, and that model is cached under the GPU
// request. Errors:
//   "Local transcription is not implemented for `V`. Pick an OpenAI Whisper option."
//   "Could not resolve app data directory: " + cause
//   "Model weights not found at PATH. Download `FILE` from `REPOSITORY` first."
//   "Model path is not valid UTF-8"
//   "Could not load Whisper model: " + the recogniser's account
Result<std::shared_ptr<WhisperModel>> get_or_load_whisper_model(std::string_view value, bool use_gpu);

// Forgets every cached model and the prepared decoder state (tests that change
// the app data folder).
void clear_whisper_model_cache();

}  // namespace tavorin::transcription
