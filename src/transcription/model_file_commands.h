// The speech model file commands: download with progress events, stop a
// download, list and delete a model's files. Only values of the local model
// table are served; any other value (the empty one, whose folder would be the
// models root, included) answers "Local transcription is not implemented for
// `V`. Pick an OpenAI Whisper option." before anything touches the disk.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::transcription {

// Args: modelValue, huggingFaceRepo, filename (the value's model file). Runs as
// its own task. Answers the written file's path. Errors: those of
// download_transcription_model_file.
Result<Json> download_transcription_model(CommandCall& call);

// Args: modelValue (optional; none: every download). Stops the running
// download, which answers "Model download was cancelled."; answers null.
Result<Json> cancel_transcription_model_download(CommandCall& call);

// Args: modelValue. Answers the names of the regular files in the model's
// folder, ascending by bytes, without unfinished downloads ("*.part"); an empty
// array when there is no folder. Errors: the app data folder's, the system's
// text for an unreadable folder or entry. Main thread (it only reads a folder).
Result<Json> list_transcription_model_files(CommandCall& call);

// Args: modelValue. Removes the model's folder with everything in it; answers
// null, also when there is none. A model already loaded stays loaded. Errors:
// the app data folder's, the system's text for a failed removal.
Result<Json> delete_transcription_model(CommandCall& call);

}  // namespace tavorin::transcription
