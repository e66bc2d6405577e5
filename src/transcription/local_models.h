// The on-device speech models: the table of model values the app knows, where
// their files lie, and the repository that publishes them.
//
// Model files lie under the app data folder's "transcription_models", each
// model in a folder of its own named by sanitize_model_dir_name. Only values of
// the table name a folder: an unknown value, or an empty one (whose folder
// would be the models root itself), never reaches the disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin::transcription {

struct LocalModel {
  std::string_view value;     // "local:openai-whisper-tiny"
  std::string_view filename;  // "ggml-tiny.bin"
};

// The table row whose value equals `value` byte for byte.
std::optional<LocalModel> find_local_model(std::string_view value);

// "Local transcription is not implemented for `VALUE`. Pick an OpenAI Whisper option."
std::string not_implemented_sentence(std::string_view value);

// Every character that is alphanumeric in Unicode's sense, or '-', stays; every
// other character becomes '_' (one per character, not per byte).
std::string sanitize_model_dir_name(std::string_view value);

// The models root ("Could not resolve app data directory: " + cause).
Result<std::filesystem::path> transcription_models_dir();

// The folder of a model of the table, below the root.
Result<std::filesystem::path> model_folder(const LocalModel& model);

// The repository whose ggml conversions the models come from: the setting
// TAVORIN_WHISPER_MODEL_REPOSITORY, else "ggerganov/whisper.cpp".
std::string model_repository();

}  // namespace tavorin::transcription
