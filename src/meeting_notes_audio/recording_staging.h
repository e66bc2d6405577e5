// Samples of a recording still in progress, handed over piece by piece while
// the microphone runs, so that stopping only has the last seconds to send
// before the recording is stored. Each staging is named by the page and held
// in memory until the save takes it or the page discards it. A page that
// reloads mid-recording leaves its staging behind: past two stagings the
// oldest gives way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace tavorin::meeting_notes_audio {

inline constexpr const char* kStagedRecordingTooLong = "The recording is too long to keep staging it.";
inline constexpr const char* kStagedRecordingGone = "The staged part of the recording is no longer held.";

// Three hours at 16 kHz, and one capture left behind by a reload.
inline constexpr size_t kMaxStagedSamples = size_t{3} * 60 * 60 * 16000;
inline constexpr size_t kMaxStagings = 2;

class RecordingStaging {
 public:
  explicit RecordingStaging(size_t max_samples = kMaxStagedSamples, size_t max_stagings = kMaxStagings)
      : max_samples_(max_samples), max_stagings_(max_stagings) {}

  // Appends to the staging `id`, opening it when new. Refused, and the staging
  // left as it was, when it would pass the sample limit.
  Status append(const std::string& id, std::span<const int16_t> samples);

  // Hands the staging over and forgets it; the gone sentence for an unknown id.
  Result<std::vector<int16_t>> take(const std::string& id);

  void discard(const std::string& id);

 private:
  using Entry = std::pair<std::string, std::vector<int16_t>>;
  std::list<Entry>::iterator find(const std::string& id);

  std::mutex mutex_;
  std::list<Entry> stagings_;  // oldest first
  size_t max_samples_;
  size_t max_stagings_;
};

// The process's one staging, shared by the recording commands.
RecordingStaging& recording_staging();

}  // namespace tavorin::meeting_notes_audio
