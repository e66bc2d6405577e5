#include "transcription/prepared_decoder.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "transcription/local_transcription.h"
#include "transcription/model_cache.h"

namespace tavorin::transcription {
namespace {

std::mutex prepared_mutex;
// Never destroyed, like the model cache: a state still kept at exit is not
// freed into a recogniser already torn down.
std::optional<WhisperDecoder>& prepared = *new std::optional<WhisperDecoder>();

}  // namespace

Status prepare_whole_decoder(std::string_view value, bool use_gpu) {
  TAVORIN_TRY(auto model, get_or_load_whisper_model(value, use_gpu));
  auto decoder = WhisperDecoder::create(std::move(model));
  if (!decoder) return fail("Could not create Whisper state: " + decoder.error());
  std::vector<float> silence(kWhisperSampleRate, 0.0f);
  auto decoded = decoder->decode(silence, DecodeMode::kWarmUp);
  if (!decoded) return fail("Whisper inference failed: " + decoded.error());
  std::optional<WhisperDecoder> replaced(std::move(decoder).value());
  {
    std::lock_guard lock(prepared_mutex);
    std::swap(prepared, replaced);
  }
  // `replaced` (the state kept before, if any) is freed here, outside the lock.
  return ok_status();
}

Result<WhisperDecoder> take_whole_decoder(const std::shared_ptr<WhisperModel>& model) {
  {
    std::lock_guard lock(prepared_mutex);
    if (prepared && prepared->model() == model) {
      WhisperDecoder taken = std::move(*prepared);
      prepared.reset();
      return taken;
    }
  }
  return WhisperDecoder::create(model);
}

void drop_prepared_decoder() {
  std::optional<WhisperDecoder> dropped;
  std::lock_guard lock(prepared_mutex);
  std::swap(prepared, dropped);
}

bool whole_decoder_prepared() {
  std::lock_guard lock(prepared_mutex);
  return prepared.has_value();
}

}  // namespace tavorin::transcription
