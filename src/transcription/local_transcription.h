// On-device transcription of a WAV file or a buffer of samples with a cached
// model: the bodies of the two transcription commands. Both block (they load
// models and decode), so they run on the blocking pool.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "transcription/transcription_result.h"
#include "transcription/whisper_engine.h"

namespace tavorin::transcription {

inline constexpr uint32_t kWhisperSampleRate = 16000;
// Below this many samples (0.1 s) the recogniser finds nothing, and below about
// 200 it reads past the end of the buffer: such audio answers the empty result
// without reaching it.
inline constexpr size_t kMinDecodedSamples = 1600;

// Each sample divided by 32768.
std::vector<float> pcm16_to_f32(std::span<const int16_t> samples);

// The prepared decoder state on `model` (prepared_decoder.h) or a new one, one
// decode of all of `samples` (whole-file settings), the segments assembled. No
// samples always get a new state: one that already ran would decode its old
// audio again. Errors: "Could not create Whisper state: ", "Whisper inference
// failed: " + the recogniser's account.
Result<TranscriptionResult> run_whisper_full(const std::shared_ptr<WhisperModel>& model,
                                             std::span<const float> samples);

// Reads the whole file before any model is touched. Errors, in the order they
// are checked: "Recording WAV not found: " + path, "Open WAV: " + cause,
// "Whisper requires mono audio, got N channels.", "Whisper requires 16 kHz
// audio, got N Hz.", "WAV sample: " + cause; then those of
// get_or_load_whisper_model and run_whisper_full. A file without samples
// reaches the recogniser (which refuses it).
Result<TranscriptionResult> transcribe_wav_file(std::string_view value, const std::string& wav_path, bool use_gpu);

// Errors: "Whisper requires 16 kHz mono audio, got N Hz." (also for an empty
// buffer); then those of get_or_load_whisper_model and run_whisper_full. An
// empty buffer at 16 kHz answers the empty result without any model.
Result<TranscriptionResult> transcribe_pcm_samples(std::string_view value, std::span<const int16_t> samples,
                                                   uint32_t sample_rate, bool use_gpu);

}  // namespace tavorin::transcription
