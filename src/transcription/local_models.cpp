/*
 * Matches a model value against the table, derives its folder on disk and names the repository to
 * download from. The value is compared raw, and model_folder then sanitises the value of the row
 * it is given without looking it up again.
 */
#include "transcription/local_models.h"

#include <glib.h>

#include <cstdlib>

#include "common/utf8.h"
#include "storage/app_data_dir.h"

namespace tavorin::transcription {
namespace {

constexpr LocalModel kModels[] = {
    {"local:openai-whisper-tiny", "ggml-tiny.bin"},
    {"local:openai-whisper-small", "ggml-small.bin"},
    {"local:openai-whisper-medium", "ggml-medium.bin"},
    {"local:openai-whisper-large-v3", "ggml-large-v3.bin"},
    {"local:openai-whisper-large-v3-turbo", "ggml-large-v3-turbo.bin"},
};

constexpr char kDefaultRepository[] = "ggerganov/whisper.cpp";

}  // namespace

// The row returned stays usable for as long as the program runs, since its views point at string
// literals.
std::optional<LocalModel> find_local_model(std::string_view value) {
  for (const auto& model : kModels) {
    if (model.value == value) return model;
  }
  return std::nullopt;
}

std::string not_implemented_sentence(std::string_view value) {
  return "Local transcription is not implemented for `" + std::string(value) + "`. Pick an OpenAI Whisper option.";
}

// `local:openai-whisper-tiny` gives `local_openai-whisper-tiny`; dots and slashes turn into '_'
// too, so the result is a single path component.
std::string sanitize_model_dir_name(std::string_view value) {
  std::string out;
  size_t at = 0;
  while (at < value.size()) {
    Utf8Step step = decode_utf8(value, at);
    if (step.valid && (step.code_point == '-' || g_unichar_isalnum(static_cast<gunichar>(step.code_point)))) {
      out.append(value.substr(at, step.length));
    } else {
      out += '_';
    }
    at += step.length;
  }
  return out;
}

Result<std::filesystem::path> transcription_models_dir() {
  TAVORIN_TRY(auto data, storage::resolve_app_data_dir());
  return data / "transcription_models";
}

Result<std::filesystem::path> model_folder(const LocalModel& model) {
  TAVORIN_TRY(auto root, transcription_models_dir());
  return root / sanitize_model_dir_name(model.value);
}

std::string model_repository() {
  const char* setting = std::getenv("TAVORIN_WHISPER_MODEL_REPOSITORY");
  // A variable set to the empty string counts as unset.
  return setting && *setting ? setting : kDefaultRepository;
}

}  // namespace tavorin::transcription
