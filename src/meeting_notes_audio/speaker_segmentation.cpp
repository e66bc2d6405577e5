#include "meeting_notes_audio/speaker_segmentation.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "common/file_descriptor.h"
#include "files/wav_codec.h"

namespace tavorin::meeting_notes_audio {
namespace {

bool is_speech(std::span<const int16_t> window) {
  float sum = 0;
  for (int16_t sample : window) {
    float v = static_cast<float>(sample) / 32768.0f;
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<float>(window.size())) >= kSpeechLoudness;
}

uint64_t to_ms(size_t index, uint32_t rate) { return static_cast<uint64_t>(index) * 1000 / rate; }

}  // namespace

Result<MonoWav> read_mono_wav_i16(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return fail("Open WAV: " + errno_text(errno));
  files::WavReadOptions options{"Open WAV: ", "WAV sample: ", [](uint32_t channels, uint32_t) -> Status {
                                  if (channels != 1) return fail("Expected mono WAV");
                                  return ok_status();
                                }};
  TAVORIN_TRY(auto wav, files::decode_wav_fd(fd.get(), options));
  return MonoWav{std::move(wav.samples), wav.sample_rate};
}

std::vector<transcription::SpeakerSegment> diarize_pcm_energy(std::span<const int16_t> samples, uint32_t rate) {
  std::vector<transcription::SpeakerSegment> segments;
  const size_t n = samples.size();
  if (n == 0 || rate == 0) return segments;
  const size_t window = std::max<size_t>(rate / 2, 1);
  auto speech_at = [&](size_t at) { return is_speech(samples.subspan(at, std::min(window, n - at))); };
  size_t p = 0;
  while (p < n) {
    while (p < n && !speech_at(p)) p = std::min(p + window, n);
    if (p >= n) break;
    size_t start = p;
    size_t end = std::min(p + window, n);
    while (end < n && speech_at(end)) end = std::min(end + window, n);
    auto speaker = static_cast<uint32_t>(segments.size() % kSpeakerCount);
    segments.push_back(transcription::SpeakerSegment{to_ms(end, rate), speaker, to_ms(start, rate)});
    p = end;
  }
  return segments;
}

}  // namespace tavorin::meeting_notes_audio
