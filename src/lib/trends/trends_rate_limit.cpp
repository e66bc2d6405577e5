/*
 * Keeps the times of recent requests in a queue, mirrors them in a JSON file, and decides from
 * them whether another request may be made. record and status take the same path: lock, refuse if
 * broken, load the file when the queue is empty, prune, then save. Times are clock ticks in memory
 * and whole milliseconds in the file. The current time comes in as an argument, and only the
 * command at the end reads the clock.
 */
#include "lib/trends/trends_rate_limit.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "common/durable_file.h"
#include "storage/app_data_dir.h"

namespace tavorin::lib::trends {
namespace {

namespace fs = std::filesystem;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

// Marks the limiter broken when the scope it guards is left by an exception.
class BreakOnUnwind {
 public:
  explicit BreakOnUnwind(bool& broken) : broken_(broken), exceptions_(std::uncaught_exceptions()) {}
  ~BreakOnUnwind() {
    // Comparing with the count taken at construction finds only an exception that began inside the
    // guarded scope. An error returned as a Result leaves the limiter usable.
    if (std::uncaught_exceptions() > exceptions_) broken_ = true;
  }

 private:
  bool& broken_;
  int exceptions_;
};

std::string parse_failure(const std::string& cause) {
  return "Could not parse Google Trends rate limit state: " + cause;
}

// Whole seconds from `from` to `to`, truncated toward zero.
int64_t whole_seconds(TimePoint from, TimePoint to) { return duration_cast<seconds>(to - from).count(); }

Result<std::string> read_whole_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return fail(std::strerror(errno));
  return text.str();
}

}  // namespace

std::string trends_wait_text(int64_t wait) {
  int64_t h = wait / 3600, m = (wait % 3600) / 60, s = wait % 60;
  // From an hour up the seconds are dropped: 3661 gives h=1, m=1, s=1 and reads "1h 1m".
  if (wait >= 3600) return std::to_string(h) + "h " + std::to_string(m) + "m";
  if (m >= 1) return s != 0 ? std::to_string(m) + "m " + std::to_string(s) + "s" : std::to_string(m) + "m";
  // Only waits under a minute get here, and 0 is raised to "1s" so that nobody is told to wait no
  // time at all.
  return std::to_string(s == 0 ? 1 : s) + "s";
}

Result<std::deque<TimePoint>> load_trends_rate_limit(const fs::path& file) {
  std::error_code ec;
  fs::file_status found = fs::status(file, ec);
  if (ec || found.type() == fs::file_type::not_found) return std::deque<TimePoint>{};
  auto text = read_whole_file(file);
  if (!text) return fail("Could not read Google Trends rate limit state: " + text.error());
  auto parsed = parse_json(*text);
  if (!parsed) return fail(parse_failure(parsed.error()));
  if (!parsed->is_object()) return fail(parse_failure("expected an object"));
  auto list = parsed->find("timestamps_ms");
  if (list == parsed->end()) return fail(parse_failure("missing field `timestamps_ms`"));
  if (!list->is_array()) return fail(parse_failure("`timestamps_ms` is not an array"));
  std::deque<TimePoint> queue;
  // The clock counts nanoseconds in 64 bits; a later time (the program never
  // writes one) cannot be held.
  constexpr uint64_t kLatest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / 1'000'000);
  for (const Json& value : *list) {
    // Negative numbers, fractions and strings all fail here, and one bad entry rejects the whole
    // file.
    if (!value.is_number_unsigned()) return fail(parse_failure("a timestamp is not an unsigned integer"));
    uint64_t ms = value.get<uint64_t>();
    // Has to come before the cast and the conversion to ticks, which could overflow. The limit
    // works out at 9,223,372,036,854 ms.
    if (ms > kLatest) return fail(parse_failure("a timestamp lies beyond the clock's range"));
    queue.push_back(TimePoint(duration_cast<TimePoint::duration>(milliseconds(static_cast<int64_t>(ms)))));
  }
  return queue;
}

Status save_trends_rate_limit(const fs::path& file, const std::deque<TimePoint>& queue) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return fail("Could not create Google Trends rate limit directory: " + ec.message());
  Json list = Json::array();
  for (TimePoint t : queue) {
    auto since_epoch = t.time_since_epoch();
    // The loader accepts unsigned numbers only, so a negative time written here would make the
    // file unreadable.
    if (since_epoch.count() < 0) continue;
    // Drops the part below a millisecond, so a time read back can be slightly earlier than the one
    // held in memory.
    list.push_back(static_cast<uint64_t>(duration_cast<milliseconds>(since_epoch).count()));
  }
  std::string text = dump_json(Json{{"timestamps_ms", std::move(list)}});
  auto written = write_file_durably(file, text);
  if (!written) return fail("Could not write Google Trends rate limit state: " + written.error());
  return ok_status();
}

// The static is built on first use, and the language makes that safe when several threads arrive
// together.
TrendsRateLimiter& TrendsRateLimiter::shared() {
  static TrendsRateLimiter limiter;
  return limiter;
}

Status TrendsRateLimiter::load_if_empty(const fs::path& file) {
  // While the queue holds entries, memory wins and the file is not read, so outside changes to it
  // are overwritten by the next save. An empty queue means the file is read again on each call.
  if (!queue_.empty()) return ok_status();
  TAVORIN_TRY(queue_, load_trends_rate_limit(file));
  return ok_status();
}

void TrendsRateLimiter::prune(TimePoint now) {
  while (!queue_.empty()) {
    TimePoint oldest = queue_.front();
    // Truncation decides the edge: an age of 3599.9 s counts as 3599 and stays, while exactly 3600
    // s leaves.
    if (oldest > now || whole_seconds(oldest, now) < kTrendsWindow.count()) break;
    queue_.pop_front();
  }
}

Status TrendsRateLimiter::record(const fs::path& file, TimePoint now) {
  std::lock_guard lock(mutex_);
  if (broken_) return fail(kRateLimiterBroken);
  BreakOnUnwind guard(broken_);
  TAVORIN_CHECK(load_if_empty(file));
  prune(now);
  if (queue_.size() >= static_cast<size_t>(kTrendsMaxRequestsPerHour)) {
    TimePoint reset = queue_.front() + kTrendsWindow;
    // An oldest entry 1 s old gives a wait of 3599, shown as "59m 59s". With half a second left
    // this truncates to 0, which trends_wait_text shows as "1s".
    int64_t wait = reset > now ? whole_seconds(now, reset) : 0;
    // If this save fails, its error is answered in place of the refusal.
    TAVORIN_CHECK(save_trends_rate_limit(file, queue_));
    return fail("Google trends error: Rate limit reached. You can make up to " +
                std::to_string(kTrendsMaxRequestsPerHour) + " trend requests per hour. Try again in " +
                trends_wait_text(wait) + ".");
  }
  queue_.push_back(now);
  return save_trends_rate_limit(file, queue_);
}

Result<Json> TrendsRateLimiter::status(const fs::path& file, TimePoint now) {
  std::lock_guard lock(mutex_);
  if (broken_) return fail(kRateLimiterBroken);
  BreakOnUnwind guard(broken_);
  TAVORIN_CHECK(load_if_empty(file));
  prune(now);
  TAVORIN_CHECK(save_trends_rate_limit(file, queue_));
  // The file may hold more entries than the limit: seven would give 5 - 7 = -2, which is raised to
  // 0.
  int remaining = std::max(0, kTrendsMaxRequestsPerHour - static_cast<int>(queue_.size()));
  Json resets_at = nullptr;
  if (!queue_.empty()) {
    auto reset = (queue_.front() + kTrendsWindow).time_since_epoch();
    // The sign is tested after the hour is added, so an oldest entry 10 s before the epoch still
    // answers "3590".
    if (reset.count() >= 0) resets_at = std::to_string(duration_cast<seconds>(reset).count());
  }
  return Json{{"maxRequestsPerHour", kTrendsMaxRequestsPerHour},
              {"remainingRequests", remaining},
              {"resetsAt", std::move(resets_at)}};
}

Result<fs::path> trends_rate_limit_path() {
  TAVORIN_TRY(fs::path folder, storage::resolve_app_data_dir());
  return folder / kTrendsRateLimitFile;
}

Result<Json> get_google_search_trends_rate_limit_status(CommandCall&) {
  // Read before the limiter's lock is taken, so a call that had to wait for it is judged by its
  // time of arrival.
  TimePoint now = std::chrono::system_clock::now();
  TAVORIN_TRY(fs::path file, trends_rate_limit_path());
  return TrendsRateLimiter::shared().status(file, now);
}

}  // namespace tavorin::lib::trends
