// The decoder state a whole decode finds ready, so that a recording's final
// pass does not pay its model's load and its first decode's costs at stop.
// Those land on the first whole decode of a run otherwise: the model file is
// read, the compute backends start, and a new state's buffers are touched
// for the first time (on a GPU, its pipelines are built), all while the user
// waits for the transcript. Preparing does that work while the meeting is
// recorded.
//
// One state waits at a time (a state of a large model is big); preparing
// again replaces it. The next whole decode on its model takes it, so no two
// decodes ever share a state, and frees it after use as it would a new one.
#pragma once

#include <memory>
#include <string_view>

#include "common/result.h"
#include "transcription/whisper_engine.h"

namespace tavorin::transcription {

// Loads the model of (value, use_gpu) into the shared cache, decodes one
// second of silence on a new state (DecodeMode::kWarmUp, so the state then
// decodes as a new one would) and keeps that state. Errors: those of
// get_or_load_whisper_model, "Could not create Whisper state: " + cause,
// "Whisper inference failed: " + cause (nothing is kept then).
Status prepare_whole_decoder(std::string_view value, bool use_gpu);

// The kept state when it is on `model` (no longer kept), else a new state.
// The failure is the recogniser's account of why no state could be made.
Result<WhisperDecoder> take_whole_decoder(const std::shared_ptr<WhisperModel>& model);

// Frees the kept state, if any (with the model cache it was prepared from).
void drop_prepared_decoder();

// Whether a state is kept (tests).
bool whole_decoder_prepared();

}  // namespace tavorin::transcription
