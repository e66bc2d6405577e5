/*
 * Runs both transcription commands along one path: read the arguments, prepare the audio as an
 * AudioUpload, pass it to send, then add the local warnings to the reply. TAVORIN_TRY ends a
 * command at its first failure, so bad arguments, an unreadable file or samples that cannot be
 * encoded cost no request. The key's content is checked on the request side, after the audio is
 * ready.
 */
#include "lib/providers/openai_transcription_commands.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "common/file_descriptor.h"
#include "common/media_types.h"
#include "lib/providers/cloud_endpoints.h"
#include "transcription/openai_transcription.h"

namespace tavorin::lib::providers {
namespace {

using transcription::AudioUpload;
using transcription::TranscriptionResult;

struct FileArgs {
  std::string api_key, cloud_model_value, wav_path;
};

Result<FileArgs> parse_file_args(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto api_key, args.required_string("apiKey"));
  TAVORIN_TRY(auto model, args.required_string("cloudModelValue"));
  TAVORIN_TRY(auto path, args.required_string("wavPath"));
  return FileArgs{std::move(api_key), std::move(model), std::move(path)};
}

struct SampleArgs {
  std::string api_key, cloud_model_value;
  std::vector<int16_t> samples;
  uint32_t sample_rate;
};

Result<SampleArgs> parse_sample_args(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto api_key, args.required_string("apiKey"));
  TAVORIN_TRY(auto model, args.required_string("cloudModelValue"));
  TAVORIN_TRY(auto samples, args.required_samples("samples"));
  // A rate of 0 passes here and is refused later by the WAV encoder.
  TAVORIN_TRY(auto rate, args.required_u32("sampleRate"));
  return SampleArgs{std::move(api_key), std::move(model), std::move(samples), rate};
}

Result<TranscriptionResult> send(AudioUpload upload, const std::string& api_key, const std::string& model_value) {
  auto endpoint =
      service_request(CloudService::kOpenAi, transcription::kOpenAiTranscriptionsPath, std::chrono::milliseconds(0));
  if (!endpoint) return fail(transcription::kRequestFailed + endpoint.error());
  // service_request leaves the silence limit at zero, so it has to be set here; the total stays at
  // zero, meaning none.
  endpoint->limits.connect = kTranscriptionConnectLimit;
  endpoint->limits.silence = kTranscriptionSilenceLimit;
  http::Client client;
  return transcription::request_openai_audio_transcription(client, *endpoint, std::move(upload), api_key, model_value);
}

Result<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("Read WAV: " + errno_text(errno));
  // The extra parentheses keep this line from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("Read WAV: " + errno_text(errno));
  return bytes;
}

}  // namespace

Result<Json> transcribe_full_file_openai(CommandCall& call) {
  TAVORIN_TRY(FileArgs args, parse_file_args(call));
  TAVORIN_TRY(auto preflight, transcription::preflight_audio_file(args.wav_path));
  // Preflight runs first, so an oversized file is refused before it is loaded into memory.
  TAVORIN_TRY(std::string bytes, read_whole(args.wav_path));
  // The service tells formats by the file name, so each goes under its own.
  AudioUpload upload{std::move(bytes), "recording." + preflight.extension,
                     media_type_for_extension(preflight.extension)};
  TAVORIN_TRY(TranscriptionResult result, send(std::move(upload), args.api_key, args.cloud_model_value));
  // The service's own duration wins. Otherwise the WAV header's is used: 2400 samples at 8000 Hz
  // give 300 ms.
  if (!result.duration_ms) result.duration_ms = preflight.duration_ms;
  transcription::merge_warnings(result, preflight.warnings);
  return transcription::to_json(result);
}

Result<Json> request_openai_transcription(CommandCall& call) {
  TAVORIN_TRY(SampleArgs args, parse_sample_args(call));
  // Warnings do not stop the call: an empty buffer is still sent, as a bare 44-byte WAV.
  auto warnings = transcription::pcm_transcription_warnings(args.samples.size(), args.sample_rate);
  TAVORIN_TRY(std::string wav, transcription::encode_pcm16_wav(args.samples, args.sample_rate));
  TAVORIN_TRY(TranscriptionResult result,
              send(AudioUpload{std::move(wav), "chunk.wav", "audio/wav"}, args.api_key, args.cloud_model_value));
  transcription::merge_warnings(result, warnings);
  return transcription::to_json(result);
}

}  // namespace tavorin::lib::providers
