/*
 * Each command parses its arguments into a struct, then runs its body inside guarded, which turns
 * a thrown exception into an error result. Failures the body returns pass through unchanged, so
 * the panic prefix marks exceptions alone. Parsing stays outside guarded and stops at the first
 * argument that fails, before a file or model is touched.
 */
#include "transcription/local_transcription_commands.h"

#include <exception>

#include "transcription/local_transcription.h"
#include "transcription/prepared_decoder.h"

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

struct PrepareArgs {
  std::string model_value;
  bool use_gpu;
};

Result<PrepareArgs> parse_prepare(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto model_value, args.required_string("modelValue"));
  TAVORIN_TRY(auto use_gpu, args.required_bool("useGpu"));
  return PrepareArgs{std::move(model_value), use_gpu};
}

// The body runs at once on the calling thread, so the callers' lambdas can hold their arguments by
// reference.
template <typename Body>
Result<Json> guarded(Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return fail(kLocalTaskPanicked + std::string(e.what()));
  } catch (...) {
    // A thrown value outside std::exception has no what(), so a fixed text takes the place of the
    // description.
    return fail(kLocalTaskPanicked + std::string("unknown exception"));
  }
}

// The conversion to JSON happens inside the guarded lambda too, so an exception from to_json is
// answered like one from the decode.
template <typename Body>
Result<Json> answer_result(Body&& body) {
  return guarded([&]() -> Result<Json> {
    TAVORIN_TRY(auto result, body());
    return to_json(result);
  });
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

Result<Json> prepare_local_transcription(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_prepare(call));
  return guarded([&]() -> Result<Json> {
    // A failed preparation returns here with its own sentence; null is answered only after it
    // succeeds.
    TAVORIN_CHECK(prepare_whole_decoder(args.model_value, args.use_gpu));
    return Json(nullptr);
  });
}

}  // namespace tavorin::transcription
