// Live transcription streams: one decoder state per stream for its whole life,
// fed each chunk behind the last half second of the previous one, answering
// only the words the stream has not answered yet.
//
// The registry (id to stream) is process-wide behind one lock, held only to
// look up, insert or remove. Each stream has its own lock, held for a whole
// chunk, so one stream's chunks decode one at a time while different streams
// decode in parallel. A chunk that ends in an exception leaves its stream
// broken: every later chunk is refused.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin::transcription {

inline constexpr char kStreamPoisoned[] = "Stream lock poisoned: poisoned lock: another task failed inside";

// Opens (or replaces) the stream `id` on the cached model. Errors: "Whisper
// streaming requires 16 kHz audio, got N Hz.", those of
// get_or_load_whisper_model, "Could not create Whisper state: " + cause.
Status open_transcription_stream(const std::string& id, std::string_view value, uint32_t sample_rate, bool use_gpu);

// Decodes carry + chunk; answers the new words (possibly empty). An empty chunk
// answers "" without looking the id up. Errors: the rate sentence, "Stream `ID`
// is not open.", kStreamPoisoned, "Whisper streaming inference failed: " + cause
// (carry and tail then stay as they were).
Result<std::string> push_stream_chunk(const std::string& id, std::span<const int16_t> samples, uint32_t sample_rate);

// Removes the stream; a chunk running on it finishes first. Unknown ids are fine.
void close_transcription_stream(const std::string& id);

// Makes the next decode of any stream throw (tests of the broken stream).
void fail_next_stream_decode_for_testing();

}  // namespace tavorin::transcription
