/*
 * Turns recorded 16-bit audio into a transcription result, from a WAV file or from samples in
 * memory. Both entry points check their input first and then share decode_with, which gets the
 * model, settles buffers too short to decode, and passes the rest as floats to run_whisper_full.
 * An error returns at the step that found it, so the order of the steps decides which one a caller
 * sees.
 */
#include "transcription/local_transcription.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>

#include "common/file_descriptor.h"
#include "files/wav_codec.h"
#include "transcription/model_cache.h"
#include "transcription/prepared_decoder.h"

namespace tavorin::transcription {
namespace {

Result<std::vector<int16_t>> read_whisper_wav(const std::string& wav_path) {
  std::error_code ec;
  (void)std::filesystem::status(wav_path, ec);
  if (ec) return fail("Recording WAV not found: " + wav_path);
  UniqueFd fd(::open(wav_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return fail("Open WAV: " + errno_text(errno));
  // The callback judges channels before rate, and a stereo float file is refused for its channels
  // before its sample format counts.
  files::WavReadOptions options{
      "Open WAV: ", "WAV sample: ", [](uint32_t channels, uint32_t rate) -> Status {
        if (channels != 1) return fail("Whisper requires mono audio, got " + std::to_string(channels) + " channels.");
        if (rate != kWhisperSampleRate)
          return fail("Whisper requires 16 kHz audio, got " + std::to_string(rate) + " Hz.");
        return ok_status();
      }};
  TAVORIN_TRY(auto wav, files::decode_wav_fd(fd.get(), options));
  return std::move(wav.samples);
}

Result<TranscriptionResult> decode_with(std::string_view value, std::span<const int16_t> samples, bool use_gpu) {
  // The model comes first, so a short buffer still reports a missing model.
  TAVORIN_TRY(auto model, get_or_load_whisper_model(value, use_gpu));
  // Once the model is loaded, 1 to 1599 samples answer the empty result; 0 samples go on, so that
  // an empty WAV file gets the recogniser's refusal.
  if (!samples.empty() && samples.size() < kMinDecodedSamples) return TranscriptionResult{};
  return run_whisper_full(model, pcm16_to_f32(samples));
}

}  // namespace

std::vector<float> pcm16_to_f32(std::span<const int16_t> samples) {
  std::vector<float> out(samples.size());
  // -32768 becomes -1.0 and 32767 becomes about 0.99997, so the result never reaches +1.0.
  for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i]) / 32768.0f;
  return out;
}

Result<TranscriptionResult> run_whisper_full(const std::shared_ptr<WhisperModel>& model,
                                             std::span<const float> samples) {
  auto decoder = samples.empty() ? WhisperDecoder::create(model) : take_whole_decoder(model);
  if (!decoder) return fail("Could not create Whisper state: " + decoder.error());
  auto decoded = decoder->decode(samples, DecodeMode::kWhole);
  if (!decoded) return fail("Whisper inference failed: " + decoded.error());
  return assemble_result(*decoded, audio_length_ms(samples.size(), kWhisperSampleRate));
}

Result<TranscriptionResult> transcribe_wav_file(std::string_view value, const std::string& wav_path, bool use_gpu) {
  TAVORIN_TRY(auto samples, read_whisper_wav(wav_path));
  return decode_with(value, samples, use_gpu);
}

Result<TranscriptionResult> transcribe_pcm_samples(std::string_view value, std::span<const int16_t> samples,
                                                   uint32_t sample_rate, bool use_gpu) {
  if (sample_rate != kWhisperSampleRate)
    return fail("Whisper requires 16 kHz mono audio, got " + std::to_string(sample_rate) + " Hz.");
  if (samples.empty()) return TranscriptionResult{};
  return decode_with(value, samples, use_gpu);
}

}  // namespace tavorin::transcription
