// The speaker segmentation command.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::meeting_notes_audio {

// Args: wavPath. Reads the mono WAV file (any rate) and answers its
// SpeakerSegment list in time order; silence answers []. Runs in its own task.
// Errors: those of read_mono_wav_i16.
Result<Json> diarize_audio(CommandCall& call);

}  // namespace tavorin::meeting_notes_audio
