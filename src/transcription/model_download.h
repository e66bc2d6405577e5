// Downloading a speech model file from the Hugging Face file host, with
// progress events, and stopping downloads.
//
// The host is the setting TAVORIN_HUGGING_FACE_BASE_URL (an https address,
// default https://huggingface.co); TAVORIN_HUGGING_FACE_CA_BUNDLE names
// authorities to trust instead of the system's (tests). The file lands first
// in "<file>.part" and takes its name by rename only once the body ended with
// the size the response announced, so a failed or cancelled download never
// leaves a partial model under the real name, nor harms a good one there.
// Each model value has at most one running download.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/app.h"
#include "common/result.h"

namespace tavorin::transcription {

inline constexpr char kDownloadCancelled[] = "Model download was cancelled.";
inline constexpr char kProgressEventPrefix[] = "transcription-model:progress:";
inline constexpr char kModelUserAgent[] = "Tavorin/0.1 (meeting-notes)";
inline constexpr auto kProgressInterval = std::chrono::milliseconds(100);
inline constexpr auto kDownloadSilenceLimit = std::chrono::seconds(60);

// The repository id without outer slashes when it is "owner/name" (letters,
// digits, '.', '_' and '-', each part starting with a letter or digit).
std::optional<std::string> normalize_repository(std::string_view repository);

// "<base>/<repository>/resolve/main/<filename>".
std::string model_download_url(std::string_view base_url, std::string_view repository, std::string_view filename);

// Downloads `filename` of `repository` into the model's folder, sending
// "transcription-model:progress:<value>" events {downloaded, modelValue, total}
// at most every 100 ms (the last always). A running download of the same value
// is stopped first. Answers the written file's path. Errors: the model value,
// file and repository checks (before any file work), "Could not resolve app
// data directory: ", "Could not create model dir: ", "HF download failed: ",
// "HF returned HTTP <status> for <url>", "Could not open dest file: ", "HF
// stream error: ", "Could not write chunk: " + cause, kDownloadCancelled.
Result<std::string> download_transcription_model_file(App& app, std::string_view value, std::string_view repository,
                                                      std::string_view filename);

// Stops the running download of `value`, or every download without one.
void cancel_model_downloads(const std::optional<std::string>& value);

}  // namespace tavorin::transcription
