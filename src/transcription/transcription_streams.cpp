/*
 * Keeps the open live streams by id and turns each audio chunk into the words it adds. A chunk is
 * decoded together with the end of the previous one, and the words already answered are then
 * removed by comparison with the stream's tail. One mutex guards the list of streams and each
 * session has its own, so a slow decode holds up only chunks of the same stream.
 */
#include "transcription/transcription_streams.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "transcription/local_transcription.h"
#include "transcription/model_cache.h"
#include "transcription/stream_text.h"
#include "transcription/whisper_engine.h"

namespace tavorin::transcription {
namespace {

struct StreamSession {
  explicit StreamSession(WhisperDecoder decoder) : decoder(std::move(decoder)) {}
  std::mutex mutex;
  bool broken = false;  // a chunk ended in an exception while holding `mutex`
  WhisperDecoder decoder;
  // The last samples of the previous chunk, at most half a second, decoded again so that words at
  // the boundary keep some context.
  std::vector<int16_t> carry;
  // The latest answered words, against which repeats are found.
  std::string tail;
};

struct StreamEntry {
  std::string id;
  std::shared_ptr<StreamSession> session;
};

std::mutex registry_mutex;
// Never destroyed, like the model cache: a stream still open at exit keeps its
// decoder state, which is not freed into a recogniser already torn down.
std::vector<StreamEntry>& registry = *new std::vector<StreamEntry>();
std::atomic<bool> fail_next_decode{false};

std::string rate_sentence(uint32_t rate) {
  return "Whisper streaming requires 16 kHz audio, got " + std::to_string(rate) + " Hz.";
}

// Returns shared ownership, so a session closed or replaced during a decode lives until that chunk
// is done.
std::shared_ptr<StreamSession> find_stream(const std::string& id) {
  std::lock_guard lock(registry_mutex);
  for (const auto& entry : registry) {
    if (entry.id == id) return entry.session;
  }
  return nullptr;
}

Result<std::string> decode_chunk(StreamSession& stream, std::span<const int16_t> samples) {
  std::vector<int16_t> buffer;
  buffer.reserve(stream.carry.size() + samples.size());
  buffer.insert(buffer.end(), stream.carry.begin(), stream.carry.end());
  buffer.insert(buffer.end(), samples.begin(), samples.end());
  // The exchange clears the flag as it reads it, so one request causes one fault. It precedes the
  // length check and so hits short chunks too.
  if (fail_next_decode.exchange(false)) throw std::runtime_error("decode fault injected by a test");
  if (buffer.size() < kMinDecodedSamples) return std::string();
  std::vector<float> floats = pcm16_to_f32(buffer);
  auto decoded = stream.decoder.decode(floats, DecodeMode::kStream);
  if (!decoded) return fail("Whisper streaming inference failed: " + decoded.error());
  return join_stream_segments(*decoded);
}

}  // namespace

// The model and decoder are made before the registry is locked or changed. A failed start
// therefore leaves a stream already open under this id as it was, and loading does not block other
// streams.
Status open_transcription_stream(const std::string& id, std::string_view value, uint32_t sample_rate, bool use_gpu) {
  if (sample_rate != kWhisperSampleRate) return fail(rate_sentence(sample_rate));
  TAVORIN_TRY(auto model, get_or_load_whisper_model(value, use_gpu));
  auto decoder = WhisperDecoder::create(std::move(model));
  if (!decoder) return fail("Could not create Whisper state: " + decoder.error());
  auto session = std::make_shared<StreamSession>(std::move(decoder).value());
  std::lock_guard lock(registry_mutex);
  std::erase_if(registry, [&](const StreamEntry& entry) { return entry.id == id; });
  registry.push_back(StreamEntry{id, std::move(session)});
  return ok_status();
}

Result<std::string> push_stream_chunk(const std::string& id, std::span<const int16_t> samples, uint32_t sample_rate) {
  if (sample_rate != kWhisperSampleRate) return fail(rate_sentence(sample_rate));
  if (samples.empty()) return std::string();
  auto stream = find_stream(id);
  if (!stream) return fail("Stream `" + id + "` is not open.");

  std::lock_guard lock(stream->mutex);
  if (stream->broken) return fail(kStreamPoisoned);
  Result<std::string> new_text = std::string();
  try {
    new_text = decode_chunk(*stream, samples);
  } catch (...) {
    // Set while the session lock is held, so a chunk waiting for the lock sees it and is refused.
    stream->broken = true;
    throw;
  }
  // A returned error, unlike an exception, leaves the tail and carry unchanged and the stream
  // usable.
  if (!new_text) return new_text.take_error();
  // Must be computed before the tail grows, or the new words would count as repeats.
  std::string delta = stream_delta(stream->tail, *new_text);
  stream->tail = extend_stream_tail(std::move(stream->tail), delta);
  // At 16000 Hz this is up to 8000 samples, so a 3 s chunk after another is decoded as 3.5 s.
  size_t keep = std::min(samples.size(), static_cast<size_t>(sample_rate / 2));
  stream->carry.assign(samples.end() - static_cast<ptrdiff_t>(keep), samples.end());
  return delta;
}

void close_transcription_stream(const std::string& id) {
  // Declared before the lock because locals are destroyed in reverse order.
  std::vector<StreamEntry> removed;  // freed after the lock: a state's release may take a while
  std::lock_guard lock(registry_mutex);
  auto split =
      std::stable_partition(registry.begin(), registry.end(), [&](const StreamEntry& entry) { return entry.id != id; });
  std::move(split, registry.end(), std::back_inserter(removed));
  registry.erase(split, registry.end());
}

void fail_next_stream_decode_for_testing() { fail_next_decode = true; }

}  // namespace tavorin::transcription
