// Transcription by OpenAI's speech-to-text service with the user's own key: the
// checks an upload must pass, the WAV wrapper for sample buffers, the one
// request routine and the mapping of its reply onto a TranscriptionResult.
//
// Failures are whole sentences for the page; conditions that still allow a
// transcription (short or low-rate audio, a non-preferred format, a diarizing
// model that named no speakers) are warnings inside the result. Nothing here
// keeps state between calls, and the key is never written anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/http_client.h"
#include "common/result.h"
#include "transcription/transcription_result.h"

namespace tavorin::transcription {

inline constexpr uint64_t kOpenAiUploadLimitBytes = uint64_t{25} << 20;
inline constexpr const char* kOpenAiTranscriptionsPath = "/v1/audio/transcriptions";
inline constexpr const char* kDebugTranscriptionVariable = "TAVORIN_DEBUG_TRANSCRIPTION";
inline constexpr const char* kEmptyOpenAiKey = "OpenAI API key is empty.";
inline constexpr const char* kNoExtension = "Audio file has no extension; cannot determine MIME type.";
inline constexpr const char* kEmptyAudioFile = "Audio file is empty.";
inline constexpr const char* kNoSpeakers = "Speaker identification unavailable for this recording.";
inline constexpr const char* kEmptyPcm = "PCM buffer is empty; transcription will return no text.";
inline constexpr const char* kShortRecording = "Recording is shorter than 0.5s; transcription may be empty.";
inline constexpr const char* kInvalidSampleRate = "Invalid sample rate";
inline constexpr const char* kWavTooLarge = "WAV too large";
inline constexpr const char* kSampleRateOverflow = "sample_rate overflow";
inline constexpr const char* kRequestFailed = "OpenAI transcription request failed: ";
inline constexpr const char* kReadBodyFailed = "OpenAI transcription read body: ";

// The OpenAI model and reply format for the page's model value, compared exactly.
struct OpenAiModelChoice {
  std::string model;
  std::string response_format;
  bool timestamp_parts = false;  // two timestamp_granularities[] parts
};
OpenAiModelChoice choose_openai_model(std::string_view cloud_model_value);

// Seconds to whole milliseconds: absent, negative, infinite or NaN give 0;
// halves round away from zero; values past 64 bits give the largest.
uint64_t seconds_to_ms(std::optional<double> seconds);

struct AudioPreflight {
  std::optional<uint64_t> duration_ms;  // from a readable WAV header
  std::vector<std::string> warnings;
  std::string extension;  // lower-cased
};
// The upload checks of a file, in order: it exists ("Audio file not found:
// {path}"), is not empty, fits the 25 MB limit, has an accepted extension; a
// WAV header is read for warnings.
Result<AudioPreflight> preflight_audio_file(const std::string& path);

std::vector<std::string> pcm_transcription_warnings(size_t sample_count, uint32_t sample_rate);

// A 44-byte-header mono 16-bit PCM WAV of the samples. Errors: "Invalid sample
// rate", "WAV too large", "sample_rate overflow".
Result<std::string> encode_pcm16_wav(std::span<const int16_t> samples, uint32_t sample_rate);

// The reply body mapped onto the shared result; the failure is the reader's
// description of why the body is not a reply (for example the missing `text`).
Result<TranscriptionResult> openai_response_to_result(std::string_view body);

// The failure sentence of a 2xx body that is not a reply.
std::string parse_failure(const std::string& description, std::string_view body);

// Appends each of `extra` to the result's warnings unless already there.
void merge_warnings(TranscriptionResult& result, const std::vector<std::string>& extra);

bool debug_transcription_enabled();

// What one upload sends: the audio and how the form names it.
struct AudioUpload {
  std::string bytes;
  std::string file_name;     // "recording.wav", "recording.ogg", "chunk.wav"
  std::string content_type;  // "audio/wav", "audio/ogg"
};

// POSTs the form to `endpoint` (the service's address and time limits) with
// the key in the Authorization header, and maps the reply. Errors: the empty
// key, the request, status, body and JSON sentences.
Result<TranscriptionResult> request_openai_audio_transcription(http::Client& client, const http::Request& endpoint,
                                                               AudioUpload upload, const std::string& api_key,
                                                               std::string_view cloud_model_value);

}  // namespace tavorin::transcription
