// The Google Trends request limit: at most five requests in any rolling hour,
// counted across the process and across restarts.
//
// Request times (wall-clock) sit in one process-wide queue, oldest first,
// behind one lock that each operation holds for its whole body, file read and
// write included, and never while a helper process runs. Every call that gets
// past loading writes the pruned queue to google_trends_rate_limit.json in the
// app data folder ({"timestamps_ms":[...]}, whole milliseconds since the UNIX
// epoch), and the file is replaced atomically: a torn write would leave a file
// that fails to parse and so disable Trends until someone removed it.
//
// An entry leaves the window once 3600 whole seconds have passed since it.
// Only the front of the queue is examined, so an entry later than now (the
// clock was set back) keeps itself and every entry behind it.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib::trends {

using TimePoint = std::chrono::system_clock::time_point;

inline constexpr int kTrendsMaxRequestsPerHour = 5;
inline constexpr std::chrono::seconds kTrendsWindow{3600};
inline constexpr char kTrendsRateLimitFile[] = "google_trends_rate_limit.json";
inline constexpr char kRateLimiterBroken[] = "Could not access the Google Trends rate limiter.";

// "1h 0m", "59m 59s", "1m", "59s"; at least "1s".
std::string trends_wait_text(int64_t wait_seconds);

// The queue in the file; an empty queue when the file is missing. Errors:
// "Could not read Google Trends rate limit state: " / "Could not parse Google
// Trends rate limit state: " + cause.
Result<std::deque<TimePoint>> load_trends_rate_limit(const std::filesystem::path& file);
// Errors: "Could not create Google Trends rate limit directory: ", "Could not
// serialize Google Trends rate limit state: ", "Could not write Google Trends
// rate limit state: " + cause. Times before the epoch are left out.
Status save_trends_rate_limit(const std::filesystem::path& file, const std::deque<TimePoint>& queue);

class TrendsRateLimiter {
 public:
  // The one limiter of the process.
  static TrendsRateLimiter& shared();

  // Records a request made at `now`, or refuses it with "Google trends error:
  // Rate limit reached. You can make up to 5 trend requests per hour. Try
  // again in WAIT." (the pruned queue is saved all the same). A save failure
  // is answered, but the request stays counted for the rest of the run. Errors
  // also: those of loading and saving, kRateLimiterBroken.
  Status record(const std::filesystem::path& file, TimePoint now);

  // {maxRequestsPerHour, remainingRequests, resetsAt}: resetsAt is the oldest
  // entry plus an hour in whole seconds since the epoch, as a string, or null.
  // Saves the pruned queue. Errors: as for record, without the refusal.
  Result<Json> status(const std::filesystem::path& file, TimePoint now);

 private:
  Status load_if_empty(const std::filesystem::path& file);
  void prune(TimePoint now);

  std::mutex mutex_;
  std::deque<TimePoint> queue_;
  // Set when an operation ended by an exception while it held the lock: the
  // queue may be half updated, so every later call is refused.
  bool broken_ = false;
};

// <app data folder>/google_trends_rate_limit.json. Error: "Could not resolve
// app data directory: " + cause.
Result<std::filesystem::path> trends_rate_limit_path();

// Args: none. Answers the shared limiter's status now. Task only.
Result<Json> get_google_search_trends_rate_limit_status(CommandCall& call);

}  // namespace tavorin::lib::trends
