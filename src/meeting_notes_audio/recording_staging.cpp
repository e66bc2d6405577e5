/*
 * Holds samples in memory by staging id until a save takes them or they are discarded. The list
 * keeps the order in which stagings began, and append, take and discard each lock the mutex before
 * calling find, which takes no lock itself.
 */
#include "meeting_notes_audio/recording_staging.h"

#include <algorithm>

namespace tavorin::meeting_notes_audio {

std::list<RecordingStaging::Entry>::iterator RecordingStaging::find(const std::string& id) {
  return std::find_if(stagings_.begin(), stagings_.end(), [&](const Entry& entry) { return entry.first == id; });
}

Status RecordingStaging::append(const std::string& id, std::span<const int16_t> samples) {
  std::lock_guard lock(mutex_);
  auto at = find(id);
  size_t held = at == stagings_.end() ? 0 : at->second.size();
  // Subtracting avoids an overflowing sum, and held never exceeds the limit because of this very
  // check.
  if (samples.size() > max_samples_ - held) return fail(kStagedRecordingTooLong);
  if (at == stagings_.end()) {
    // The front is the staging begun first; later appends do not move it back.
    if (stagings_.size() >= max_stagings_) stagings_.pop_front();
    at = stagings_.emplace(stagings_.end(), id, std::vector<int16_t>{});
  }
  at->second.insert(at->second.end(), samples.begin(), samples.end());
  return ok_status();
}

Result<std::vector<int16_t>> RecordingStaging::take(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto at = find(id);
  if (at == stagings_.end()) return fail(kStagedRecordingGone);
  // Moved out before the erase, which destroys the entry.
  std::vector<int16_t> samples = std::move(at->second);
  stagings_.erase(at);
  return samples;
}

void RecordingStaging::discard(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto at = find(id);
  if (at != stagings_.end()) stagings_.erase(at);
}

RecordingStaging& recording_staging() {
  static RecordingStaging staging;
  return staging;
}

}  // namespace tavorin::meeting_notes_audio
