// The records every transcription engine answers the page with, and how the
// on-device recogniser's decoded segments become one.
//
// Times are unsigned milliseconds from the start of the transcribed audio.
// Optional fields are left out of the JSON when absent, never written as null;
// keys are written in a fixed order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/json.h"

namespace tavorin::transcription {

struct TranscriptWord {
  std::string word;
  uint64_t start_ms = 0;
  uint64_t end_ms = 0;
};

struct TranscriptSegment {
  uint64_t end_ms = 0;
  uint64_t start_ms = 0;
  std::string text;
  std::optional<uint32_t> speaker_id = std::nullopt;
  std::optional<std::string> speaker_label = std::nullopt;
  std::optional<float> confidence = std::nullopt;
  std::optional<std::vector<TranscriptWord>> words = std::nullopt;  // never empty when present
};

struct TranscriptionResult {
  std::vector<TranscriptSegment> segments = {};
  std::string text = {};
  std::optional<std::string> language = std::nullopt;
  std::optional<uint64_t> duration_ms = std::nullopt;
  std::vector<std::string> warnings = {};  // written only when not empty
};

struct SpeakerSegment {
  uint64_t end_ms = 0;
  uint32_t speaker_id = 0;
  uint64_t start_ms = 0;
};

Json to_json(const TranscriptWord& word);
Json to_json(const TranscriptSegment& segment);
Json to_json(const TranscriptionResult& result);
Json to_json(const SpeakerSegment& segment);
Json to_json(std::span<const SpeakerSegment> segments);

// A segment as the recogniser decoded it: raw text bytes (not necessarily valid
// UTF-8) and times in centiseconds (possibly negative).
struct DecodedSegment {
  std::string text;
  int64_t t0_cs = 0;
  int64_t t1_cs = 0;
};

// A recogniser time in milliseconds: negative times become 0, and times too
// large for 64 bits the largest value.
uint64_t centiseconds_to_ms(int64_t centiseconds);

// One segment per decoded segment whose text is valid UTF-8 and not blank once
// trimmed, in order; the text is those texts joined by one space. Times are
// clamped to `audio_ms`, the length of the audio that was decoded (the
// recogniser rounds the last segment's end up to its window).
TranscriptionResult assemble_result(std::span<const DecodedSegment> decoded, uint64_t audio_ms);

// The length of `samples` samples at `sample_rate`, in milliseconds.
uint64_t audio_length_ms(size_t samples, uint32_t sample_rate);

}  // namespace tavorin::transcription
