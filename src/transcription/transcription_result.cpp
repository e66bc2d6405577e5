/*
 * Turns recogniser output into transcription records and those records into JSON. Decoded segments
 * are filtered, trimmed and given clamped millisecond times, and the serialisers then nest from
 * result to segment to word. Keys appear in the order they are assigned, so moving an assignment
 * changes the output text.
 */
#include "transcription/transcription_result.h"

#include <algorithm>
#include <limits>

#include "common/unicode_space.h"
#include "common/utf8.h"

namespace tavorin::transcription {

Json to_json(const TranscriptWord& word) {
  Json out = Json::object();
  out["word"] = word.word;
  out["startMs"] = word.start_ms;
  out["endMs"] = word.end_ms;
  return out;
}

Json to_json(const TranscriptSegment& segment) {
  Json out = Json::object();
  out["endMs"] = segment.end_ms;
  out["startMs"] = segment.start_ms;
  out["text"] = segment.text;
  // Presence is tested, not the value, so speaker 0 is still written.
  if (segment.speaker_id) out["speakerId"] = *segment.speaker_id;
  if (segment.speaker_label) out["speakerLabel"] = *segment.speaker_label;
  if (segment.confidence) out["confidence"] = *segment.confidence;
  // An empty word list is treated like an absent one.
  if (segment.words && !segment.words->empty()) {
    Json words = Json::array();
    for (const auto& word : *segment.words) words.push_back(to_json(word));
    out["words"] = std::move(words);
  }
  return out;
}

Json to_json(const TranscriptionResult& result) {
  Json out = Json::object();
  Json segments = Json::array();
  for (const auto& segment : result.segments) segments.push_back(to_json(segment));
  out["segments"] = std::move(segments);
  out["text"] = result.text;
  if (result.language) out["language"] = *result.language;
  if (result.duration_ms) out["durationMs"] = *result.duration_ms;
  if (!result.warnings.empty()) out["warnings"] = result.warnings;
  return out;
}

Json to_json(const SpeakerSegment& segment) {
  Json out = Json::object();
  out["endMs"] = segment.end_ms;
  out["speakerId"] = segment.speaker_id;
  out["startMs"] = segment.start_ms;
  return out;
}

Json to_json(std::span<const SpeakerSegment> segments) {
  Json out = Json::array();
  for (const auto& segment : segments) out.push_back(to_json(segment));
  return out;
}

uint64_t centiseconds_to_ms(int64_t centiseconds) {
  // Must come before the cast, which would turn -1 into a huge unsigned value.
  if (centiseconds <= 0) return 0;
  auto value = static_cast<uint64_t>(centiseconds);
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Compared by division because the product itself could wrap around.
  return value > kMax / 10 ? kMax : value * 10;
}

TranscriptionResult assemble_result(std::span<const DecodedSegment> decoded, uint64_t audio_ms) {
  TranscriptionResult result;
  for (const auto& segment : decoded) {
    if (!is_valid_utf8(segment.text)) continue;
    std::string text(trim_unicode_space(segment.text));
    if (text.empty()) continue;
    // With 9000 ms of audio, an end of 1000 cs becomes 10000 ms and is cut to 9000. A segment
    // wholly past the end shrinks to zero length there.
    uint64_t start = std::min(centiseconds_to_ms(segment.t0_cs), audio_ms);
    uint64_t end = std::min(centiseconds_to_ms(segment.t1_cs), audio_ms);
    // Depends on the text so far, so skipped segments add no spaces.
    if (!result.text.empty()) result.text += ' ';
    result.text += text;
    // The end comes first, as in the struct; both are the same type, so a swap would compile.
    result.segments.push_back(TranscriptSegment{end, start, std::move(text)});
  }
  return result;
}

uint64_t audio_length_ms(size_t samples, uint32_t sample_rate) {
  if (sample_rate == 0) return 0;
  // Multiplying first keeps part seconds: 8000 samples at 16000 Hz give 500, not 0.
  return static_cast<uint64_t>(samples) * 1000 / sample_rate;
}

}  // namespace tavorin::transcription
