// Energy-based speaker segmentation: stretches of speech found by the loudness
// of half-second windows, given six speaker numbers in turn. It does not
// compare voices; the meeting page spreads a transcript's words over the
// stretches when the engine named no speakers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"
#include "transcription/transcription_result.h"

namespace tavorin::meeting_notes_audio {

inline constexpr float kSpeechLoudness = 0.015f;
inline constexpr uint32_t kSpeakerCount = 6;

struct MonoWav {
  std::vector<int16_t> samples;
  uint32_t sample_rate = 0;
};

// Any sample rate. Errors: "Open WAV: " + cause (also a missing file),
// "Expected mono WAV", "WAV sample: " + cause.
Result<MonoWav> read_mono_wav_i16(const std::string& path);

// Stretch i of consecutive windows with RMS (samples / 32768) of 0.015 or more
// becomes {start, end, speaker i mod 6}, in milliseconds. Empty for no samples
// or a rate of 0.
std::vector<transcription::SpeakerSegment> diarize_pcm_energy(std::span<const int16_t> samples, uint32_t sample_rate);

}  // namespace tavorin::meeting_notes_audio
