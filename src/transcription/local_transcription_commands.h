// The on-device transcription commands. They run on the blocking pool (they
// load models and decode); the two transcriptions answer a
// TranscriptionResult. An exception out of the recogniser (some broken model
// files make it throw) is answered as "Local transcription task panicked: " +
// its description, and the process serves on.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::transcription {

inline constexpr char kLocalTaskPanicked[] = "Local transcription task panicked: ";

// Args: modelValue, wavPath (text), useGpu (bool). Reads the whole 16 kHz mono
// 16-bit WAV file, then decodes it. Errors: those of transcribe_wav_file.
Result<Json> transcribe_full_local(CommandCall& call);

// Args: modelValue (text), samples (i16 array), sampleRate (u32), useGpu
// (bool). Errors: those of transcribe_pcm_samples.
Result<Json> transcribe_chunk_local(CommandCall& call);

// Args: modelValue (text), useGpu (bool). Readies the next whole decode on
// that model (prepare_whole_decoder) while the caller has other work, such as
// recording; answers null. Errors: those of prepare_whole_decoder.
Result<Json> prepare_local_transcription(CommandCall& call);

}  // namespace tavorin::transcription
