// The live transcription commands, each run on the blocking pool. An exception
// out of the recogniser is answered as "Stream start task panicked: ",
// "Stream chunk task panicked: " or "Stream end task panicked: " + its
// description; a chunk that ended so leaves its stream broken.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::transcription {

// Args: streamId, modelValue (text), sampleRate (u32), useGpu (bool). Answers
// null. Errors: those of open_transcription_stream.
Result<Json> start_local_transcription_stream(CommandCall& call);

// Args: streamId (text), samples (i16 array), sampleRate (u32). Answers the
// chunk's new text. Errors: those of push_stream_chunk.
Result<Json> stream_local_transcription_chunk(CommandCall& call);

// Args: streamId. Answers null, also for an id that is not open.
Result<Json> end_local_transcription_stream(CommandCall& call);

}  // namespace tavorin::transcription
