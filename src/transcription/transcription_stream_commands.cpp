/*
 * Connects the live transcription commands to the stream functions. Each command reads its
 * arguments first, then runs the stream call inside a shared wrapper that turns exceptions into
 * error replies.
 */
#include "transcription/transcription_stream_commands.h"

#include <exception>

#include "transcription/transcription_streams.h"

namespace tavorin::transcription {
namespace {

// Ordinary errors returned by the body pass through unchanged; only an exception gets the prefix.
// Arguments are read outside it, so their errors carry no prefix either.
template <typename Body>
Result<Json> guarded(const char* panic_prefix, Body&& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    return fail(panic_prefix + std::string(e.what()));
  } catch (...) {
    return fail(panic_prefix + std::string("unknown exception"));
  }
}

}  // namespace

Result<Json> start_local_transcription_stream(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto id, args.required_string("streamId"));
  TAVORIN_TRY(auto model_value, args.required_string("modelValue"));
  TAVORIN_TRY(auto sample_rate, args.required_u32("sampleRate"));
  TAVORIN_TRY(auto use_gpu, args.required_bool("useGpu"));
  // The explicit return type lets the lambda answer with either an error or a Json value.
  return guarded("Stream start task panicked: ", [&]() -> Result<Json> {
    TAVORIN_CHECK(open_transcription_stream(id, model_value, sample_rate, use_gpu));
    return Json(nullptr);
  });
}

Result<Json> stream_local_transcription_chunk(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto id, args.required_string("streamId"));
  TAVORIN_TRY(auto samples, args.required_samples("samples"));
  TAVORIN_TRY(auto sample_rate, args.required_u32("sampleRate"));
  return guarded("Stream chunk task panicked: ", [&]() -> Result<Json> {
    TAVORIN_TRY(auto delta, push_stream_chunk(id, samples, sample_rate));
    return Json(std::move(delta));
  });
}

Result<Json> end_local_transcription_stream(CommandCall& call) {
  TAVORIN_TRY(auto id, Args(call).required_string("streamId"));
  return guarded("Stream end task panicked: ", [&]() -> Result<Json> {
    // Closing reports nothing, so an unknown id also ends in null.
    close_transcription_stream(id);
    return Json(nullptr);
  });
}

}  // namespace tavorin::transcription
