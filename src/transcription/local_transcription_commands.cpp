#include "transcription/local_transcription_commands.h"

#include <exception>

#include "transcription/local_transcription.h"

namespace tavorin::transcription {
namespace {

struct FullArgs {
  std::string model_value;
  std::string wav_path;
  bool use_gpu;
};

Result<FullArgs> parse_full(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto model_value, args.required_string("modelValue"));
  TAVORIN_TRY(auto wav_path, args.required_string("wavPath"));
  TAVORIN_TRY(auto use_gpu, args.required_bool("useGpu"));
  return FullArgs{std::move(model_value), std::move(wav_path), use_gpu};
}

struct ChunkArgs {
  std::string model_value;
  std::vector<int16_t> samples;
  uint32_t sample_rate;
  bool use_gpu;
};

Result<ChunkArgs> parse_chunk(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto model_value, args.required_string("modelValue"));
  TAVORIN_TRY(auto samples, args.required_samples("samples"));
  TAVORIN_TRY(auto sample_rate, args.required_u32("sampleRate"));
  TAVORIN_TRY(auto use_gpu, args.required_bool("useGpu"));
  return ChunkArgs{std::move(model_value), std::move(samples), sample_rate, use_gpu};
}

template <typename Body>
Result<Json> answer_result(Body&& body) {
  try {
    TAVORIN_TRY(auto result, body());
    return to_json(result);
  } catch (const std::exception& e) {
    return fail(kLocalTaskPanicked + std::string(e.what()));
  } catch (...) {
    return fail(kLocalTaskPanicked + std::string("unknown exception"));
  }
}

}  // namespace

Result<Json> transcribe_full_local(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_full(call));
  return answer_result([&] { return transcribe_wav_file(args.model_value, args.wav_path, args.use_gpu); });
}

Result<Json> transcribe_chunk_local(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_chunk(call));
  return answer_result(
      [&] { return transcribe_pcm_samples(args.model_value, args.samples, args.sample_rate, args.use_gpu); });
}

}  // namespace tavorin::transcription
